// Popup windows on this system: a layered popup made, given a frame at a
// place and shown without taking the focus; a floating panel whose caption
// band drags except over its buttons; the alert keeping its frame.

#include "plat/popup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "plat/present.h"
#include "plat/win32/window_state.h"

namespace {

using plat::win32::hwnd_of;

// The screen's colour at a point, as 0x00RRGGBB; the X server behind wine
// shows a layered window once its frame is set.
std::uint32_t screen_colour(int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

void pump() {
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);
}

TEST(LayeredPopup, is_made_given_its_frame_and_shown_without_the_focus) {
    auto popup = plat::create_popup_window(plat::PopupKind::Notch);
    ASSERT_TRUE(popup);
    HWND window = hwnd_of(*popup);
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_EQ(extended & (WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_NOACTIVATE),
              WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_NOACTIVATE);

    constexpr std::int32_t kWidth = 40, kHeight = 20;
    const std::vector<std::uint32_t> red(kWidth * kHeight, 0xFFFF0000u);  // opaque, premultiplied
    EXPECT_FALSE(plat::present_layered(*popup, std::span(red).first(10), kWidth, kHeight, plat::ScreenPoint{100, 60}))
        << "a frame with too few pixels is not shown";
    ASSERT_TRUE(plat::present_layered(*popup, red, kWidth, kHeight, plat::ScreenPoint{100, 60}));
    HWND before = GetForegroundWindow();
    plat::show_popup(*popup);
    pump();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetForegroundWindow(), before) << "showing the popup took the focus";
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, kWidth);
    EXPECT_EQ(r.bottom - r.top, kHeight);
    EXPECT_EQ(SendMessageW(window, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);

    std::uint32_t shown = 0;
    for (int i = 0; i < 100 && (shown = screen_colour(110, 70)) != 0xFF0000u; ++i) {
        Sleep(20);
        pump();
    }
    EXPECT_EQ(shown, 0xFF0000u) << "the popup's frame is not on the screen";

    plat::hide_popup(*popup);
    EXPECT_FALSE(IsWindowVisible(window));
    plat::destroy_window(*popup);
}

// The notch's cursor follows the clickable flag at once while the pointer
// is over the notch (the move's WM_SETCURSOR came before the move was
// handled), and is left alone while the pointer is elsewhere.
TEST(NotchCursor, changes_at_once_while_the_pointer_is_over_the_notch) {
    auto popup = plat::create_popup_window(plat::PopupKind::Notch);
    ASSERT_TRUE(popup);
    HWND window = hwnd_of(*popup);
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    plat::set_notch_hover_clickable(false);

    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // the pointer comes over the notch
    plat::set_notch_hover_clickable(true);
    EXPECT_EQ(GetCursor(), hand);
    SetCursor(cross);
    plat::set_notch_hover_clickable(true);
    EXPECT_EQ(GetCursor(), cross) << "an unchanged flag sets nothing";
    plat::set_notch_hover_clickable(false);
    EXPECT_EQ(GetCursor(), arrow);

    SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    SetCursor(cross);
    plat::set_notch_hover_clickable(true);
    EXPECT_EQ(GetCursor(), cross) << "the pointer is elsewhere: its cursor is not the notch's";
    plat::set_notch_hover_clickable(false);
    plat::destroy_window(*popup);
}

TEST(FloatingPanel, its_caption_drags_except_over_buttons_and_edges_resize) {
    auto panel = plat::create_float_window(200, 100, 400, 300);
    ASSERT_TRUE(panel);
    HWND window = hwnd_of(*panel);
    plat::set_float_caption(*panel, {{300, 4, 30, 24}}, 6, 32);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, 400) << "a floating panel has no system frame";
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const auto hit = [&](int x, int y) {
        return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(origin.x + x, origin.y + y));
    };
    struct Case {
        int x, y;
        LRESULT code;
    };
    for (Case c : {Case{200, 20, HTCAPTION}, Case{310, 10, HTCLIENT}, Case{330, 10, HTCAPTION}, Case{200, 32, HTCLIENT},
                   Case{2, 150, HTLEFT}, Case{0, 0, HTTOPLEFT}, Case{397, 297, HTBOTTOMRIGHT}, Case{200, 296, HTBOTTOM}})
        EXPECT_EQ(hit(c.x, c.y), c.code) << c.x << "," << c.y;

    plat::set_float_caption(*panel, {}, 0, 0);  // border 0 still leaves one pixel
    EXPECT_EQ(hit(0, 150), HTLEFT);
    EXPECT_EQ(hit(1, 150), HTCLIENT);
    plat::destroy_window(*panel);
    EXPECT_FALSE(IsWindow(window));
}

TEST(WorkArea, the_monitor_at_a_point_holds_it_and_has_a_real_dpi) {
    const plat::WorkArea primary = plat::popup_work_area(std::nullopt);
    const plat::ScreenPoint inside{primary.rect.x + 5, primary.rect.y + 5};
    const plat::WorkArea at = plat::work_area_at(inside);
    EXPECT_LE(at.rect.x, inside.x);
    EXPECT_GT(at.rect.right(), inside.x);
    EXPECT_LE(at.rect.y, inside.y);
    EXPECT_GT(at.rect.bottom(), inside.y);
    EXPECT_GE(at.dpi, 96u);
    // A point off every screen still gets its nearest monitor.
    const plat::WorkArea distant = plat::work_area_at({1 << 24, 1 << 24});
    EXPECT_GT(distant.rect.right(), distant.rect.x);
    EXPECT_GT(distant.rect.bottom(), distant.rect.y);
}

}  // namespace
