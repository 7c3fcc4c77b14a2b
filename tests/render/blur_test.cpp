#include "render/blur.h"
#include "render/band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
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

TEST(Blur, box_pass_takes_each_channel_through_the_same_running_sum) {
    // The pass adds a cell's four channels side by side; each channel must
    // come out as one running sum of its own gives it, bit for bit, in both
    // directions, at radii that reach past the ends.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> value(0, 255);
    for (std::size_t k : {1u, 2u, 7u, 40u}) {
        const std::size_t gw = 23, gh = 11;
        std::vector<render::BlurCell> source(gw * gh), destination(gw * gh);
        for (auto& cell : source)
            for (float& c : cell.c) c = value(rng);
        for (bool horizontal : {true, false}) {
            render::box_blur_pass(source, destination, gw, gh, k, horizontal);
            const std::size_t lines = horizontal ? gh : gw, n = horizontal ? gw : gh;
            const float inv = 1.0f / float(2 * k + 1);
            for (std::size_t line = 0; line < lines; ++line)
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](std::int64_t i) -> const render::BlurCell& {
                        const auto p = std::size_t(std::clamp<std::int64_t>(i, 0, std::int64_t(n) - 1));
                        return source[horizontal ? line * gw + p : p * gw + line];
                    };
                    float sum = 0;
                    for (std::int64_t i = -std::int64_t(k); i <= std::int64_t(k); ++i) sum += at(i).c[c];
                    for (std::size_t i = 0; i < n; ++i) {
                        const float expected = sum * inv;
                        const std::size_t p = horizontal ? line * gw + i : i * gw + line;
                        EXPECT_EQ(std::memcmp(&destination[p].c[c], &expected, sizeof expected), 0)
                            << k << " " << horizontal << " " << line << " " << i;
                        sum += at(std::int64_t(i + k + 1)).c[c] - at(std::int64_t(i) - std::int64_t(k)).c[c];
                    }
                }
        }
    }
}

TEST(Blur, downsampled_cells_average_their_pixels_channel_by_channel) {
    // A blur's cells are the averages of the pixels they cover, each channel
    // added pixel by pixel in rows: a flat target stays flat and a target of
    // two halves keeps its halves apart where the blur cannot reach across.
    Target t(64, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = t.at(x, y);
            p[0] = x < 32 ? 10 : 250, p[1] = 77, p[2] = std::uint8_t(x < 32 ? 200 : 0), p[3] = 255;
        }
    t.blur({0, 0, 64, 8, 6, 0});
    EXPECT_EQ(t.at(0, 0)[0], 10);
    EXPECT_EQ(t.at(0, 0)[2], 200);
    EXPECT_EQ(t.at(63, 7)[0], 250);
    EXPECT_EQ(t.at(63, 7)[2], 0);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(t.at(x, 3)[1], 77) << x;
    EXPECT_LT(t.at(31, 3)[0], t.at(32, 3)[0]);
}

TEST(Blur, four_pixel_upsampling_gives_the_bytes_of_one_pixel_at_a_time) {
    // Rows blurred four pixels at a time where the processor allows must
    // match the one-pixel path byte for byte: widths that are and are not
    // multiples of four, fractional edges, rounded and square corners, a
    // clip through the region, downsampling factors 1 to 16.
    struct Case {
        BlurRegion region;
        PixelClip clip;
    };
    const Case cases[] = {
        {{0, 0, 96, 64, 24, 14}, {0, 0, 96, 64}},
        {{3.5f, 2.25f, 61, 47, 9, 0}, {0, 0, 96, 64}},
        {{1, 1, 93, 61, 5, 30}, {10, 4, 37, 50}},
        {{0, 0, 96, 64, 100, 6}, {0, 0, 96, 64}},
        {{7, 9, 3, 5, 40, 1}, {0, 0, 96, 64}},
    };
    for (const Case& c : cases) {
        Target wide(96, 64), narrow(96, 64);
        for (std::size_t i = 0; i < wide.bytes.size(); ++i) wide.bytes[i] = narrow.bytes[i] = std::uint8_t(i * 7919 % 251);
        const Target before = wide;
        const bool was = render::allow_wide_paths(true);
        wide.blur(c.region, c.clip);
        render::allow_wide_paths(false);
        narrow.blur(c.region, c.clip);
        render::allow_wide_paths(was);
        EXPECT_NE(narrow.bytes, before.bytes) << c.region.x << " " << c.region.width;
        EXPECT_EQ(wide.bytes, narrow.bytes) << c.region.x << " " << c.region.width;
    }
}
