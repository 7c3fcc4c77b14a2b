/*
 * Drives the notch window's update through its two ways of showing a frame, the GPU path and the
 * layered window. A fake GPU path counts the frames offered to it and answers success or failure
 * as built, so the choice between the paths can be tested without a graphics device. The first
 * test takes whatever path the system gives; the other two put the fake into a hand-built window
 * and call the update directly. Tests that end up on a layered window first probe for a window
 * system and skip without one.
 */
#include "space/zen/notchwindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A GPU path that answers as told and keeps what it was shown.
class FakeGpu final : public plat::GpuNotch {
public:
    // The counter is borrowed and lives in the test, because a failing frame makes the update drop
    // this object while the count is still to be read.
    explicit FakeGpu(bool works, int* presents) : works_(works), presents_(presents) {}
    plat::WindowHandle window() const override { return plat::WindowHandle{}; }
    std::string adapter() const override { return "a fake adapter"; }
    bool present(std::span<const std::uint32_t> pixels, std::int32_t width, std::int32_t height, plat::ScreenPoint,
                 const plat::NotchOutline& outline) override {
        ++*presents_;
        last_outline = outline;
        // Keeps the result of the comparison and not the span, which does not own its pixels.
        last_size = pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        return works_;
    }
    void hide() override {}
    plat::NotchOutline last_outline;
    bool last_size = false;

private:
    bool works_;
    int* presents_;
};

const std::vector<zen::NotchCapsule> capsules = {{1, false, false}, {2, true, false}};

// A notch that can show at all needs a window system; without one the
// layered window cannot be made and these tests have nothing to look at.
bool windows_here(zen::NotchTime now) { return zen::open_layered_notch_window(now, 7).has_value(); }

TEST(NotchWindow, the_notch_shows_on_whichever_path_this_system_gives) {
    const zen::NotchTime now = zen::NotchClock::now();
    if (!windows_here(now)) GTEST_SKIP() << "no window system here to show a notch on";
    std::optional<zen::NotchWindow> notch = zen::open_notch_window(now, 7);
    ASSERT_TRUE(notch);
    zen::update_notch(*notch, capsules, nullptr, plat::WindowHandle{}, now);
    EXPECT_TRUE(notch->visible);
    // One path is in use: the GPU's, or the layered window after it failed (or was never there).
    EXPECT_NE(notch->gpu != nullptr, notch->layered.has_value());
    if (notch->gpu) RecordProperty("notch_path", "gpu: " + notch->gpu->adapter());
    else RecordProperty("notch_path", "layered");
    zen::hide_notch(*notch);
    EXPECT_FALSE(notch->visible);
}

TEST(NotchWindow, a_failing_gpu_path_hands_the_notch_to_a_layered_window_for_good) {
    const zen::NotchTime now = zen::NotchClock::now();
    if (!windows_here(now)) GTEST_SKIP() << "no window system here to show a notch on";
    int presents = 0;
    zen::NotchWindow notch;
    notch.gpu = std::make_unique<FakeGpu>(false, &presents);
    notch.state = zen::new_notch_state(now, 7);
    zen::update_notch(notch, capsules, nullptr, plat::WindowHandle{}, now);
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(notch.gpu, nullptr);
    ASSERT_TRUE(notch.layered);
    EXPECT_TRUE(notch.visible) << "the frame that failed on the GPU shows on the layered window";
    EXPECT_TRUE(notch.state.dirty);
    // A second frame, one frame interval later: a retry of the GPU path would raise the count to
    // 2.
    zen::update_notch(notch, capsules, nullptr, plat::WindowHandle{}, now + zen::kNotchFrame);
    EXPECT_TRUE(notch.visible);
    EXPECT_EQ(presents, 1) << "the GPU path is not tried again";
}

TEST(NotchWindow, a_working_gpu_path_gets_the_frame_and_the_outline_of_its_layout) {
    const zen::NotchTime now = zen::NotchClock::now();
    int presents = 0;
    zen::NotchWindow notch;
    auto gpu = std::make_unique<FakeGpu>(true, &presents);
    // Taken before the move, since ownership passes to the notch. It stays valid because a frame
    // that succeeds leaves the GPU path in place.
    FakeGpu* seen = gpu.get();
    notch.gpu = std::move(gpu);
    notch.state = zen::new_notch_state(now, 7);
    zen::update_notch(notch, capsules, nullptr, plat::WindowHandle{}, now);
    EXPECT_EQ(presents, 1);
    EXPECT_TRUE(notch.visible);
    EXPECT_FALSE(notch.layered) << "no layered window is made while the GPU path works";
    EXPECT_TRUE(seen->last_size);
    EXPECT_EQ(seen->last_outline, zen::notch_outline(notch.layout));
    EXPECT_GT(seen->last_outline.capsule_width, 0);
    EXPECT_FALSE(seen->last_outline.card);
}

}  // namespace
