#pragma once
// The notch's metrics for one update: the capsule's parts, the card under
// it and the window around both. All sizes are whole pixels at scale s;
// u(k) is round(k * s).

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zen {

// What the card's terminal preview needs of its terminal.
struct PreviewSize {
    std::int32_t columns = 0;
    std::int32_t screen_lines = 0;
    std::int32_t used_lines = 0;  // max(last non-blank line, cursor line) + 1
    std::int32_t cell_width = 0;
    std::int32_t cell_height = 0;
};

struct NotchLayoutInput {
    std::size_t capsules = 0;
    std::size_t per_page = 6;
    bool zen = false;
    bool bottom = false;  // honoured in Zen mode only
    float scale = 1;
    std::int32_t digit_width = 0;  // width of `digits` zeros in the capsule font
    std::int32_t work_width = 0, work_height = 0;
    std::optional<PreviewSize> card;  // the card's terminal when a card shows
    double eased_openness = 0;
};

struct NotchLayout {
    float scale = 1;
    std::size_t visible = 0;
    bool more_than_a_page = false;
    bool bottom = false;
    std::int32_t chip_width = 0, pitch = 0, button = 0, strip_width = 0;
    std::int32_t capsule_width = 0, capsule_height = 0, radius = 0, shoulder = 0;
    std::int32_t capsule_left = 0, capsule_top = 0;
    bool card = false;
    std::int32_t preview_width = 0, preview_lines = 0, preview_height = 0;
    std::int32_t card_left = 0, card_top = 0, card_width = 0, card_height = 0, card_radius = 0;
    std::int32_t window_width = 0, window_height = 0;
    double eased_openness = 0;
};

std::int32_t scaled(float scale, float k);

// How many characters every capsule number has: the digits of max(n, 1),
// at least two.
int capsule_number_digits(std::size_t capsules);

NotchLayout notch_layout(const NotchLayoutInput& in);

}  // namespace zen
