#include "plat/gpunotch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "plat/win32/notchregion.h"
#include "tests/plat/win32/wine.h"

namespace {

plat::NotchOutline outline() {
    plat::NotchOutline o;
    o.capsule_left = 10;
    o.capsule_width = 100;
    o.capsule_height = 30;
    o.radius = 12;
    o.shoulder = 8;
    return o;
}

// The GPU notch draws on a hardware adapter or does not open; once open, its
// window waits hidden, takes no focus and stays on top, and a frame either
// shows (its window visible where it was put) or the call says it failed,
// which is when the notch goes layered: that window is tested on its own
// (LayeredPopup, and NotchWindow for the hand-over).
TEST(GpuNotch, shows_a_frame_where_it_is_put_or_says_it_cannot) {
    std::unique_ptr<plat::GpuNotch> gpu = plat::open_gpu_notch();
    if (!gpu) {
        if (running_under_wine()) GTEST_SKIP() << "wine offers no hardware adapter with a Direct3D 11 device here";
        GTEST_SKIP() << "this machine has no hardware adapter with a Direct3D 11 device";
    }
    RecordProperty("adapter", gpu->adapter());
    EXPECT_FALSE(gpu->adapter().empty());
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(gpu->window().value));
    ASSERT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window)) << "the window shows only with its first frame";
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_EQ(extended & (WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_NOREDIRECTIONBITMAP),
              WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_NOREDIRECTIONBITMAP);

    const std::vector<std::uint32_t> frame(120 * 40, 0xFF000000u);
    EXPECT_FALSE(gpu->present(std::vector<std::uint32_t>(10, 0), 120, 40, {50, 60}, outline()))
        << "a frame smaller than its size is refused";
    if (!gpu->present(frame, 120, 40, {50, 60}, outline())) {
        EXPECT_FALSE(IsWindowVisible(window)) << "a failed GPU window is never shown";
        if (running_under_wine())
            GTEST_SKIP() << "the GPU path failed: wine makes no composition swap chain and has no DirectComposition";
        GTEST_SKIP() << "the GPU path failed on " << gpu->adapter() << ": the notch goes layered";
    }
    EXPECT_TRUE(IsWindowVisible(window));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 120);
    gpu->hide();
    EXPECT_FALSE(IsWindowVisible(window));
}

// Clicks reach the notch only on its shape: the capsule (its free corners
// round), the shoulder strip along its edge, and the card with its bridge;
// everywhere else they pass to the window behind.
TEST(GpuNotch, its_region_is_the_notchs_shape) {
    plat::NotchOutline o;
    o.capsule_left = 30;
    o.capsule_width = 100;
    o.capsule_height = 30;
    o.radius = 12;
    o.shoulder = 8;
    struct Point {
        int x, y;
        bool inside;
        const char* what;
    };
    const auto check = [](const plat::NotchOutline& outline, std::initializer_list<Point> points) {
        HRGN region = plat::win32::notch_region(160, 60, outline);
        ASSERT_NE(region, nullptr);
        for (const Point& p : points)
            EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.inside)
                << p.what << " (" << p.x << ", " << p.y << ")" << (outline.bottom ? " at the bottom" : "");
        DeleteObject(region);
    };
    check(o, {{80, 10, true, "the capsule"},
              {80, 29, true, "the capsule's lowest row"},
              {31, 28, false, "outside its round lower corner"},
              {80, 40, false, "below the capsule"},
              {24, 2, true, "the shoulder strip"},
              {24, 12, false, "below the shoulder"},
              {10, 2, false, "beside the shoulder"}});

    plat::NotchOutline with_card = o;
    with_card.card = true;
    with_card.card_left = 10;
    with_card.card_top = 40;
    with_card.card_width = 140;
    with_card.card_height = 18;
    with_card.card_radius = 6;
    check(with_card, {{80, 35, true, "the bridge to the card"},
                      {80, 50, true, "the card"},
                      {20, 35, false, "beside the bridge"},
                      {5, 50, false, "beside the card"}});

    plat::NotchOutline bottom = o;
    bottom.bottom = true;
    check(bottom, {{80, 50, true, "the capsule"},
                   {80, 25, false, "above the capsule"},
                   {80, 30, true, "the capsule's top row"},
                   {31, 31, false, "outside its round upper corner"},
                   {24, 57, true, "the shoulder strip"},
                   {24, 45, false, "above the shoulder"}});
}

}  // namespace
