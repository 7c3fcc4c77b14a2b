/*
 * Fits the cards' bounding box into a frame and turns a point in that frame back into a board pan.
 * minimap_layout fixes the scale and origin first, since to_minimap places the cards and the
 * visible part with them, and minimap_pan later inverts the same mapping.
 */
#include "app/board/minimap.h"

#include <algorithm>
#include <cmath>

#include "render/paint.h"

namespace app {

namespace {

core::Rect to_minimap(const quorl::Rect& r, const Minimap& map) {
    const auto left = static_cast<std::int32_t>(std::floor((r.x - map.origin_x) * map.scale));
    const auto top = static_cast<std::int32_t>(std::floor((r.y - map.origin_y) * map.scale));
    // Sizes round up and are at least one pixel, so a tiny card still shows.
    const auto w = static_cast<std::int32_t>(std::ceil(r.width * map.scale));
    const auto h = static_cast<std::int32_t>(std::ceil(r.height * map.scale));
    return {map.frame.x + left, map.frame.y + top, std::max(w, 1), std::max(h, 1)};
}

}  // namespace

std::optional<Minimap> minimap_layout(const std::vector<quorl::Rect>& cards, const quorl::Rect& visible,
                                      const core::Rect& frame, std::int32_t margin) {
    if (cards.empty()) return std::nullopt;
    const float room_w = static_cast<float>(frame.w - 2 * margin), room_h = static_cast<float>(frame.h - 2 * margin);
    if (!(room_w > 0) || !(room_h > 0)) return std::nullopt;
    float left = cards[0].x, top = cards[0].y, right = left + cards[0].width, bottom = top + cards[0].height;
    for (const quorl::Rect& c : cards) {
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x + c.width);
        bottom = std::max(bottom, c.y + c.height);
    }
    // At least one unit, so cards without size do not cause a division by zero.
    const float bw = std::max(right - left, 1.0f), bh = std::max(bottom - top, 1.0f);
    Minimap map;
    map.frame = frame;
    map.scale = std::min(room_w / bw, room_h / bh);
    if (!(map.scale > 0) || !std::isfinite(map.scale)) return std::nullopt;
    // Centred in the room left over on the longer side.
    map.origin_x = left - (static_cast<float>(margin) + (room_w - bw * map.scale) / 2) / map.scale;
    // Margin and centring are pixels, hence the division into board units. With margin 10, room
    // 100 and bounds 500 high at scale 0.1, 25 pixels are left above, so the origin lies 350 units
    // over the top card edge.
    map.origin_y = top - (static_cast<float>(margin) + (room_h - bh * map.scale) / 2) / map.scale;
    for (const quorl::Rect& c : cards) map.cards.push_back(to_minimap(c, map));
    map.view = core::clamp_rect(to_minimap(visible, map), frame.x + frame.w, frame.y + frame.h);
    if (map.view.w > 0) {
        // Held inside the frame on its left and top too.
        const std::int32_t l = std::max(map.view.x, frame.x), t = std::max(map.view.y, frame.y);
        // The right and bottom edges stay put: x 90 and width 40 in a frame starting at 100 become
        // 100 and 30.
        map.view = {l, t, map.view.x + map.view.w - l, map.view.y + map.view.h - t};
    }
    return map;
}

BoardPoint minimap_pan(const Minimap& map, std::int32_t x, std::int32_t y, float visible_w, float visible_h) {
    if (!(map.scale > 0)) return {};
    // At scale 0.1 and origin -100, 110 pixels into the frame is board 1000; a visible width of
    // 800 then gives pan 600.
    const float cx = static_cast<float>(x - map.frame.x) / map.scale + map.origin_x;
    const float cy = static_cast<float>(y - map.frame.y) / map.scale + map.origin_y;
    return {clamp_board(cx - visible_w / 2), clamp_board(cy - visible_h / 2)};
}

}  // namespace app
