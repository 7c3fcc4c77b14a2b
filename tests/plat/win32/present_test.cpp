// A software frame copied into a window: only the rectangle asked for.

#include "plat/present.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "plat/win32/window_state.h"

namespace {

std::uint32_t window_colour(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST(Present, copies_the_rectangle_of_the_frame_into_the_window) {
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"tessaloo-present-test", WS_POPUP | WS_VISIBLE, 50, 50,
                                  64, 48, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);
    constexpr std::int32_t kWidth = 64, kHeight = 48;
    std::vector<std::uint32_t> black(kWidth * kHeight, 0x000000u);
    plat::present(plat::win32::handle_of(window), black, kWidth, {0, 0, kWidth, kHeight});
    std::vector<std::uint32_t> frame(kWidth * kHeight, 0x00204080u);
    plat::present(plat::win32::handle_of(window), frame, kWidth, {8, 10, 20, 12});
    plat::present(plat::win32::handle_of(window), frame, kWidth, {0, 0, 0, 5});  // empty: nothing

    std::uint32_t inside = window_colour(window, 10, 12);
    if (inside == CLR_INVALID) {
        DestroyWindow(window);
        GTEST_SKIP() << "this system does not read a window's pixels back";
    }
    EXPECT_EQ(inside, 0x204080u);
    EXPECT_EQ(window_colour(window, 27, 21), 0x204080u);  // the rectangle's last pixel
    EXPECT_EQ(window_colour(window, 28, 12), 0x000000u);  // just right of it
    EXPECT_EQ(window_colour(window, 10, 22), 0x000000u);  // just below it
    EXPECT_EQ(window_colour(window, 0, 0), 0x000000u);
    DestroyWindow(window);
}

}  // namespace
