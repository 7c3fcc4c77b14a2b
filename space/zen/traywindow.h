#pragma once
// The tray menu's window: "Show tessaloo" and "Quit tessaloo" in a small
// window of its own, opened from the tray icon or the notch, drawn with
// quorl in the program's theme and closed by a choice, Escape or a click
// elsewhere.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "plat/events.h"
#include "plat/window_handle.h"
#include "render/software.h"
#include "space/zen/host.h"
#include "space/zen/traymenu.h"
#include "ui/ctx.h"

namespace zen {

struct ZenState;

// The menu's result while no item was chosen.
inline constexpr std::uint8_t no_tray_choice = static_cast<std::uint8_t>(TrayChoice::None);

// The menu's frame context, drawing into a texture store of its own.
struct TrayMenuState {
    std::unique_ptr<quorl::Ctx> ui;
    std::shared_ptr<render::SoftwareRenderer> textures;
    std::chrono::steady_clock::time_point created;
    std::int32_t x = 0, y = 0;  // where the menu opens
    core::Rect work;     // the work area of the monitor under that point
    float scale = 1.0f;  // that monitor's DPI / 96 (at least 1)
    std::uint8_t result = no_tray_choice;
};

TrayMenuState new_tray_menu_state();

struct TrayMenu {
    TrayMenuState view = new_tray_menu_state();
    std::optional<plat::WindowHandle> window;
    bool open_requested = false;
    bool active = false;   // the menu's popup is open (shown, or placed by its next frame)
    bool open = false;     // the window is shown
    bool shown_once = false;
    bool fonts_loaded = false;
    std::optional<TrayPlacement> placement;  // fixed for this opening once the popup is laid out
    std::optional<std::chrono::steady_clock::time_point> last_frame;
    std::pair<std::int32_t, std::int32_t> pointer;  // on the canvas, device pixels
};

// Opens the menu at a screen point.
void open_tray_menu(ZenState& zen, std::int32_t x, std::int32_t y, const ZenHost& host);
// One event of the menu window (or the tray's own opening); acts on the
// item chosen: Show brings the main window back, Quit asks to quit. False
// when the menu was not open to take it.
bool apply_tray_menu_event(ZenState& zen, const plat::ev::TrayMenu& event, const ZenHost& host);
// Paints the menu while it animates; the time of its next frame.
std::optional<std::chrono::steady_clock::time_point> tick_tray_menu(ZenState& zen,
                                                                    std::chrono::steady_clock::time_point now,
                                                                    const ZenHost& host);

}  // namespace zen
