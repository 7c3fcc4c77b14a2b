#pragma once
// The main window's input for the terminal panes: keys (the window's own
// shortcuts first, then the focused pane's program), pointer presses,
// drags and the wheel (selections, focus, scrolling and the programs' own
// mouse reports), and focus changes (the programs' focus reports).

#include <string>
#include <variant>

#include "app/app.h"
#include "plat/events.h"

namespace app {

void route_key(App& app, const std::variant<plat::KeyCode, std::string>& key);
void route_pointer_move(App& app, std::int32_t x, std::int32_t y);
void route_button(App& app, std::uint8_t button, bool released);
void route_wheel(App& app, float vertical);
void route_focus(App& app, bool focused);

// Offers the sub-folders that complete a cd command typed at the pane's
// prompt, or closes the list when none do.
void refresh_folder_suggestions(Pane& pane);

// The edge of the window under the pointer that a left press resizes it
// by (plat::begin_resize_drag's edges), or no_resize_zone.
std::uint8_t window_resize_zone(const App& app, std::int32_t x, std::int32_t y);

// While a pane is dragged by its header: the pane whose card it would change
// places with, under the pointer.
std::optional<std::size_t> drop_target(const App& app);

// The view shown changed: what belonged to the one left (the find bar and
// its matches, a drag of a card, a pane, a selection or the board) ends
// with it, so that keys and the pointer do not reach what is not shown.
void leave_shown_view(App& app);

// While a pane of the project is dragged by its header: the page whose tab
// is under the pointer, unless the pane is on that page already.
std::optional<std::size_t> page_drop_target(const App& app);

// Empties the pane's screen and scroll-back but for the prompt and the line
// being typed; at a prompt the shell is asked to draw its prompt again.
void clear_pane(App& app, std::size_t index);

// Ends the pane at this index and moves the focus to the nearest pane of
// its view; with `replace_last` the last pane gone gets a replacement.
void remove_pane(App& app, std::size_t index, bool replace_last);
// Closed by the user: the card fades out and then goes. The project's last
// terminal is replaced, unless the close setting is "quit"; either way the
// window's close action follows (app.window.last_terminal_closed).
void close_pane(App& app, std::size_t index);
// Moves the focus off a pane that is closing, to the nearest live pane of
// its view, else of any view; the view shown stays.
void focus_after_leave(App& app, std::size_t index);

}  // namespace app
