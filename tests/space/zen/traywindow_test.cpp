// Where the tray menu opens: on the monitor under the point it was opened
// at (the tray icon's or the notch's face), at that monitor's scale, even
// with the main window on another monitor.
#include "space/zen/traywindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "space/zen/state.h"

namespace {

// Two monitors side by side; the main window is on the left one.
const core::Rect kLeft{0, 0, 1920, 1040};
const core::Rect kRight{1920, 0, 2560, 1400};

zen::ZenHost two_monitor_host(std::uint32_t left_dpi, std::uint32_t right_dpi) {
    zen::ZenHost host;
    host.monitor_at = [=](plat::ScreenPoint p) {
        return p.x < kRight.x ? plat::WorkArea{kLeft, left_dpi} : plat::WorkArea{kRight, right_dpi};
    };
    host.main_window = [] { return plat::WindowHandle{}; };
    host.window_place = [] { return zen::WindowPlace{}; };
    host.colours = [] { return views::UiColours{}; };
    host.ask = [](const zen::ZenRequest&) {};
    host.now = [] { return std::chrono::steady_clock::now(); };
    return host;
}

std::int32_t px(float value) { return static_cast<std::int32_t>(std::lround(value)); }

TEST(TrayMenuMonitor, the_menu_opens_inside_the_monitor_under_its_point_at_that_monitors_scale) {
    struct Case {
        const char* name;
        std::int32_t x, y;  // where it opens
        std::uint32_t left_dpi, right_dpi;
        core::Rect monitor;
        float scale;
    };
    const Case cases[] = {
        {"the right monitor's tray corner at 150 %", 4470, 1390, 96, 144, kRight, 1.5f},
        {"the right monitor's top at 200 %", 4470, 2, 96, 192, kRight, 2.0f},
        {"the left monitor below 96 DPI counts as 96", 1900, 1030, 72, 192, kLeft, 1.0f},
    };
    // A popup as the menu's frame lays it out on its canvas (logical pixels).
    const quorl::Rect popup{12, 6, 180, 80};
    for (const Case& c : cases) {
        const zen::ZenHost host = two_monitor_host(c.left_dpi, c.right_dpi);
        zen::ZenState zen;
        zen::open_tray_menu(zen, c.x, c.y, host);
        const zen::TrayMenuState& view = zen.tray_menu.view;
        EXPECT_EQ(view.work, c.monitor) << c.name;
        EXPECT_FLOAT_EQ(view.scale, c.scale) << c.name;

        const std::optional<zen::TrayPlacement> placed = zen::place_tray_menu(view.x, view.y, popup, view.work, view.scale);
        ASSERT_TRUE(placed) << c.name;
        // The popup's own corner on the screen, and its size there.
        const std::int32_t left = placed->window_x - placed->crop_x + px(popup.x * view.scale);
        const std::int32_t top = placed->window_y - placed->crop_y + px(popup.y * view.scale);
        const std::int32_t width = px(popup.width * view.scale), height = px(popup.height * view.scale);
        EXPECT_GE(left, c.monitor.x) << c.name;
        EXPECT_LE(left + width, c.monitor.right()) << c.name;
        EXPECT_GE(top, c.monitor.y) << c.name;
        EXPECT_LE(top + height, c.monitor.bottom()) << c.name;

        // Where a window could be made the menu showed: Escape closes it.
        if (zen.tray_menu.open) {
            plat::ev::TrayMenu escape;
            escape.action = 7;
            EXPECT_TRUE(zen::apply_tray_menu_event(zen, escape, host));
            EXPECT_FALSE(zen.tray_menu.open) << c.name;
        }
        if (zen.tray_menu.window) plat::destroy_window(*zen.tray_menu.window);
    }
}

}  // namespace
