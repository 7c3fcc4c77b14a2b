// The main window on this system's own window manager: its size at the
// window's DPI, kept inside the monitor's work area, its minimum size, and
// full screen entered and left again.

#include "plat/window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "plat/win32/window_state.h"

namespace {

RECT work_area_of(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

struct TestWindow {
    HWND hwnd;
    explicit TestWindow(float width, float height)
        : hwnd(plat::win32::hwnd_of(plat::create_main_window("tessaloo-window-test", width, height, 480, 300, false).window)) {}
    ~TestWindow() { DestroyWindow(hwnd); }
    RECT rect() const {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
};

TEST(MainWindow, opens_at_its_dpi_size_inside_the_work_area) {
    struct Case {
        float width, height;
    };
    for (Case c : {Case{640, 400}, Case{4000, 3000}, Case{500, 5000}}) {
        TestWindow window(c.width, c.height);
        ASSERT_NE(window.hwnd, nullptr);
        const RECT work = work_area_of(window.hwnd);
        const RECT r = window.rect();
        const double dpi_scale = plat::window_dpi(plat::win32::handle_of(window.hwnd)) / 96.0;
        const LONG wanted_w = static_cast<LONG>(c.width * dpi_scale), wanted_h = static_cast<LONG>(c.height * dpi_scale);
        EXPECT_EQ(r.right - r.left, std::min(wanted_w, work.right - work.left)) << c.width << " x " << c.height;
        EXPECT_EQ(r.bottom - r.top, std::min(wanted_h, work.bottom - work.top)) << c.width << " x " << c.height;
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
        // No system frame: the whole window is client area.
        EXPECT_EQ(plat::client_size(plat::win32::handle_of(window.hwnd)).width, r.right - r.left);
    }
}

TEST(MainWindow, the_minimum_size_follows_the_dpi) {
    TestWindow window(640, 400);
    MINMAXINFO info{};
    SendMessageW(window.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const double dpi_scale = std::max(96u, plat::window_dpi(plat::win32::handle_of(window.hwnd))) / 96.0;
    EXPECT_EQ(info.ptMinTrackSize.x, static_cast<LONG>(480 * dpi_scale));
    EXPECT_EQ(info.ptMinTrackSize.y, static_cast<LONG>(300 * dpi_scale));
}

TEST(MainWindow, full_screen_is_left_where_it_was_entered) {
    TestWindow window(640, 400);
    const plat::WindowHandle handle = plat::win32::handle_of(window.hwnd);
    const RECT before = window.rect();
    plat::set_full_screen(handle, false);  // not entered: nothing changes
    EXPECT_FALSE(plat::is_full_screen());
    RECT now = window.rect();
    EXPECT_TRUE(EqualRect(&before, &now));

    plat::set_full_screen(handle, true);
    EXPECT_TRUE(plat::is_full_screen());
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window.hwnd, MONITOR_DEFAULTTONEAREST), &info);
    const RECT full = window.rect();
    EXPECT_LE(full.left, info.rcMonitor.left + 1);
    EXPECT_GE(full.right, info.rcMonitor.right - 1);
    plat::set_full_screen(handle, false);
    EXPECT_FALSE(plat::is_full_screen());
    now = window.rect();
    EXPECT_TRUE(EqualRect(&before, &now));
}

}  // namespace
