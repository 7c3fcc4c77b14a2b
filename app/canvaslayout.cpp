/*
 * Runs the board: it lays the shown view's panes out as card rectangles, and turns presses,
 * pointer moves and frame steps into changes of the pan, the zoom and the saved cards. board_view
 * gathers the pan, scale and zoom that convert between window and board points, and drawing, hit
 * tests and the minimap all build on it. A press stores one kind of drag in app.terminals.board,
 * later moves read it and the release clears it. Changes set layout_changed when terminals must be
 * laid out again and needs_frame when a redraw is due.
 */
#include "app/canvaslayout.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/layout.h"
#include "app/hosts/spaces.h"
#include "app/accent.h"
#include "app/panes/input.h"
#include "app/project/project.h"
#include "app/values.h"
#include "app/panes/zoom.h"
#include "render/paint.h"
#include "space/views/cards.h"

namespace app {

namespace {

// A second press on the same header within this long starts a rename.
constexpr auto double_click = std::chrono::milliseconds(500);
// The session's canvas member that tells the layout; kept among the canvas's
// own keys, so readers that do not know it keep it too.
constexpr std::string_view layout_key = "layout";

// The card a pane has on the board: its saved one, else where a new card
// would go.
core::CanvasNode node_of(const App& app, std::uint64_t pane_id, std::size_t missing_before) {
    for (const PaneNode& entry : app.project.nodes)
        if (entry.pane_id == pane_id) return entry.node;
    core::CanvasNode node;
    // New cards step down a diagonal that starts over after 16: with 3 saved cards and 1 unsaved
    // one before it, a card lies 4 steps from the origin.
    const float offset = new_node_step * static_cast<float>((app.project.nodes.size() + missing_before) % 16);
    node.x = node.y = offset;
    node.w = new_node_width;
    node.h = new_node_height;
    return node;
}

std::optional<std::size_t> card_under(const std::vector<PaneCard>& cards, std::int32_t x, std::int32_t y) {
    // Searched from the back because later cards are drawn on top. The result is turned into a
    // forward index: of 3 cards, a hit on the first one tried gives 3 - 0 - 1 = 2.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it)
        if (it->card.contains(x, y)) return static_cast<std::size_t>(cards.rend() - it - 1);
    return std::nullopt;
}

}  // namespace


BoardView board_view(const App& app) {
    // The height between the top of the window's content and the top of the pane area.
    const std::int32_t band =
        app_pane_area(app).y - content_rect(app.screen.frame_width, app.screen.frame_height, app.window.scale).y;
    return {app.terminals.board.pan_x, app.terminals.board.pan_y, app.window.scale, zoom_factor(app.terminals.zoom_step), band};
}

core::Rect board_area(const App& app) { return pane_content_rect(app); }

bool board_shown(const App& app) { return app.terminals.board.shown && app.project.open && !app.views.open.space_view; }

namespace {

// Each pane of the shown view on the board with its card's rectangle at
// `view`, unsaved panes placed one after another.
template <class Visit>
void walk_board_cards(const App& app, const BoardView& view, bool with_folds, Visit visit) {
    std::size_t missing = 0;
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i) {
        const Pane& pane = app.terminals.panes[i];
        // Skipped panes still advance i, so visitors get an index into the full pane list and not
        // one among the shown cards.
        if (!views::in_shown_view(app.views.open, pane.group.space)) continue;
        const bool saved = std::any_of(app.project.nodes.begin(), app.project.nodes.end(),
                                       [&](const PaneNode& e) { return e.pane_id == pane.id; });
        // -1 stands for a card with no fold under way; a running fold gives a value between 0
        // (folded) and 1 (open).
        float openness = -1;
        if (with_folds)
            for (const auto& [id, fold] : app.terminals.board.folds)
                if (id == pane.id) openness = tween_value(fold);
        const core::Rect r = board_card_rect(node_of(app, pane.id, missing), view, openness);
        // Counted after the rectangle is made, so that with 2 saved cards the first unsaved one
        // lies at 2 steps and the next at 3.
        if (!saved) ++missing;
        visit(i, r);
    }
}

}  // namespace

std::vector<PaneCard> board_cards(const App& app) {
    std::vector<PaneCard> cards;
    if (!board_shown(app)) return cards;
    const BoardView view = board_view(app);
    walk_board_cards(app, view, true, [&](std::size_t i, const core::Rect& r) {
        core::Rect text = card_text_area(r, app.window.scale);
        if (view.zoom < 1) {
            // The terminal keeps the size it has at zoom 1, and its font
            // shrinks a little less than the card: it may reach into the
            // padding.
            text.w = std::max(r.x + r.w - 1 - text.x, text.w);
            text.h = std::max(r.y + r.h - 1 - text.y, text.h);
        }
        cards.push_back({r, i, text});
    });
    return cards;
}

std::vector<PaneCard> board_fit_cards(const App& app) {
    std::vector<PaneCard> cards;
    if (!board_shown(app)) return cards;
    BoardView view = board_view(app);
    // Zoom 1 and no running folds: neither a zoom step nor a frame of the fold animation changes
    // the sizes found here.
    view.zoom = 1;
    walk_board_cards(app, view, false,
                     [&](std::size_t i, const core::Rect& r) { cards.push_back({r, i, card_text_area(r, app.window.scale)}); });
    return cards;
}

void set_zoom_step(App& app, int step, std::optional<std::pair<std::int32_t, std::int32_t>> at) {
    step = std::clamp(step, 0, static_cast<int>(zoom_factors.size()) - 1);
    if (step == app.terminals.zoom_step) return;
    if (board_shown(app)) {
        if (!at) {
            const core::Rect content = pane_content_rect(app);
            at = std::pair{content.x + content.w / 2, content.y + content.h / 2};
        }
        // Worked out before zoom_step is stored, since board_view must still describe the old zoom
        // for the point under `at` to be found.
        const BoardPoint pan =
            pan_keeping_point(board_view(app), zoom_factor(static_cast<std::uint8_t>(step)), at->first, at->second);
        app.terminals.board.pan_x = pan.x;
        app.terminals.board.pan_y = pan.y;
    }
    app.terminals.zoom_step = static_cast<std::uint8_t>(step);
    // Fonts are rebuilt only once a pane font exists; until then just the step is kept.
    if (app.terminals.pane_fonts.current.pane)
        apply_pane_zoom(app.terminals.pane_fonts, font_builders(app.settings.choices), app.window.scale, app.terminals.zoom_step);
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

bool board_wheel_zoom(App& app, float notches) {
    if (!board_shown(app) || app.pointer.y < px(top_bar_units, app.window.scale)) return false;
    // A turn in the other direction drops the part notch left over: after 0.6, a notch of -0.3
    // leaves -0.3 and not 0.3.
    if ((app.terminals.board.zoom_rest > 0) != (notches > 0)) app.terminals.board.zoom_rest = 0;
    app.terminals.board.zoom_rest += notches;
    int steps = 0;
    // Whole notches become steps and the rest waits for the next event: 0.6 and another 0.6 make
    // one step and leave about 0.2. The steps are summed first so that the fonts are built once.
    while (std::fabs(app.terminals.board.zoom_rest) >= 1) {
        const int one = app.terminals.board.zoom_rest > 0 ? 1 : -1;
        steps += one;
        app.terminals.board.zoom_rest -= static_cast<float>(one);
    }
    if (steps != 0) set_zoom_step(app, app.terminals.zoom_step + steps, std::pair{app.pointer.x, app.pointer.y});
    // The wheel is taken even when no whole notch has built up yet, so the caller does not use the
    // same event for something else.
    return true;
}

std::optional<int> board_cursor(const App& app, std::int32_t x, std::int32_t y) {
    auto shape = [](ResizeHandle handle) {
        switch (handle) {
            case ResizeHandle::right: return cursor::west_east;
            case ResizeHandle::bottom: return cursor::north_south;
            case ResizeHandle::corner: break;
        }
        return cursor::nwse;
    };
    // During a resize the shape stays that of the held handle, even when the pointer runs ahead of
    // the card's edge.
    if (app.terminals.board.card_drag && app.terminals.board.card_drag->resize) return shape(*app.terminals.board.card_drag->resize);
    if (!board_shown(app) || y < px(top_bar_units, app.window.scale)) return std::nullopt;
    const std::vector<PaneCard> cards = board_cards(app);
    const auto at = card_under(cards, x, y);
    if (!at) return std::nullopt;
    const std::uint64_t id = app.terminals.panes[cards[*at].pane].id;
    // A pane without a saved card counts as open.
    bool collapsed = false;
    for (const PaneNode& entry : app.project.nodes)
        if (entry.pane_id == id) collapsed = entry.node.collapsed;
    if (auto handle = resize_handle_at(cards[*at].card, collapsed, x, y, app.window.scale)) return shape(*handle);
    return std::nullopt;
}

void set_board_layout(App& app, bool canvas) {
    // The board needs an open project, while going back to the grid works without one.
    if (canvas && !app.project.open) return;
    app.terminals.board.shown = canvas;
    // A drag begun in one layout holds positions that mean nothing in the other, so it ends here.
    app.terminals.board.card_drag.reset();
    app.terminals.board.pan_drag.reset();
    app.pointer.tab_drag.reset();
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

void toggle_card_collapse(App& app, std::uint64_t pane_id) {
    auto index = pane_index(app.terminals.panes, pane_id);
    if (!index || app.terminals.panes[*index].closing || !app.project.open) return;
    core::CanvasNode& node = pane_node(app.project, pane_id);
    auto fold = std::find_if(app.terminals.board.folds.begin(), app.terminals.board.folds.end(),
                             [&](const auto& entry) { return entry.first == pane_id; });
    // The first toggle adds a fold at rest at the card's present state, so that the animation has
    // a start. A toggle during the animation finds the entry already there and only gives it a new
    // target.
    if (fold == app.terminals.board.folds.end()) {
        Tween still;
        still.from = still.to = node.collapsed ? 0.0f : 1.0f;
        app.terminals.board.folds.emplace_back(pane_id, still);
        // Adding an entry may move the list's storage, so the iterator is taken anew.
        fold = app.terminals.board.folds.end() - 1;
    }
    // The saved state flips at once; only the drawn height follows over time, through the fold.
    node.collapsed = !node.collapsed;
    retarget(fold->second, node.collapsed ? 0.0f : 1.0f);
    if (node.collapsed && app.terminals.find_bar && app.terminals.find_bar->pane == pane_id) app.terminals.find_bar.reset();
    app.screen.animating = true;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

// Advances every fold and then drops the finished ones, whose cards are from then on drawn from
// node.collapsed alone. The call that ends the last fold still returns true and asks for a frame,
// so the settled card gets drawn; the next call returns false.
bool board_fold_step(App& app, float dt) {
    if (app.terminals.board.folds.empty()) return false;
    for (auto& [id, fold] : app.terminals.board.folds) advance(fold, dt);
    std::erase_if(app.terminals.board.folds, [](const auto& entry) { return !tween_running(entry.second); });
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
    return true;
}

namespace {

// A press on a card starts its drag: by an edge or the corner it resizes
// (from the card's size and the press's board point), else it moves the
// card, held where the pointer grabbed it.
CanvasBoard::CardDrag card_drag_at(const core::CanvasNode& node, std::uint64_t pane, std::int32_t x, std::int32_t y,
                                   const BoardView& view, std::optional<ResizeHandle> resize) {
    // Kept in board units, so a drag stays right when the board pans under it.
    const BoardPoint p = board_point(x, y, view);
    CanvasBoard::CardDrag drag;
    drag.pane = pane;
    drag.press_x = x;
    drag.press_y = y;
    if (resize) {
        drag.resize = resize;
        drag.press_w = node.w;
        drag.press_h = node.h;
        drag.press_board_x = p.x;
        drag.press_board_y = p.y;
    } else {
        // The offset from the card's corner to the pointer: a press at board point (130, 45) on a
        // card at (100, 40) keeps (30, 5), so the card does not jump to the pointer when it starts
        // to move.
        drag.grab_x = p.x - node.x;
        drag.grab_y = p.y - node.y;
    }
    return drag;
}

}  // namespace

bool board_press(App& app, std::int32_t x, std::int32_t y) {
    if (!board_shown(app) || y < px(top_bar_units, app.window.scale)) return false;
    // Asked first because the minimap lies over the cards and would otherwise pass its presses to
    // them.
    if (minimap_press(app, x, y)) return true;
    const std::vector<PaneCard> cards = board_cards(app);
    const auto at = card_under(cards, x, y);
    const BoardView view = board_view(app);
    if (!at) {
        // The pan at the press is kept along with the point, so each move is worked out from the
        // start of the drag and not from the move before.
        app.terminals.board.pan_drag = CanvasBoard::PanDrag{x, y, app.terminals.board.pan_x, app.terminals.board.pan_y};
        return true;
    }
    const PaneCard& card = cards[*at];
    const std::uint64_t id = app.terminals.panes[card.pane].id;
    const bool folding = std::any_of(app.terminals.board.folds.begin(), app.terminals.board.folds.end(),
                                     [&](const auto& entry) { return entry.first == id; });
    // A card still opening or closing is treated as folded here, because its drawn height is not
    // yet the one its saved size gives.
    if (auto handle = resize_handle_at(card.card, pane_node(app.project, id).collapsed || folding, x, y, app.window.scale)) {
        views::focus_pane(app.views.open, card.pane, spaces_host(app));
        app.terminals.board.card_drag = card_drag_at(pane_node(app.project, id), id, x, y, view, handle);
        // A resize press between two header presses keeps them from counting as a double click.
        app.terminals.board.last_header_pane.reset();
        return true;
    }
    // Below the header the press belongs to the terminal; neither the focus nor the drag state has
    // been touched by then.
    if (y >= card.card.y + px(card_header_units, app.window.scale)) return false;
    views::focus_pane(app.views.open, card.pane, spaces_host(app));
    const auto now = std::chrono::steady_clock::now();
    // The remembered pane is cleared on the second press, so with presses at 0, 300 and 600 ms the
    // second starts a rename and the third counts as a first press again. The pane must match too:
    // quick presses on two headers are no double click.
    if (app.terminals.board.last_header_pane == id && now - app.terminals.board.last_header_press < double_click) {
        app.terminals.board.last_header_pane.reset();
        views::start_rename(app.ui.overlay.space.rename, id, pane_title(app.terminals.panes[card.pane]));
        app.ui.overlay.dirty = true;
        app.screen.needs_frame = true;
        return true;
    }
    app.terminals.board.last_header_pane = id;
    app.terminals.board.last_header_press = now;
    // The drag starts without moving the card; board_pointer_move waits for the pointer to leave a
    // small circle around the press.
    app.terminals.board.card_drag = card_drag_at(pane_node(app.project, id), id, x, y, view, std::nullopt);
    return true;
}

namespace {

void move_dragged_card(App& app, std::int32_t x, std::int32_t y) {
    CanvasBoard::CardDrag& drag = *app.terminals.board.card_drag;
    // The pane may close while its card is held, so it is looked up again on each move.
    if (!pane_index(app.terminals.panes, drag.pane) || !app.project.open) return;
    const BoardPoint place = dragged_card_place(board_point(x, y, board_view(app)), drag.grab_x, drag.grab_y);
    core::CanvasNode& node = pane_node(app.project, drag.pane);
    // An unchanged place asks for no frame.
    if (node.x == place.x && node.y == place.y) return;
    node.x = place.x;
    node.y = place.y;
    app.screen.needs_frame = true;
}

}  // namespace

bool board_pointer_move(App& app, std::int32_t x, std::int32_t y) {
    // The order follows board_press: a minimap drag first, then a pan of the board, then a card.
    if (minimap_move(app, x, y)) return true;
    if (app.terminals.board.pan_drag) {
        const BoardPoint pan = panned_by_drag(*app.terminals.board.pan_drag, x, y, board_view(app));
        if (pan.x != app.terminals.board.pan_x || pan.y != app.terminals.board.pan_y) {
            app.terminals.board.pan_x = pan.x;
            app.terminals.board.pan_y = pan.y;
            app.terminals.layout_changed = true;
            app.screen.needs_frame = true;
        }
        return true;
    }
    if (!app.terminals.board.card_drag) return false;
    CanvasBoard::CardDrag& drag = *app.terminals.board.card_drag;
    if (drag.resize) {
        // The move still counts as taken when the pane is gone, because the drag lasts until the
        // release.
        if (!pane_index(app.terminals.panes, drag.pane) || !app.project.open) return true;
        const BoardPoint p = board_point(x, y, board_view(app));
        const CardSize natural = natural_card_size(app.terminals.pane_fonts.base_cell_width, app.terminals.pane_fonts.base_cell_height,
                                                   app.window.scale);
        // The new size comes from the size at the press and the whole way moved since, in board
        // units, so rounding in single moves does not add up.
        const CardSize size = resized_card(natural, {drag.press_w, drag.press_h},
                                           {p.x - drag.press_board_x, p.y - drag.press_board_y}, *drag.resize);
        core::CanvasNode& node = pane_node(app.project, drag.pane);
        if (node.w != size.w || node.h != size.h) {
            node.w = size.w;
            node.h = size.h;
            // Noted for board_release, which asks for the new layout once; the terminal is not
            // refitted at each step of the resize.
            drag.resized = true;
            app.screen.needs_frame = true;
        }
        return true;
    }
    if (!drag.moving) {
        const double dx = x - drag.press_x, dy = y - drag.press_y;
        // Moves shorter than 3 units, 6 pixels at scale 2, still count as a click, so a slightly
        // shaky double click can start a rename.
        if (std::sqrt(dx * dx + dy * dy) < 3 * app.window.scale) return true;
        drag.moving = true;
        app.terminals.board.last_header_pane.reset();  // a drag is no first click of a double click
    }
    move_dragged_card(app, x, y);
    // A pointer that rests in an edge band sends no more moves, so the animation is started here
    // and board_edge_pan carries on frame by frame.
    const BoardPoint f = edge_pan_factor(x, y, board_area(app), app.window.scale);
    if (f.x != 0 || f.y != 0) app.screen.animating = true;
    return true;
}

bool board_release(App& app) {
    // minimap_release stands first because it clears its flag as it answers; after a true operand
    // of || it would not run.
    const bool dragging = minimap_release(app) || app.terminals.board.card_drag || app.terminals.board.pan_drag;
    // The terminal takes the size of its card once the card is let go.
    if (app.terminals.board.card_drag && app.terminals.board.card_drag->resized) app.terminals.layout_changed = true;
    app.terminals.board.card_drag.reset();
    app.terminals.board.pan_drag.reset();
    return dragging;
}

bool board_edge_pan(App& app, float dt) {
    if (!app.terminals.board.card_drag || !app.terminals.board.card_drag->moving || app.terminals.board.card_drag->resize || !board_shown(app))
        return false;
    const BoardPoint f = edge_pan_factor(app.pointer.x, app.pointer.y, board_area(app), app.window.scale);
    if (f.x == 0 && f.y == 0) return false;
    // No time has passed, so there is no distance to go yet, but true keeps the frames coming.
    if (dt <= 0) return true;  // the next frame moves
    const float zoom = zoom_factor(app.terminals.zoom_step);
    // The zoom is divided out so that the board passes at the same speed on screen at each step:
    // at zoom 0.5 it moves twice as many board units.
    const float step = dt * edge_pan_speed / (zoom > 0 ? zoom : 1.0f);
    app.terminals.board.pan_x = clamp_board(app.terminals.board.pan_x + f.x * step);
    app.terminals.board.pan_y = clamp_board(app.terminals.board.pan_y + f.y * step);
    // The pan has changed which board point lies under the resting pointer, so the card is placed
    // again to stay in the hand. This must follow the two pan updates.
    move_dragged_card(app, app.pointer.x, app.pointer.y);
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
    return true;
}

void restore_board(App& app, const core::WorkspaceSession& session) {
    // Starts from a fresh board, which also drops drags, running folds and the remembered header
    // press of the project shown before.
    app.terminals.board = CanvasBoard{};
    app.terminals.board.pan_x = clamp_board(session.pan_x);
    app.terminals.board.pan_y = clamp_board(session.pan_y);
    // A saved zoom that is not in the table goes to the nearest step, held to the last index.
    const auto step = static_cast<std::uint8_t>(std::min(nearest_zoom_step(session.zoom), zoom_factors.size() - 1));
    if (step != app.terminals.zoom_step) {
        app.terminals.zoom_step = step;
        if (app.terminals.pane_fonts.current.pane)
            apply_pane_zoom(app.terminals.pane_fonts, font_builders(app.settings.choices), app.window.scale, app.terminals.zoom_step);
        app.terminals.layout_changed = true;
    }
    // A text other than "canvas" selects the grid; a missing member or one that is no text leaves
    // the fresh board's default.
    for (const core::JsonMember& member : session.canvas_extra)
        if (member.key == layout_key)
            if (const core::JsonText* text = member.value.as_string()) app.terminals.board.shown = text->view() == "canvas";
}

void save_board(const Terminals& terminals, core::WorkspaceSession& session) {
    session.pan_x = terminals.board.pan_x;
    session.pan_y = terminals.board.pan_y;
    session.zoom = zoom_factor(terminals.zoom_step);
    // The old member is removed first, so saving again never leaves two. The grid is saved as no
    // member at all.
    core::erase_if(session.canvas_extra, [](const core::JsonMember& member) { return member.key == layout_key; });
    if (terminals.board.shown) session.canvas_extra.push_back({std::string(layout_key), core::Json::string("canvas")});
}


// ---- the minimap ----

namespace {

// In units at scale 1; px turns them into pixels where they are used.
constexpr float minimap_width = 200, minimap_height = 130, minimap_inset = 12, minimap_margin = 8;
// Below this many units of board width the minimap would hide too much of it.
constexpr float least_board_width = 520;

float board_zoom_of(const BoardView& view) {
    // Used as a divisor below, so a zero, negative or non-finite product falls back to 1.
    const float z = view.scale * view.zoom;
    return z > 0 && std::isfinite(z) ? z : 1.0f;
}

quorl::Rect to_board(const core::Rect& r, const BoardView& view) {
    const BoardPoint p = board_point(r.x, r.y, view);
    // Window pixels per board unit: at scale 1.5 and zoom 0.5 this is 0.75, so a card 300 pixels
    // wide is 400 units wide.
    const float z = board_zoom_of(view);
    return {p.x, p.y, static_cast<float>(r.w) / z, static_cast<float>(r.h) / z};
}

// What the board shows: its origin's offset and the visible part's size.
quorl::Rect visible_part(const App& app) {
    const core::Rect area = pane_content_rect(app);
    return to_board(area, board_view(app));
}

}  // namespace

std::optional<Minimap> board_minimap(const App& app) {
    if (!board_shown(app)) return std::nullopt;
    const float s = app.window.scale > 0 ? app.window.scale : 1.0f;
    const core::Rect area = pane_content_rect(app);
    // The limit grows with the scale: at 1.5 the area must be at least 780 pixels wide.
    if (static_cast<float>(area.w) < least_board_width * s) return std::nullopt;
    const BoardView view = board_view(app);
    std::vector<quorl::Rect> cards;
    // Taken from the cards as drawn, so a folding card shrinks on the minimap too.
    for (const PaneCard& card : board_cards(app)) cards.push_back(to_board(card.card, view));
    const std::int32_t w = px(minimap_width, s), h = px(minimap_height, s), inset = px(minimap_inset, s);
    // In the lower right corner: an area of 1000 by 800 at the origin puts it at (788, 658) at
    // scale 1.
    const core::Rect frame{area.x + area.w - inset - w, area.y + area.h - inset - h, w, h};
    return minimap_layout(cards, visible_part(app), frame, px(minimap_margin, s));
}

namespace {

void jump(App& app, const Minimap& map, std::int32_t x, std::int32_t y) {
    const quorl::Rect visible = visible_part(app);
    const BoardPoint pan = minimap_pan(map, x, y, visible.width, visible.height);
    // A press or move that leads to the same pan costs no layout and no frame.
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
    // Set even when the jump changes nothing, so the moves that follow belong to the minimap.
    app.terminals.board.minimap_drag = true;
    jump(app, *map, x, y);
    return true;
}

bool minimap_move(App& app, std::int32_t x, std::int32_t y) {
    // Only the flag is tested and not the frame, so the drag goes on when the pointer leaves the
    // minimap.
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
    const core::TerminalPalette palette = shown_palette(app.settings);
    const float s = app.window.scale > 0 ? app.window.scale : 1.0f;
    render::draw_card(canvas, {map->frame.x, map->frame.y, map->frame.w, map->frame.h}, px(10, s), palette.border,
                      palette.header_background);
    const core::Rect saved = canvas.clip;
    // Cards and the view's outline may reach past the frame, so drawing is cut to the inside of
    // its one-pixel border. The caller's clip is put back at the end.
    canvas.clip = render::clip_rect(canvas, {map->frame.x + 1, map->frame.y + 1, map->frame.w - 2, map->frame.h - 2});
    const std::vector<PaneCard> cards = board_cards(app);
    for (std::size_t i = 0; i < map->cards.size(); ++i) {
        const core::Rect& c = map->cards[i];
        // Relies on the map's cards keeping the order of board_cards, from which board_minimap
        // built them; the index test guards against lists of different length.
        const bool focused = i < cards.size() && cards[i].pane == app.terminals.focused;
        render::fill_rect(canvas, {c.x, c.y, c.w, c.h}, focused ? palette.accent : palette.border);
    }
    const core::Rect& v = map->view;
    if (v.w > 0 && v.h > 0) {
        // At least one pixel, so the outline does not vanish at small scales. The four bars lie
        // inside the rectangle, which is why the lower and right ones start t before its edge.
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
