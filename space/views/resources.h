#pragma once
// The project page's resources card: how much of the machine's CPU and
// memory tessaloo and everything it started take, with a button that opens
// the "Processes" window. It draws the numbers it is handed; sampling is
// the resource monitor's.

#include <cstdint>
#include <string>

#include "ui/quorl.h"

namespace views {

struct ResourcesInputs {
    bool cpu_known = false;
    float cpu_share = 0;             // per cent of all CPU
    std::uint64_t memory_used = 0;   // bytes
    std::uint64_t memory_total = 0;  // bytes; 0 when not known
    std::uint64_t processes = 0;
    quorl::Colour background = 0;
    bool stack_button = false;  // the header also opens the Stack card
};

struct ResourcesAsk {
    bool processes = false;  // the user asked for the process list
    bool stack = false;      // ... or for the Stack card
};

// "4.2%" below 10 per cent, else "37%".
std::string share_text(float percent);
// "4.2% of all CPU"; "…" without a sample.
std::string cpu_value_text(bool known, float percent);
// "999 MB" below 1,000 megabytes, else "1.0 GB".
std::string memory_amount(std::uint64_t bytes);
// "512 MB of 15.5 GB"; "…" without a total.
std::string memory_value_text(std::uint64_t used, std::uint64_t total);
// A meter's tone: danger from 0.9, warning from 0.75, else neutral.
std::uint8_t meter_tone(float fraction);

// Draws the card in its slot.
ResourcesAsk resources_card(quorl::Ctx& ctx, const ResourcesInputs& inputs);

}  // namespace views
