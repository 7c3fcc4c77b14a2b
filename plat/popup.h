#pragma once
// The small top-level windows beside the main window: floating panels (moved
// and resized by their own caption band and edges) and the agent alert. None
// of them takes the focus away from the user's work by a click.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plat/present.h"
#include "plat/window.h"

namespace plat {

// A floating panel, hidden until its first present_layered.
std::optional<WindowHandle> create_float_window(std::int32_t x, std::int32_t y, std::int32_t width,
                                                std::int32_t height);
// Replaces the panel's caption layout; rectangles are client pixels.
void set_float_caption(WindowHandle window, std::vector<core::Rect> interactive, std::int32_t border_width,
                       std::int32_t caption_height);
// 0 arrow, 1 hand, 2 I-beam.
void set_float_cursor(int kind);
void destroy_window(WindowHandle window);

struct AlertWindow {
    WindowHandle window;
    bool light = false;
};
std::optional<AlertWindow> create_alert_window();
void set_alert_theme(AlertWindow& alert, bool light);
// Keeps the alert's frame (blue, green, red words) until the next call; a
// frame whose pixel count differs from width x height is never painted.
void set_alert_frame(std::vector<std::uint32_t> pixels, std::int32_t width, std::int32_t height);

// The other popups, owned by Zen mode and the alerts: the notch (reports
// NotchPointer), its halo (input-free), the Zen window (ZenClick), the tray
// menu (TrayMenu) and the alert's close button (AlertCloseHover, AlertClick).
// Created hidden and top-most; a click never takes the focus from the
// user's work (but the tray menu's, which must notice losing it).
enum class PopupKind { Notch, Halo, Zen, TrayMenu, AlertClose };
std::optional<WindowHandle> create_popup_window(PopupKind kind);
// Shows a popup without activating it.
void show_popup(WindowHandle window);
// Brings a shown popup to the front with the keyboard focus, so that a click
// elsewhere takes the focus away (the tray menu closes then).
void activate_popup(WindowHandle window);
void hide_popup(WindowHandle window);
// Whether the popup is shown now (hidden ones are not).
bool popup_shown(WindowHandle window);
// Puts a shown popup in front of the other popups, without the focus.
void raise_popup(WindowHandle window);
// The notch shows the hand cursor while the pointer is over something clickable.
void set_notch_hover_clickable(bool clickable);

// The pointer's position on the screen.
ScreenPoint pointer_on_screen();

// A monitor's work area (the screen less task bars and panels) and its DPI.
struct WorkArea {
    core::Rect rect;
    std::uint32_t dpi = 96;
};
// The primary monitor's, or with a window the one nearest to it.
WorkArea popup_work_area(std::optional<WindowHandle> beside);
// The monitor's nearest to a point on the screen (a new floating panel opens
// where the pointer is).
WorkArea work_area_at(ScreenPoint point);

// Whether the window in front covers part of the screen rectangle.
bool foreground_covers(core::Rect rect);

// What a point of a window with caption band and edges means.
enum class HitArea {
    Client,
    Caption,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Hit test of a window of client size (right, bottom) with the given areas:
// the edges first (at least one pixel wide), then the caption band, in which
// the interactive rectangles stay client area.
HitArea hit_test(std::int32_t x, std::int32_t y, std::int32_t right, std::int32_t bottom,
                 const DragAreas& areas);

}  // namespace plat
