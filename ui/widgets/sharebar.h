// The share bar: how a whole divides into parts, as one bar of coloured
// segments proportional to the items' values, an optional legend below it
// and a hover card with the hovered item's value and share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/quorl.h"

namespace quorl {

constexpr float kShareBarHeight = 10;
constexpr std::size_t kMaxTooltipRows = 8;

struct ShareItem {
    std::string_view label;
    float value = 0;   // 0 or less takes no space
    Colour colour = 0; // alpha 0 and not a marker: the chart colour of its position
};

struct ShareBarOptions {
    float width = 0;
    std::uint8_t width_kind = 0; // 0 fill, 1 fill with width as weight, else a SizeKind + 1
    std::optional<std::string_view> pattern; // for format_chart_value
    float bar_height = 0;                    // 0 or less: 10
    bool hide_legend = false;
};

struct ShareBarState {
    float grow = 0, grow_velocity = 0;
    float hover = 0;
    std::int32_t hovered = -1, last_hovered = -1;
};

// One rectangle per item, 2 * scale apart, in a bar at (x, y) w wide.
std::vector<Rect> share_segments(float x, float y, float w, std::span<const ShareItem> items, float total,
                                 float bar_height, float scale);
// "37.5%", "0%" when the total is not positive.
std::string share_text(float value, float total);

// The index of the item under the pointer when clicked this frame, else -1.
std::int32_t share_bar(Ctx& ctx, std::string_view label, std::span<const ShareItem> items,
                       const ShareBarOptions& options = {});

} // namespace quorl
