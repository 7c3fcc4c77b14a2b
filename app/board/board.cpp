/*
 * Maps board units to window pixels and back, and works out card drags, resizes and pans from that
 * mapping. board_point undoes the offsets and zoom that board_card_rect applies, so a change to
 * the margin, top bar or band in one must be made in the other. Nothing here keeps state: the
 * functions return new places, sizes and pans, and leave storing them to the caller.
 */
#include "app/board/board.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr float margin_units = 8;
// A card's natural terminal, in cells, and the largest multiple of it.
constexpr float natural_cols = 90, natural_rows = 28, card_padding_units = 24;
constexpr float largest_card = 4;
// How deep a card's resize edges reach into it.
constexpr float resize_edge_units = 6;

// A zero, negative, NaN or infinite product becomes 1, so the mappings never divide by zero.
float board_zoom(const BoardView& view) {
    const float z = view.scale * view.zoom;
    return z > 0 && std::isfinite(z) ? z : 1.0f;
}

}  // namespace

float clamp_board(float value) {
    // Tested first because std::clamp would hand a NaN back unchanged.
    if (std::isnan(value)) return 0;
    return std::clamp(value, -board_limit, board_limit);
}

core::Rect board_card_rect(const core::CanvasNode& node, const BoardView& view, float openness) {
    const float z = board_zoom(view);
    const std::int32_t g = px(margin_units, view.scale), t = px(top_bar_units, view.scale);
    core::Rect r;
    r.x = px(node.x - view.pan_x, z) + g;
    r.y = px(node.y - view.pan_y, z) + t + g + view.band;
    r.w = std::max(px(node.w, z), 0);
    // The band follows the UI scale but not the zoom, and is the least height. At scale 1 and zoom
    // 0.5 a node 300 high has band 42 and full 150, so openness 0.5 gives 42 + 54 = 96.
    const std::int32_t band = px(card_header_units, view.scale), full = std::max(px(node.h, z), band);
    if (openness < 0) openness = node.collapsed ? 0.0f : 1.0f;
    r.h = band + px(static_cast<float>(full - band), std::min(openness, 1.0f));
    return r;
}

BoardPoint board_point(std::int32_t x, std::int32_t y, const BoardView& view) {
    const float z = board_zoom(view);
    const auto g = static_cast<float>(px(margin_units, view.scale));
    const auto t = static_cast<float>(px(top_bar_units, view.scale) + view.band);
    return {(static_cast<float>(x) - g) / z + view.pan_x, (static_cast<float>(y) - t - g) / z + view.pan_y};
}

BoardPoint dragged_card_place(BoardPoint pointer, float grab_x, float grab_y) {
    // The limit is itself a multiple of 8, so clamping keeps a place on the grid.
    auto snap = [](float v) { return clamp_board(std::round(v / board_snap) * board_snap); };
    return {snap(pointer.x - grab_x), snap(pointer.y - grab_y)};
}

BoardPoint panned_by_drag(const CanvasBoard::PanDrag& drag, std::int32_t x, std::int32_t y, const BoardView& view) {
    const float z = board_zoom(view);
    // In floats: the distance of two far points may not fit 32 bits.
    const float dx = static_cast<float>(x) - static_cast<float>(drag.press_x);
    const float dy = static_cast<float>(y) - static_cast<float>(drag.press_y);
    // Worked from the pan at the press, not the last move, so rounding does not pile up during a
    // drag. At z = 2, 100 pixels to the right lower pan_x by 50.
    return {clamp_board(drag.pan_x - dx / z), clamp_board(drag.pan_y - dy / z)};
}

BoardPoint edge_pan_factor(std::int32_t x, std::int32_t y, const core::Rect& area, float scale) {
    const auto t = static_cast<float>(px(top_bar_units, scale));
    if (!(t > 0)) return {};
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    // In floats: an edge far out may not fit 32 bits.
    const auto left = static_cast<float>(area.x), top = static_cast<float>(area.y);
    const float right = left + static_cast<float>(area.w), bottom = top + static_cast<float>(area.h);
    BoardPoint f;
    // With left 8 and t 40, x = 28 gives -0.5. Where the two bands overlap in a narrow area, the
    // left one wins.
    if (fx < left + t) f.x = -std::min((left + t - fx) / t, 1.0f);
    else if (fx > right - t) f.x = std::min((fx - (right - t)) / t, 1.0f);
    if (fy < top + t) f.y = -std::min((top + t - fy) / t, 1.0f);
    else if (fy > bottom - t) f.y = std::min((fy - (bottom - t)) / t, 1.0f);
    return f;
}

CardSize natural_card_size(std::int32_t cell_width, std::int32_t cell_height, float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    const auto p = static_cast<float>(px(card_padding_units, scale));
    const auto header = static_cast<float>(px(card_header_units, scale));
    // Summed in pixels, then divided into board units: cells of 8 x 16 at scale 1 give 770 x 539.
    return {(static_cast<float>(cell_width) * natural_cols + 2 * p + 2) / scale,
            (static_cast<float>(cell_height) * natural_rows + header + 2 * p + 1) / scale};
}

CardSize resized_card(CardSize natural, CardSize at_press, BoardPoint moved, ResizeHandle handle) {
    if (!(natural.w > 0) || !(natural.h > 0)) return at_press;
    const float w = at_press.w + moved.x, h = at_press.h + moved.y;
    float c = 0;
    switch (handle) {
        case ResizeHandle::corner: c = std::max(w / natural.w, h / natural.h); break;
        case ResizeHandle::right: c = w / natural.w; break;
        case ResizeHandle::bottom: c = h / natural.h; break;
    }
    const float candidate = std::isfinite(c) ? std::min(largest_card, std::max(1.0f, c)) * natural.w : natural.w;
    // The natural width rounded up to the grid, 770 to 776; the 0.001 stops float error from
    // pushing an exact multiple up a step.
    const float least = std::ceil(natural.w / board_snap - 0.001f) * board_snap;
    const float most = largest_card * natural.w;
    // std::clamp needs ordered bounds, and for a tiny natural width least can exceed most. A
    // right-edge drag to 878 snaps to 880, and the height becomes 539 * 880 / 770 = 616.
    const float width = std::clamp(std::round(candidate / board_snap) * board_snap, least, std::max(least, most));
    return {width, natural.h * width / natural.w};
}

std::optional<ResizeHandle> resize_handle_at(const core::Rect& card, bool collapsed, std::int32_t x, std::int32_t y,
                                             float scale) {
    if (collapsed || !card.contains(x, y)) return std::nullopt;
    const std::int32_t d = std::max(px(resize_edge_units, scale), 2);
    const bool right = x >= card.x + card.w - d && y >= card.y + px(card_header_units, scale);
    const bool bottom = y >= card.y + card.h - d;
    if (right && bottom) return ResizeHandle::corner;
    // The corner reaches a little further along each edge, so it is easy to take.
    if (right) return y >= card.y + card.h - 2 * d ? ResizeHandle::corner : ResizeHandle::right;
    if (bottom) return x >= card.x + card.w - 2 * d ? ResizeHandle::corner : ResizeHandle::bottom;
    return std::nullopt;
}

BoardPoint pan_keeping_point(const BoardView& view, float zoom, std::int32_t x, std::int32_t y) {
    const BoardPoint fixed = board_point(x, y, view);
    BoardView after = view;
    after.zoom = zoom;
    // What the new zoom would show there with no pan; the difference is the pan needed. If x
    // showed 200 at zoom 1 and this gives 100 at zoom 2, pan_x becomes 100.
    const BoardPoint at_origin = board_point(x, y, {0, 0, after.scale, after.zoom, after.band});
    return {clamp_board(fixed.x - at_origin.x), clamp_board(fixed.y - at_origin.y)};
}

}  // namespace app
