// One vocabulary of agent work states: the round status mark (ring, turning
// arc, check, cross, dash) and the elapsed time of a step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

enum StepStatus : std::uint8_t { kStepPending = 0, kStepRunning, kStepFinished, kStepFailed, kStepSkipped };

struct StatusIconPaint {
    Colour track = 0, colour = 0;
    float phase = 0; // seconds
    std::uint8_t status = kStepPending;
};
void paint_status_icon(Ctx& ctx, std::int32_t node, const StatusIconPaint& look);
// A size × size mark centred on the parent's cross axis; returns the node.
std::int32_t status_icon(Ctx& ctx, std::uint8_t status, float size);

// "42s", "2m 05s"; minutes keep counting past the hour.
std::string elapsed_text(float seconds);
} // namespace quorl
