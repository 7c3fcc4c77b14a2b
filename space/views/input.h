#pragma once
// The overlay's side of the main window's input: whether a pointer event
// belongs to the overlay or to the pane beneath it, the wheel and button
// entry points, and a key event turned into a frame context's key press or
// typed text. Every event the overlay takes marks it dirty.

#include <cstdint>

#include "space/views/overlay.h"
#include "space/views/picker.h"

namespace views {

struct KeyEvent {
    KeyInput key;
    bool shift = false, ctrl = false, alt = false;
};

// Wheel units that make one row of the folder list.
inline constexpr float wheel_units_per_row = 3;

// Anything of the overlay that takes all input is open: a popup, a dialog,
// the settings, the folder search.
bool overlay_modal_open(const Overlay& overlay);
bool overlay_takes_point(const Overlay& overlay, std::int32_t x, std::int32_t y);

// dx, dy in wheel units (lines; a notch is 3); positive dy scrolls up.
bool overlay_wheel(Overlay& overlay, quorl::Ctx& ctx, float dx, float dy, std::int32_t x, std::int32_t y);
// button 0 left, 1 right, 2 middle; x, y window pixels.
bool overlay_mouse_button(Overlay& overlay, quorl::Ctx& ctx, int button, bool pressed, std::int32_t x,
                          std::int32_t y, float scale);
void overlay_pointer_move(Overlay& overlay, quorl::Ctx& ctx, std::int32_t x, std::int32_t y, float scale);

void feed_key(quorl::Ctx& ctx, const KeyEvent& key);

// The folder search's own keys; true when the key was handled there
// (anything else goes to its search field through feed_key).
bool folder_search_key(Overlay& overlay, quorl::Ctx& ctx, const KeyEvent& key);
// The same for a folder search outside the overlay, whose choice goes to `actions`.
bool folder_search_key(FolderSearchState& search, std::vector<OverlayAction>& actions, quorl::Ctx& ctx,
                       const KeyEvent& key);

// In the search's frame, once its field took the typed text: the Enter and
// Tab that came after that text.
void apply_held_search_keys(FolderSearchState& search, std::vector<OverlayAction>& actions, quorl::Ctx& ctx);

// The overlay's key handler: true when the overlay takes the key, false when
// it belongs to the terminal.
bool overlay_key(Overlay& overlay, quorl::Ctx& ctx, const KeyEvent& key);

}  // namespace views
