#pragma once
// The tray menu as the App uses it: "Show tessaloo" and "Quit tessaloo" in a
// small window of its own, opened from the tray icon or the notch, drawn in
// the program's theme and closed by a choice, Escape or a click elsewhere.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/uistate.h"
#include "plat/events.h"
#include "space/zen/traymenu.h"

namespace app {

struct App;

struct AppTrayMenu {
    TrayMenuState view = new_tray_menu_state();
    std::optional<plat::WindowHandle> window;
    bool open_requested = false;
    bool active = false;   // the menu's popup is open (shown, or placed by its next frame)
    bool open = false;     // the window is shown
    bool shown_once = false;
    bool fonts_loaded = false;
    std::optional<zen::TrayPlacement> placement;  // fixed for this opening once the popup is laid out
    std::optional<std::chrono::steady_clock::time_point> last_frame;
    std::pair<std::int32_t, std::int32_t> pointer;  // on the canvas, device pixels
};

// Opens the menu at a screen point.
void open_tray_menu(App& app, std::int32_t x, std::int32_t y);
// One event of the menu window (or the tray's own opening); acts on the
// item chosen: Show brings the main window back, Quit asks to quit.
void apply_tray_menu_event(App& app, const plat::ev::TrayMenu& event);
// Paints the menu while it animates; the time of its next frame.
std::optional<std::chrono::steady_clock::time_point> tick_tray_menu(App& app, std::chrono::steady_clock::time_point now);

}  // namespace app
