// The notch on the layered path (no usable GPU): a layered popup stays
// hidden until it is shown, so its first frame must show it, and in Zen
// mode its halo too.
#include "space/zen/notchwindow.h"

#include <gtest/gtest.h>

#include <vector>

#include "plat/popup.h"

namespace {

TEST(LayeredNotch, its_first_frame_shows_the_notch_and_in_zen_its_halo) {
    const zen::NotchTime start{};
    std::optional<zen::NotchWindow> notch = zen::open_layered_notch_window(start, 7);
    if (!notch) GTEST_SKIP() << "this system makes no layered popup";
    notch->state.zen = true;
    const std::vector<zen::NotchCapsule> capsules = {{1, true, false}, {2, false, false}};
    const plat::WindowHandle no_main{};
    for (int i = 0; i < 30; ++i)
        zen::update_notch(*notch, capsules, nullptr, no_main, start + std::chrono::milliseconds(16 * i));
    ASSERT_TRUE(notch->layered);
    EXPECT_TRUE(notch->visible);
    EXPECT_TRUE(plat::popup_shown(*notch->layered)) << "the notch's frame was set but its window stays hidden";
    ASSERT_TRUE(notch->halo.window) << "Zen mode made no halo";
    EXPECT_EQ(plat::popup_shown(*notch->halo.window), notch->halo.shown.has_value())
        << "the halo is on screen exactly while it has a frame";

    zen::hide_notch(*notch);
    EXPECT_FALSE(plat::popup_shown(*notch->layered));
    // Shown again after a hide, by the next frame.
    for (int i = 30; i < 40; ++i)
        zen::update_notch(*notch, capsules, nullptr, no_main, start + std::chrono::milliseconds(16 * i));
    EXPECT_TRUE(plat::popup_shown(*notch->layered));
    zen::hide_notch(*notch);
}

}  // namespace
