#pragma once
// The main window's UI layer: the overlay of the views (the title bar, its
// menus and dialogs, the folder search and the toasts), built only when its
// input changed or something marked it dirty, painted over the CPU frame
// only where it changed, and given the pointer and keys that belong to it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/panes/cards.h"
#include "plat/events.h"
#include "space/views/input.h"

namespace quorl {
struct Ctx;
}

namespace app {

struct App;

// A message as a toast: 1 information, 2 success, 3 warning, 4 error.
void show_toast(App& app, std::string_view title, std::string_view detail, int kind);

// Runs one frame of the layer at the frame's size, applies the actions its
// views raised, and leaves the rectangle it changed in app.ui.damage.
// False when the App has no layer (a test App without a window).
bool run_ui_layer(App& app, std::chrono::steady_clock::time_point now);

// Moves the rectangle the layer's last frame changed, grown by 2 pixels
// for its soft edges, into what the next painting of the window covers.
void take_ui_damage(App& app);

// Before a key or a click: when the layer took a click or a pointer move
// (app.ui.input_unseen) that no frame of it has seen yet, it runs that frame
// first and keeps its damage. Where events pile up between frames (a slow
// frame, a loaded machine), the keys typed right after a click would
// otherwise go by the focus from before the click, and a click by the hover
// from before the move. A key whose modifiers differ from those of keys the
// layer took and no frame has seen gets a frame of its own the same way:
// Ctrl+A then typed letters select the text, then replace it.
void settle_ui_layer(App& app, std::chrono::steady_clock::time_point now);

// A key as the views take it, with the modifiers held now; the keys the
// views have no name for read as Insert.
views::KeyEvent key_event(const App& app, const std::variant<plat::KeyCode, std::string>& key);

// The views' text dump of the layer's last frame: each text it shows, one a
// line after the centre of each in window pixels ("x y text"), so that a
// test can tell what the title bar, its menus and dialogs say and where to
// click. Each line holds a text whole, even where its box cut it; then
// "open yes" or "open no" (whether a dialog or sheet is open); then a line
// for each text that was cut: "cut X Y SHOWN NEEDED \"text\"", the width
// shown and the width the whole text needs, in window pixels, the first
// rounded down and the second up so that a cut by less than a pixel still
// reads as one. (It ends in the quote, so a search for a line ending in a
// text finds only the first kind.)
std::string view_dump_text(const quorl::Ctx& ctx, bool modal_open);

// Draws the layer's last frame over the frame buffer inside `region`.
void composite_ui_layer(App& app, core::Rect region);

// When the layer wants its next frame; none while it is at rest.
std::optional<std::chrono::steady_clock::time_point> ui_layer_deadline(const App& app,
                                                                       std::chrono::steady_clock::time_point now);

// Pointer input for the layer. True when the layer took the event (the
// pointer is over one of its parts, something of it is open, or it holds a
// press); the panes then do not see it.
bool ui_layer_pointer_move(App& app, std::int32_t x, std::int32_t y);
// The pointer left the window: the layer's hovers and tooltips end.
void ui_layer_pointer_leave(App& app);
bool ui_layer_button(App& app, std::uint8_t button, bool released);
bool ui_layer_wheel(App& app, float horizontal, float vertical);
// A key for the layer: true when it took it (a dialog, menu or the folder
// search is open, or one of its fields has the keyboard).
bool ui_layer_key(App& app, const std::variant<plat::KeyCode, std::string>& key);

// Opens the command palette over the views; false where the window shows
// no views that could hold it (no layer, or the settings window alone).
bool open_palette(App& app);

}  // namespace app
