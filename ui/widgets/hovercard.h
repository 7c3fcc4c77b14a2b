// The floating card a chart shows beside the pointer while it rests on a
// part of the chart: a title line and rows of a caption and its value. It
// keeps to the chart's side of the window: near the right edge it stands
// left of the pointer, near the top below it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/quorl.h"

namespace quorl {

struct HoverRow {
    std::string caption, value;
    Colour colour = 0;  // a swatch before the caption unless its alpha is 0
};

struct HoverCard {
    std::vector<HoverRow> rows;
    std::optional<std::string> title;  // none: no card
    Rect area;                         // the chart's rectangle
    float visibility = 0;              // 0 to 1; the card fades with it
    float anchor_x = 0, anchor_y = 0;  // the pointer or the point the card explains
};

// Where the card stands and how big it is, in logical units.
Rect hover_card_rect(Ctx& ctx, const HoverCard& card);
// Draws the card when it has a title and shows at all; from a paint callback.
void paint_hover_card(Ctx& ctx, const HoverCard& card);

} // namespace quorl
