// The tray icon's hidden window: what the icon's callbacks raise, and its end.

#include "plat/tray.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "plat/dispatch.h"
#include "plat/instance.h"
#include "plat/win32/wide.h"
#include "plat/win32/window_state.h"

namespace {

TEST(TrayWindow, the_icons_clicks_become_events_and_removing_it_ends_the_window) {
    plat::create_tray_icon(plat::WindowHandle{});
    HWND tray = FindWindowW(L"tessaloo-tray", plat::win32::widen(plat::instance_name()).c_str());
    ASSERT_NE(tray, nullptr) << "no tray window with the instance name as its title";

    std::vector<std::string> seen;
    plat::install_app_handler([&](const plat::WindowEvent& e) {
        if (std::holds_alternative<plat::ev::ShowApp>(e)) seen.push_back("show");
        if (std::holds_alternative<plat::ev::TrayClick>(e)) seen.push_back("click");
        if (auto* menu = std::get_if<plat::ev::TrayMenu>(&e)) seen.push_back("menu " + std::to_string(menu->action));
        return plat::LoopControl::wait();
    });
    struct Case {
        LPARAM callback;
        std::vector<std::string> events;
    };
    for (const Case& c : {Case{WM_LBUTTONDBLCLK, {"show"}}, Case{WM_LBUTTONUP, {"click"}},
                          Case{WM_RBUTTONUP, {"menu 0"}}, Case{WM_MOUSEMOVE, {}}}) {
        seen.clear();
        EXPECT_EQ(SendMessageW(tray, plat::win32::tray_message, 1, c.callback), 0);
        EXPECT_EQ(seen, c.events) << "callback " << c.callback;
    }
    plat::drop_app_handler();

    plat::remove_tray_icon();
    EXPECT_FALSE(IsWindow(tray));
    plat::remove_tray_icon();  // again: nothing left to remove
}

}  // namespace
