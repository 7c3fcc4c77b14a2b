#include "plat/instance.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "plat/events.h"
#include "plat/tray.h"
#include "plat/win32/wide.h"

namespace {

TEST(SingleInstanceWindows, ALaterStartFindsTheTrayWindowAndTheFirstIsAskedToShow) {
    ASSERT_FALSE(plat::ensure_single_instance());  // this process holds the name now
    plat::create_tray_icon(plat::WindowHandle{});
    if (!FindWindowW(L"tessaloo-tray", plat::win32::widen(plat::instance_name()).c_str()))
        GTEST_SKIP() << "windows cannot be created here (wine without a display)";
    // A later start sees the name taken, finds the tray window by its title
    // and posts the tray's double click to it.
    ASSERT_TRUE(plat::ensure_single_instance());

    bool shown = false;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    plat::run_event_loop([&](const plat::WindowEvent& e) {
        if (std::holds_alternative<plat::ev::ShowApp>(e)) {
            shown = true;
            return plat::LoopControl::exit();
        }
        if (std::chrono::steady_clock::now() > give_up) return plat::LoopControl::exit();
        return plat::LoopControl::wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
    });
    EXPECT_TRUE(shown);
}

}  // namespace
