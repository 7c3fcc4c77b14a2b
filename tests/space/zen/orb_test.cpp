/*
 * Checks the orb's pictures pixel by pixel: the white orb, the lit one, the fade between them and
 * the ring around the sphere. Pictures are square, row by row, with alpha in the top byte and
 * colours premultiplied. The renderers get the time as an argument, so the same arguments can be
 * rendered twice and compared exactly.
 */
#include "space/zen/orb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Row-major lookup without a bounds check: at size 56, (28, 1) is index 1 * 56 + 28 = 84.
std::uint32_t at(const std::vector<std::uint32_t>& image, int size, int x, int y) {
    return image[static_cast<std::size_t>(y) * size + x];
}

// No colour may exceed alpha: 0x80402010 passes (64, 32 and 16 against 128), 0x40800000 fails (128
// against 64).
bool premultiplied(std::uint32_t pixel) {
    const std::uint32_t a = pixel >> 24;
    return ((pixel >> 16) & 0xFF) <= a && ((pixel >> 8) & 0xFF) <= a && (pixel & 0xFF) <= a;
}

}  // namespace

TEST(Orb, the_white_orb_is_a_disc_of_white_with_a_rim) {
    EXPECT_TRUE(zen::render_orb(0, 1).empty());
    const int n = 56;
    const auto image = zen::render_orb(n, 2.5);
    ASSERT_EQ(image.size(), 56u * 56u);
    EXPECT_EQ(at(image, n, 0, 0), 0u);  // outside the disc
    EXPECT_EQ(at(image, n, n - 1, 0), 0u);
    for (std::uint32_t pixel : image) {
        const std::uint32_t a = pixel >> 24;
        EXPECT_EQ(pixel, a << 24 | a << 16 | a << 8 | a);  // white, premultiplied
    }
    EXPECT_GT(at(image, n, n / 2, 1) >> 24, 200u);  // the rim at the top
    // The bands drift with time.
    EXPECT_NE(zen::render_orb(n, 0), zen::render_orb(n, 1));
}

TEST(Orb, the_lit_orb_fades_in_from_the_white_one) {
    const int n = 48;
    EXPECT_EQ(zen::render_busy_orb(n, 3, false, 0), zen::render_orb(n, 3));
    const auto white = zen::render_orb(n, 3);
    const auto lit = zen::render_busy_orb(n, 3, true, 5);
    // 0.35 is the middle of the fade, so a channel is the truncated mean of both pictures: 201 lit
    // and 100 white give 150.
    const auto half = zen::render_busy_orb(n, 3, true, 0.35);
    for (std::size_t p = 0; p < lit.size(); ++p) {
        EXPECT_TRUE(premultiplied(lit[p])) << p;
        for (int shift : {0, 8, 16, 24}) {
            const std::uint32_t expected =
                static_cast<std::uint32_t>(((lit[p] >> shift) & 0xFF) * 0.5 + ((white[p] >> shift) & 0xFF) * 0.5);
            ASSERT_EQ((half[p] >> shift) & 0xFF, expected) << p;
        }
    }
    // Coloured: the centre of the lit sphere is not grey.
    const std::uint32_t centre = at(lit, n, n / 2, n / 2);
    EXPECT_NE((centre >> 16) & 0xFF, centre & 0xFF);
}

TEST(Orb, the_rings_back_half_shows_outside_the_sphere) {
    // At t = 0 ring 0 is turned by 0.55 rad. Walk the back half (y' < 0) of
    // its ellipse: outside the sphere's disc it is drawn, over an empty
    // background.
    const int n = 96;
    const auto lit = zen::render_busy_orb(n, 0, true, 5);
    // At n = 96 the ellipse reaches 46.56 pixels from the centre and the sphere 38, so the ring's
    // ends stick out.
    const double major = 0.97 * n / 2, minor = 0.36 * major, theta = 0.55, radius = std::floor(4.0 * n / 5) / 2;
    int shown_outside = 0;
    for (double s = 0; s < 2 * 3.14159; s += 0.01) {
        const double xr = major * std::cos(s), yr = minor * std::sin(s);
        if (yr >= -1) continue;
        const double x = std::cos(theta) * xr - std::sin(theta) * yr, y = std::sin(theta) * xr + std::cos(theta) * yr;
        const int i = static_cast<int>(std::floor(x + n / 2.0)), j = static_cast<int>(std::floor(y + n / 2.0));
        const double r = std::hypot(x, y);
        const std::uint32_t pixel = at(lit, n, i, j);
        // Three pixels of distance keep the sphere's own edge from passing for the ring.
        if (r > radius + 3) {
            EXPECT_GT(pixel >> 24, 0u) << i << "," << j;
            ++shown_outside;
        }
    }
    // Without this the test would pass even if the walk never left the sphere.
    EXPECT_GT(shown_outside, 10);
}
