// The card, a framed container laid out as a row or a column that may react
// to the pointer (lifting or glowing) and report clicks, and the empty state
// shown where a list or page has nothing yet.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct CardOptions {
    SidePadding padding_sides;
    float width = 0, height = 0;
    std::uint8_t width_kind = 0, height_kind = 0; // as LabelOptions' width_kind
    std::string_view id_label;
    float min_width = 0, max_width = 0;
    float padding = 0; // every side; 24 when 0 or less
    float padding_x = 0, padding_y = 0;
    float gap = 0; // 12 when 0 or less
    bool wrap = false;
    bool interactive = false;
    bool glow = false; // hover look of an interactive card: glow ring instead of lift
    bool filled = false;
    bool selected = false;
    std::uint8_t density = 255;
    std::uint8_t direction = 0; // 0 column, 1 row
    Align align = Align::Auto;
};

// Kept under an interactive card's id.
struct CardState {
    float lift = 0; // pixels, 0 or negative
    float lift_velocity = 0;
    float hover = 0;
};

// Opens the card as the current parent; close it with end_container. True
// when an interactive card was clicked in this frame.
bool card(Ctx& ctx, const CardOptions& options);

struct EmptyStateOptions {
    SidePadding padding;
    std::string_view icon;
    std::string_view description;
    std::string_view action; // the action button's label; empty: no button
    std::uint8_t density = 255;
};

// True when the action button was clicked.
bool empty_state(Ctx& ctx, std::string_view title, const EmptyStateOptions& options = {});

} // namespace quorl
