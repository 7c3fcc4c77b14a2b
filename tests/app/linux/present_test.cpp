// The presenter on a real window: SDL's off-screen video when there is no
// display, its software rasteriser standing in for a GPU.
#include "app/present.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "plat/window.h"

namespace {

constexpr std::int32_t kWidth = 64, kHeight = 48;

struct Presenting : testing::Test {
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = plat::create_main_window("present test", kWidth, kHeight, 1, 1, false).window;
    }
    static plat::WindowHandle window;
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight, 0x00203040);
};
plat::WindowHandle Presenting::window;

TEST_F(Presenting, the_software_setting_presents_without_a_renderer) {
    app::Presenter presenter = app::start_presenter(window, app::GpuUse::None);
    EXPECT_EQ(presenter.mode, app::PresentMode::Software);
    EXPECT_EQ(presenter.renderer, nullptr);
    EXPECT_EQ(app::take_present_notice(presenter), "");
    EXPECT_TRUE(app::present_frame(presenter, window, frame, kWidth, kHeight, {0, 0, 4, 4}));
    EXPECT_EQ(presenter.width, kWidth);
    EXPECT_TRUE(app::present_frame(presenter, window, frame, kWidth, kHeight, {-10, -10, 500, 500}));
    // Minimised, and a buffer that does not hold the frame: nothing shown, no failure.
    EXPECT_TRUE(app::present_frame(presenter, window, frame, 0, 0, {0, 0, 4, 4}));
    EXPECT_TRUE(app::present_frame(presenter, window, frame, kWidth, kHeight + 1, {0, 0, 4, 4}));
    EXPECT_EQ(presenter.height, kHeight);
}

TEST_F(Presenting, a_gpu_that_starts_presents_cpu_frames_and_stays_on) {
    app::Presenter presenter = app::start_presenter(window, app::GpuUse::AnyAdapter);
    ASSERT_EQ(presenter.mode, app::PresentMode::Gpu) << app::take_present_notice(presenter);
    // Only the dirty part crosses to the device, but all of a frame of a new size.
    struct Step {
        std::int32_t width;
        core::Rect dirty;
        std::uint64_t sent;
    };
    const Step steps[] = {
        {kWidth, {0, 0, 4, 4}, std::uint64_t(kWidth) * kHeight},
        {kWidth, {10, 20, 4, 3}, 12},
        {kWidth, {kWidth - 2, kHeight - 2, 10, 10}, 4},  // cut to the frame
        {kWidth, {-50, -50, 10, 10}, 0},
        {kWidth / 2, {0, 0, 4, 4}, std::uint64_t(kWidth / 2) * kHeight},
    };
    for (const Step& step : steps) {
        const std::uint64_t before = presenter.renderer->frame_texels_sent();
        EXPECT_TRUE(app::present_frame(presenter, window, frame, step.width, kHeight, step.dirty));
        EXPECT_EQ(presenter.renderer->frame_texels_sent() - before, step.sent) << step.dirty.x << "," << step.dirty.y;
    }
    EXPECT_EQ(presenter.mode, app::PresentMode::Gpu);
    EXPECT_EQ(app::take_present_notice(presenter), "");
}

TEST_F(Presenting, a_gpu_that_does_not_start_leaves_software_and_says_why_once) {
    setenv("SDL_RENDER_DRIVER", "software", 1);  // no hardware GPU on offer
    app::Presenter presenter = app::start_presenter(window, app::GpuUse::HardwareOnly);
    unsetenv("SDL_RENDER_DRIVER");
    EXPECT_EQ(presenter.mode, app::PresentMode::Software);
    const std::string notice = app::take_present_notice(presenter);
    EXPECT_NE(notice.find("frames are drawn in software"), std::string::npos) << notice;
    EXPECT_EQ(app::take_present_notice(presenter), "");
    EXPECT_TRUE(app::present_frame(presenter, window, frame, kWidth, kHeight, {0, 0, kWidth, kHeight}));
}

}  // namespace
