#include "render/blur.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using render::BlurRegion;
using render::PixelClip;

namespace {

struct Target {
    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
    Target(std::int32_t w, std::int32_t h, std::uint8_t fill = 0) : width(w), height(h), bytes(std::size_t(w) * h * 4, fill) {}
    std::uint8_t* at(int x, int y) { return &bytes[(std::size_t(y) * width + x) * 4]; }
    void blur(const BlurRegion& r, PixelClip clip) { render::blur_backdrop(bytes, width, height, width * 4, clip, r); }
    void blur(const BlurRegion& r) { blur(r, PixelClip{0, 0, width, height}); }
};

}  // namespace

TEST(Blur, downsample_factor_and_box_radius_follow_the_blur_radius) {
    // k = round((sqrt(4 sigma^2 + 1) - 1) / 2) with sigma = radius / factor, at least 1.
    struct Case {
        float radius;
        std::int32_t factor;
        std::size_t box;
    };
    const Case cases[] = {
        {0.1f, 1, 1}, {1, 1, 1}, {11.9f, 1, 11}, {12, 2, 6}, {30, 5, 6}, {200, 16, 12}, {1e9f, 16, render::kMaxBoxRadius},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render::blur_downsample(c.radius), c.factor) << c.radius;
        EXPECT_EQ(render::blur_box_radius(c.radius, c.factor), c.box) << c.radius;
    }
}

TEST(Blur, flat_and_transparent_regions_stay_as_they_are) {
    Target clear(20, 10);
    clear.blur(BlurRegion{2, 2, 15, 6, 30, 4});
    for (std::uint8_t b : clear.bytes) EXPECT_EQ(b, 0);

    Target flat(20, 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* p = flat.at(x, y);
            p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
        }
    flat.blur(BlurRegion{0, 0, 20, 10, 8, 0});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(flat.at(x, y)[2], 30) << x << "," << y;
}

TEST(Blur, a_point_spreads_symmetrically_and_keeps_its_weight) {
    Target t(41, 41);
    t.at(20, 20)[0] = 255;
    t.at(20, 20)[3] = 255;
    t.blur(BlurRegion{0, 0, 41, 41, 3, 0});  // factor 1, box radius 3
    EXPECT_LT(t.at(20, 20)[0], 255);
    EXPECT_GT(t.at(20, 20)[0], 0);
    EXPECT_EQ(t.at(17, 20)[0], t.at(23, 20)[0]);
    EXPECT_EQ(t.at(20, 16)[0], t.at(20, 24)[0]);
    EXPECT_EQ(t.at(20, 20)[1], 0);  // channels blur apart
    int sum = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) sum += t.at(x, y)[0];
    EXPECT_NEAR(sum, 255, 40);  // rounding of each pixel aside, nothing is lost
    EXPECT_EQ(t.at(0, 0)[0], 0);  // three passes of 7 reach 9 cells, not 20
}

TEST(Blur, rows_split_in_any_ranges_give_the_same_pixels) {
    Target whole(70, 90), split(70, 90);
    for (std::size_t i = 0; i < whole.bytes.size(); ++i) whole.bytes[i] = split.bytes[i] = std::uint8_t(i * 7919 % 251);
    const BlurRegion region{3, 5, 60, 81, 14, 9};
    whole.blur(region);
    // Uneven ranges, the last first, as threads may finish them in any order.
    auto uneven = [](std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
        for (std::size_t end = count; end > 0;) {
            const std::size_t first = end > 7 ? end - 7 : 0;
            work(first, end);
            end = first;
        }
    };
    render::blur_backdrop(split.bytes, 70, 90, 70 * 4, PixelClip{0, 0, 70, 90}, region, uneven);
    EXPECT_EQ(split.bytes, whole.bytes);
}

TEST(Blur, only_pixels_inside_clip_and_target_are_read_or_written) {
    Target t(10, 10, 200);
    // Everything outside the clip is 0; the clip is 200.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (x < 3 || y < 3) std::fill_n(t.at(x, y), 4, 0);
    t.blur(BlurRegion{-5, -5, 30, 30, 20, 0}, PixelClip{3, 3, 100, 100});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(t.at(x, y)[1], (x < 3 || y < 3) ? 0 : 200) << x << "," << y;

    // A one-pixel-high region still blurs along its row.
    Target line(9, 3);
    line.at(4, 1)[0] = 90;
    line.blur(BlurRegion{0, 1, 9, 1, 2, 0});
    EXPECT_GT(line.at(3, 1)[0], 0);
    EXPECT_EQ(line.at(3, 0)[0], 0);
}

TEST(Blur, rounded_corners_leave_the_outside_and_shrink_to_half_the_side) {
    auto checker = [] {
        Target t(20, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) t.at(x, y)[0] = ((x + y) % 2) ? 255 : 0;
        return t;
    };
    Target half = checker(), huge = checker();
    half.blur(BlurRegion{0, 0, 20, 20, 4, 10});
    huge.blur(BlurRegion{0, 0, 20, 20, 4, 500});
    EXPECT_EQ(half.bytes, huge.bytes);
    EXPECT_EQ(half.at(0, 0)[0], 0);    // far outside the arc: untouched
    EXPECT_EQ(half.at(1, 0)[0], 255);
    EXPECT_NEAR(half.at(10, 10)[0], 128, 8);  // the inside is blurred to grey
}
