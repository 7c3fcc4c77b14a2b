#pragma once
// The main window's UI layer: what quorl draws over the pane cards (for now
// the toast stack of the App's messages), run once per painted frame,
// composited over the CPU frame, and given the pointer where it lies over
// one of its parts.

#include <chrono>
#include <optional>
#include <string_view>

#include "app/cards.h"

namespace app {

struct App;

// A message as a toast: 1 information, 2 success, 3 warning, 4 error.
void show_toast(App& app, std::string_view title, std::string_view detail, int kind);

// Runs one frame of the layer at the frame's size; false when the App has
// no layer (a test App without a window).
bool run_ui_layer(App& app, std::chrono::steady_clock::time_point now);

// Whether the layer drew anything in its last frame; while it does, and
// for the frame after, the window is painted whole so nothing it covered
// is left behind.
bool ui_layer_shown(const App& app);

// Draws the layer's last frame over the frame buffer inside `region`.
void composite_ui_layer(App& app, Rect region);

// When the layer wants its next frame (toasts moving or timing out); none
// while it is at rest.
std::optional<std::chrono::steady_clock::time_point> ui_layer_deadline(const App& app,
                                                                       std::chrono::steady_clock::time_point now);

// Pointer input for the layer. True when the layer took the event (the
// pointer is over one of its parts, or it holds a press); the panes then
// do not see it.
bool ui_layer_pointer_move(App& app, std::int32_t x, std::int32_t y);
bool ui_layer_button(App& app, std::uint8_t button, bool released);

}  // namespace app
