#include "plat/gpunotch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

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

// The GPU notch draws on a hardware adapter or does not open; once open, a
// frame either shows (its window visible where it was put) or the call says
// it failed, which is when the notch goes layered.
TEST(GpuNotch, shows_a_frame_where_it_is_put_or_says_it_cannot) {
    std::unique_ptr<plat::GpuNotch> gpu = plat::open_gpu_notch();
    if (!gpu) {
        if (running_under_wine()) GTEST_SKIP() << "wine offers no hardware adapter with a Direct3D 11 device here";
        GTEST_SKIP() << "this machine has no hardware adapter with a Direct3D 11 device";
    }
    RecordProperty("adapter", gpu->adapter());
    const std::vector<std::uint32_t> frame(120 * 40, 0xFF000000u);
    EXPECT_FALSE(gpu->present(std::vector<std::uint32_t>(10, 0), 120, 40, {50, 60}, outline()))
        << "a frame smaller than its size is refused";
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(gpu->window().value));
    if (!gpu->present(frame, 120, 40, {50, 60}, outline())) {
        RecordProperty("path", "the GPU path failed: the notch goes layered");
        EXPECT_FALSE(IsWindowVisible(window)) << "a failed GPU window is never shown";
        return;
    }
    RecordProperty("path", "gpu");
    EXPECT_TRUE(IsWindowVisible(window));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 120);
    gpu->hide();
    EXPECT_FALSE(IsWindowVisible(window));
}

}  // namespace
