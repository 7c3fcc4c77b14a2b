#pragma once
// The tray menu's frame and its place on the screen. The menu is drawn by
// quorl on a canvas of its own, in a popup hung from an anchor on that
// canvas; the window shows only the popup and the room of its shadow,
// placed above the point it was opened at when there is room there.

#include <cstdint>
#include <optional>

#include "plat/window.h"
#include "ui/quorl.h"

namespace zen {

inline constexpr float kTrayCanvasWidth = 280;  // logical pixels
inline constexpr float kTrayCanvasHeight = 220;

enum class TrayChoice : std::uint8_t { Show = 0, Quit = 1, None = 2 };

struct TrayMenuFrame {
    TrayChoice chosen = TrayChoice::None;
    bool open = false;   // the popup is still open after the frame
    quorl::Rect popup;   // its rectangle on the canvas (logical pixels)
};

// One frame of the menu at `dt` seconds since the last one: the theme and
// fonts are the caller's. `open_request` opens the popup in this frame.
TrayMenuFrame tray_menu_frame(quorl::Ctx& ctx, float dt, bool open_request);

struct TrayPlacement {
    // The part of the canvas shown, in device pixels.
    std::int32_t crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;
    // Where the window (the crop's corner) sits on the screen.
    std::int32_t window_x = 0, window_y = 0;
};

// The menu's scale on a monitor of this DPI: never below the base size.
float tray_menu_scale(std::uint32_t dpi);

// Where the popup of canvas rectangle `popup` lands for an opening at
// (anchor_x, anchor_y) in the work area at `scale`; none for an empty popup.
std::optional<TrayPlacement> place_tray_menu(std::int32_t anchor_x, std::int32_t anchor_y, quorl::Rect popup,
                                             core::Rect work, float scale);

}  // namespace zen
