#pragma once
// What moves in the main window, stepped once per painted frame before
// anything is drawn: the panes' focus highlight, their appear and close
// fades, smooth scrolling, and the scrolling of a selection dragged past a
// terminal's edge. Closed panes leave once their fade has ended.

#include <chrono>
#include <optional>

#include "app/panes/cards.h"

namespace app {

struct App;

// The longest step one frame may take: a late frame does not jump.
inline constexpr float longest_frame_step = 0.05f;

// Seconds since the previous frame, when that frame asked for this one;
// else 0, so that the first frame after a rest moves nothing.
float frame_step(App& app, std::chrono::steady_clock::time_point now);

// Steps every pane's animations by `dt` and removes the closed panes whose
// fade has ended. Sets app.screen.animating while something still moves and
// returns the cards that moved, for the repaint.
std::optional<core::Rect> animate_panes(App& app, float dt);

// Rows per second that a selection dragged `distance` pixels past the grid
// scrolls, for cells `cell_height` high: min(distance * 16 / cell + 8, 200).
float selection_scroll_speed(float distance, float cell_height);

}  // namespace app
