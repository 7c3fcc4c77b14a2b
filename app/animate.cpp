/*
 * Moves the panes one frame on and reports the area to repaint. frame_step turns the clock into a
 * step in seconds, and animate_panes spends such a step on focus, scrolling and fading, then on a
 * dragged selection and the board. The two are joined by the animating flag: animate_panes sets it
 * while something moves, and frame_step reads it to tell whether the time since the last frame
 * counts.
 */
#include "app/animate.h"

#include <algorithm>
#include <cmath>

#include "app/layout.h"
#include "app/canvaslayout.h"
#include "app/app.h"
#include "app/route.h"

namespace app {

namespace {

constexpr float selection_scroll_base = 8;    // rows per second at the edge
constexpr float selection_scroll_gain = 16;   // more rows per second per cell height past it
constexpr float selection_scroll_most = 200;  // rows per second

// A selection dragged above or below its pane's grid scrolls that way;
// true when it scrolled.
bool scroll_selection_drag(App& app, float dt, std::optional<core::Rect>& moved) {
    if (!app.pointer.selecting || !app.terminals.pane_fonts.current.pane) return false;
    auto index = pane_index(app.terminals.panes, *app.pointer.selecting);
    if (!index) return false;
    const float cell = static_cast<float>(app.terminals.pane_fonts.current.pane->line_height);
    if (cell <= 0) return false;
    for (const PaneCard& card : app_pane_cards(app)) {
        if (card.pane != *index) continue;
        float distance = 0, direction = 0;
        if (app.pointer.y < card.text.y) {
            distance = static_cast<float>(card.text.y - app.pointer.y);
            direction = 1;  // into the scroll-back
        } else if (app.pointer.y >= card.text.y + card.text.h) {
            // The added 1 makes both edges alike. For a grid from 100 to 500, a pointer at 99 is 1
            // above it and a pointer at 500 is 1 below.
            distance = static_cast<float>(app.pointer.y - (card.text.y + card.text.h) + 1);
            direction = -1;
        } else {
            return false;
        }
        Pane& pane = app.terminals.panes[*index];
        const auto most = static_cast<float>(pane.grid.scrollback.size());
        pane.scroll_target =
            std::clamp(pane.scroll_target + direction * selection_scroll_speed(distance, cell) * dt, 0.0f, most);
        pane.scroll = pane.scroll_target;  // no gliding while dragging
        // The grid shows whole rows while the fraction gathers in scroll_target. This must be the
        // same rounding that animate_panes compares with, or it would take the terminal to have
        // moved by itself and drop the fraction.
        pane.grid.view_offset = static_cast<std::size_t>(std::lround(pane.scroll_target));
        moved = core::union_rect(moved.value_or(card.card), card.card);
        route_pointer_move(app, app.pointer.x, app.pointer.y);  // the selection follows the pointer
        return true;
    }
    return false;
}

}  // namespace

float selection_scroll_speed(float distance, float cell_height) {
    // Written as a negation so that a height that is not a number ends here too, along with zero
    // and less.
    if (!(cell_height > 0)) return selection_scroll_most;
    // With cells 20 high, a pointer 10 past the edge scrolls 10 * 16 / 20 + 8 = 16 rows per
    // second; the cap of 200 is reached at 240.
    return std::min(distance * selection_scroll_gain / cell_height + selection_scroll_base, selection_scroll_most);
}

float frame_step(App& app, std::chrono::steady_clock::time_point now) {
    float dt = 0;
    // The first frame after a rest gets a step of 0, so the idle time does not make an animation
    // jump to its end. A slow frame is cut to the longest step.
    if (app.screen.animating && app.screen.last_frame_at)
        dt = std::clamp(std::chrono::duration<float>(now - *app.screen.last_frame_at).count(), 0.0f, longest_frame_step);
    app.screen.last_frame_at = now;
    return dt;
}

std::optional<core::Rect> animate_panes(App& app, float dt) {
    bool moving = false;
    std::vector<std::size_t> moved_panes;
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i) {
        Pane& pane = app.terminals.panes[i];
        retarget(pane.focus_tween, i == app.terminals.focused && !pane.closing ? 1.0f : 0.0f);
        advance(pane.focus_tween, dt);

        // The terminal moved by itself (new output, a key that scrolls): follow it.
        if (std::lround(pane.scroll_target) != static_cast<long>(pane.grid.view_offset))
            pane.scroll_target = static_cast<float>(pane.grid.view_offset);
        const auto most = static_cast<float>(pane.grid.scrollback.size());
        // The scroll-back may have shrunk since the last frame, so the target is brought back
        // within it before the glide.
        pane.scroll_target = std::clamp(pane.scroll_target, 0.0f, most);
        pane.scroll = approach(pane.scroll, pane.scroll_target, dt, 0, most);

        advance(pane.fade, dt);
        if (tween_running(pane.focus_tween) || tween_running(pane.fade) || pane.scroll != pane.scroll_target)
            moved_panes.push_back(i);
    }
    std::optional<core::Rect> dirty;
    for (const PaneCard& card : app_pane_cards(app))
        if (std::find(moved_panes.begin(), moved_panes.end(), card.pane) != moved_panes.end())
            dirty = core::union_rect(dirty.value_or(card.card), card.card);
    // A moving pane without a card adds nothing to the area but still keeps the animation going.
    moving = !moved_panes.empty();
    // Each step has a statement of its own, since joining them with || would skip the later ones
    // as soon as one moved.
    if (scroll_selection_drag(app, dt, dirty)) moving = true;
    if (board_edge_pan(app, dt)) moving = true;
    if (board_fold_step(app, dt)) moving = true;

    // Closed panes leave once faded out; each removal shifts the rest, so look again.
    for (;;) {
        auto gone = std::find_if(app.terminals.panes.begin(), app.terminals.panes.end(),
                                 [](const Pane& pane) { return pane.closing && !tween_running(pane.fade); });
        if (gone == app.terminals.panes.end()) break;
        remove_pane(app, static_cast<std::size_t>(gone - app.terminals.panes.begin()), false);
        dirty.reset();  // the layout changed: all is painted
        app.screen.needs_frame = true;
    }
    app.screen.animating = moving;
    return dirty;
}

}  // namespace app
