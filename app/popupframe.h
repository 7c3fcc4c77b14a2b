#pragma once
// The saved-spaces popup in the main window: painted over the views' layer
// at the end of a frame, and given the keys, clicks, pointer moves and wheel
// turns while it is open, before the views and the panes see them.

#include <cstdint>
#include <string>
#include <variant>

#include "app/panes/cards.h"
#include "plat/events.h"

namespace app {

struct App;

// Paints the open popup into the frame buffer inside `region` and keeps its
// hit rectangles for the next events.
void paint_popup_over_frame(App& app, core::Rect region);

// Each is true when the popup took the event. While it is open it takes
// every key: typing edits its search, Up and Down move the highlighted row,
// Enter opens the highlighted (else the first) match, Escape closes it.
bool popup_key(App& app, const std::variant<plat::KeyCode, std::string>& key);
// Highlights the row under the pointer; true over the popup.
bool popup_pointer_move(App& app, std::int32_t x, std::int32_t y);
// A press on a row opens its space, one in the search field moves the
// caret, one outside closes the popup (and is taken, so it clicks nothing
// under it).
bool popup_button(App& app, std::uint8_t button, bool released);
// Over the popup, the wheel scrolls its rows.
bool popup_wheel(App& app, float vertical);

// Called after the views built their frame: when they opened a menu,
// dialog or popup of their own, or hold a press, the saved-spaces popup
// closes, so only one thing is open at a time. True when it closed.
bool close_popup_under_views(App& app);

}  // namespace app
