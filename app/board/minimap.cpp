#include "app/board/minimap.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/layout.h"
#include "render/paint.h"

namespace app {

namespace {

constexpr float minimap_width = 200, minimap_height = 130, minimap_inset = 12, minimap_margin = 8;
// Below this many units of board width the minimap would hide too much of it.
constexpr float least_board_width = 520;

float board_zoom_of(const BoardView& view) {
    const float z = view.scale * view.zoom;
    return z > 0 && std::isfinite(z) ? z : 1.0f;
}

quorl::Rect to_board(const core::Rect& r, const BoardView& view) {
    const BoardPoint p = board_point(r.x, r.y, view);
    const float z = board_zoom_of(view);
    return {p.x, p.y, static_cast<float>(r.w) / z, static_cast<float>(r.h) / z};
}

core::Rect to_minimap(const quorl::Rect& r, const Minimap& map) {
    const auto left = static_cast<std::int32_t>(std::floor((r.x - map.origin_x) * map.scale));
    const auto top = static_cast<std::int32_t>(std::floor((r.y - map.origin_y) * map.scale));
    const auto w = static_cast<std::int32_t>(std::ceil(r.width * map.scale));
    const auto h = static_cast<std::int32_t>(std::ceil(r.height * map.scale));
    return {map.frame.x + left, map.frame.y + top, std::max(w, 1), std::max(h, 1)};
}

// What the board shows: its origin's offset and the visible part's size.
quorl::Rect visible_part(const App& app) {
    const core::Rect area = pane_content_rect(app);
    return to_board(area, board_view(app));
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
    const float bw = std::max(right - left, 1.0f), bh = std::max(bottom - top, 1.0f);
    Minimap map;
    map.frame = frame;
    map.scale = std::min(room_w / bw, room_h / bh);
    if (!(map.scale > 0) || !std::isfinite(map.scale)) return std::nullopt;
    // Centred in the room left over on the longer side.
    map.origin_x = left - (static_cast<float>(margin) + (room_w - bw * map.scale) / 2) / map.scale;
    map.origin_y = top - (static_cast<float>(margin) + (room_h - bh * map.scale) / 2) / map.scale;
    for (const quorl::Rect& c : cards) map.cards.push_back(to_minimap(c, map));
    map.view = core::clamp_rect(to_minimap(visible, map), frame.x + frame.w, frame.y + frame.h);
    if (map.view.w > 0) {
        // Held inside the frame on its left and top too.
        const std::int32_t l = std::max(map.view.x, frame.x), t = std::max(map.view.y, frame.y);
        map.view = {l, t, map.view.x + map.view.w - l, map.view.y + map.view.h - t};
    }
    return map;
}

BoardPoint minimap_pan(const Minimap& map, std::int32_t x, std::int32_t y, float visible_w, float visible_h) {
    if (!(map.scale > 0)) return {};
    const float cx = static_cast<float>(x - map.frame.x) / map.scale + map.origin_x;
    const float cy = static_cast<float>(y - map.frame.y) / map.scale + map.origin_y;
    return {clamp_board(cx - visible_w / 2), clamp_board(cy - visible_h / 2)};
}

std::optional<Minimap> board_minimap(const App& app) {
    if (!board_shown(app)) return std::nullopt;
    const float s = app.window.scale > 0 ? app.window.scale : 1.0f;
    const core::Rect area = pane_content_rect(app);
    if (static_cast<float>(area.w) < least_board_width * s) return std::nullopt;
    const BoardView view = board_view(app);
    std::vector<quorl::Rect> cards;
    for (const PaneCard& card : board_cards(app)) cards.push_back(to_board(card.card, view));
    const std::int32_t w = px(minimap_width, s), h = px(minimap_height, s), inset = px(minimap_inset, s);
    const core::Rect frame{area.x + area.w - inset - w, area.y + area.h - inset - h, w, h};
    return minimap_layout(cards, visible_part(app), frame, px(minimap_margin, s));
}

namespace {

void jump(App& app, const Minimap& map, std::int32_t x, std::int32_t y) {
    const quorl::Rect visible = visible_part(app);
    const BoardPoint pan = minimap_pan(map, x, y, visible.width, visible.height);
    if (pan.x == app.terminals.board.pan_x && pan.y == app.terminals.board.pan_y) return;
    app.terminals.board.pan_x = pan.x;
    app.terminals.board.pan_y = pan.y;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

}  // namespace

bool minimap_press(App& app, std::int32_t x, std::int32_t y) {
    const auto map = board_minimap(app);
    if (!map || !map->frame.contains(x, y)) return false;
    app.terminals.board.minimap_drag = true;
    jump(app, *map, x, y);
    return true;
}

bool minimap_move(App& app, std::int32_t x, std::int32_t y) {
    if (!app.terminals.board.minimap_drag) return false;
    // The mapping follows the cards only, so it holds while the board pans.
    if (const auto map = board_minimap(app)) jump(app, *map, x, y);
    return true;
}

bool minimap_release(App& app) {
    const bool was = app.terminals.board.minimap_drag;
    app.terminals.board.minimap_drag = false;
    return was;
}

void paint_minimap(const App& app, render::Canvas& canvas) {
    const auto map = board_minimap(app);
    if (!map) return;
    const core::TerminalPalette& palette = app.settings.palettes[static_cast<std::size_t>(app.settings.theme)];
    const float s = app.window.scale > 0 ? app.window.scale : 1.0f;
    render::draw_card(canvas, {map->frame.x, map->frame.y, map->frame.w, map->frame.h}, px(10, s), palette.border,
                      palette.header_background);
    const core::Rect saved = canvas.clip;
    canvas.clip = render::clip_rect(canvas, {map->frame.x + 1, map->frame.y + 1, map->frame.w - 2, map->frame.h - 2});
    const std::vector<PaneCard> cards = board_cards(app);
    for (std::size_t i = 0; i < map->cards.size(); ++i) {
        const core::Rect& c = map->cards[i];
        const bool focused = i < cards.size() && cards[i].pane == app.terminals.focused;
        render::fill_rect(canvas, {c.x, c.y, c.w, c.h}, focused ? palette.accent : palette.border);
    }
    const core::Rect& v = map->view;
    if (v.w > 0 && v.h > 0) {
        const std::int32_t t = std::max(1, px(1, s));
        const std::uint32_t line = palette.ui_foreground;
        render::fill_rect(canvas, {v.x, v.y, v.w, t}, line);
        render::fill_rect(canvas, {v.x, v.y + v.h - t, v.w, t}, line);
        render::fill_rect(canvas, {v.x, v.y, t, v.h}, line);
        render::fill_rect(canvas, {v.x + v.w - t, v.y, t, v.h}, line);
    }
    canvas.clip = saved;
}

}  // namespace app
