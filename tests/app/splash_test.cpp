#include "app/splash.h"

#include <gtest/gtest.h>

namespace {

TEST(Splash, BackgroundTitleBarAndTheMarkInTheMiddle) {
    const app::SplashColours colours{0x111111, 0x222222, 0x333333, 0x444444};
    std::vector<std::uint32_t> pixels;
    const int w = 300, h = 200;
    app::paint_splash(pixels, w, h, 1.0f, colours);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h));
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * w + x)]; };
    EXPECT_EQ(at(5, 5), 0x222222u);            // title bar, 36 px high at scale 1
    EXPECT_EQ(at(5, 36), 0x111111u);           // background just below it
    EXPECT_EQ(at(w / 2 - 30, h / 2 + 30), 0x333333u);  // the mark's square
    EXPECT_EQ(at(w / 2, h / 2 + 10), 0x444444u);       // the letter's stem
    EXPECT_EQ(at(w - 1, h - 1), 0x111111u);
}

TEST(Splash, ScalesAndCopesWithTinyAndEmptyFrames) {
    const app::SplashColours colours{1, 2, 3, 4};
    std::vector<std::uint32_t> pixels;
    app::paint_splash(pixels, 400, 300, 2.0f, colours);
    EXPECT_EQ(pixels[static_cast<std::size_t>(71 * 400)], 2u);  // the title bar is 72 px at scale 2
    EXPECT_EQ(pixels[static_cast<std::size_t>(72 * 400)], 1u);
    app::paint_splash(pixels, 10, 5, 1.0f, colours);  // smaller than the mark: clipped, not overrun
    EXPECT_EQ(pixels.size(), 50u);
    app::paint_splash(pixels, 0, 100, 1.0f, colours);
    EXPECT_TRUE(pixels.empty());
}

}  // namespace
