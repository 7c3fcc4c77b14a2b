#include "space/zen/halo.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t alpha(const zen::HaloImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * image.width + x] >> 24;
}

}  // namespace

TEST(Halo, a_faint_line_hugs_the_notch_and_never_covers_it) {
    const zen::HaloShape shape{200, 40, 16, 8, 1, false};
    const zen::HaloImage image = zen::halo_image(shape);
    ASSERT_EQ(image.width, 200 + 2 * 10);
    ASSERT_EQ(image.height, 42);
    const int c = 10;  // the capsule's left edge in the image
    EXPECT_EQ(alpha(image, c + 100, 20), 0u);      // inside the capsule
    EXPECT_EQ(alpha(image, c + 100, 40), 41u);     // just below its bottom: 16 % white
    EXPECT_EQ(alpha(image, c + 100, 41), 0u);      // a line one pixel wide at 100 %
    EXPECT_GT(alpha(image, c - 1, 20), 0u);        // beside its side, below the shoulder
    EXPECT_EQ(alpha(image, c - 2, 0), 0u);         // inside the left shoulder
    EXPECT_GT(alpha(image, c - 8, 0), 0u);         // where the shoulder meets the screen edge
    for (std::uint32_t p : image.pixels) {
        const std::uint32_t a = p >> 24;
        EXPECT_EQ(p, a * 0x01010101u);  // white, premultiplied
        EXPECT_LE(a, 41u);
    }
    // Two pixels wide at 150 %.
    const zen::HaloImage wide = zen::halo_image({300, 60, 24, 12, 2, false});
    EXPECT_EQ(alpha(wide, 15 + 150, 61), 41u);
    EXPECT_EQ(alpha(wide, 15 + 150, 62), 0u);
}

TEST(Halo, the_bottom_edge_image_is_the_top_one_flipped) {
    const zen::HaloImage top = zen::halo_image({120, 40, 16, 8, 1, false});
    const zen::HaloImage bottom = zen::halo_image({120, 40, 16, 8, 1, true});
    ASSERT_EQ(top.pixels.size(), bottom.pixels.size());
    for (int y = 0; y < top.height; ++y)
        for (int x = 0; x < top.width; ++x) ASSERT_EQ(alpha(top, x, y), alpha(bottom, x, top.height - 1 - y));
}

TEST(Halo, the_fade_takes_steps_and_snaps_at_the_end) {
    float opacity = 0;
    int steps = 0;
    while (opacity != 1 && steps < 100) {
        opacity = zen::fade_halo(opacity, 1);
        ++steps;
    }
    EXPECT_EQ(opacity, 1);
    EXPECT_GT(steps, 10);
    EXPECT_LT(steps, 40);
    EXPECT_NEAR(zen::fade_halo(0, 1), 0.16904962f, 1e-6);
    EXPECT_EQ(zen::fade_halo(0.995f, 1), 1);
}
