// DirectWrite text on this system. Where the engine cannot start the calls
// say so (and the callers fall back to their own glyphs); where it runs, a
// line shapes into glyphs with advances and renders ink centred in its box.

#include <gtest/gtest.h>

#include <algorithm>

#include "plat/textshape.h"
#include "tests/plat/win32/wine.h"

namespace {

const plat::TextStyle kStyle{20, false, false, 0xFFFFFF};

bool engine_here() {
    auto probe = plat::render_text("a", kStyle, 16, 16);
    return probe || probe.error() != plat::TextFailure::Unavailable;
}

constexpr const char* kNoEngine = "DirectWrite cannot start here: callers use their own glyphs";

TEST(TextShape, boxes_out_of_range_fail_before_anything_draws) {
    for (auto [w, h] : {std::pair{5000, 20}, {100, 0}, {0, 10}, {100, 2000}}) {
        auto box = plat::render_text("abc", kStyle, w, h);
        ASSERT_FALSE(box.has_value()) << w << " x " << h;
        EXPECT_EQ(box.error(), plat::TextFailure::Failed);
    }
}

TEST(TextShape, a_line_shapes_into_glyphs) {
    if (!engine_here()) GTEST_SKIP() << kNoEngine;
    auto shaped = plat::shape_text("abc", kStyle);
    if (!shaped) {
        ASSERT_TRUE(running_under_wine()) << "DirectWrite is here but its text layout does not draw";
        GTEST_SKIP() << "wine's DirectWrite text layout refuses to draw to a renderer of ours (E_FAIL)";
    }
    ASSERT_EQ(shaped->glyphs.size(), 3u);
    EXPECT_EQ(shaped->glyphs[2].cluster, 2u);
    for (const plat::ShapedGlyph& g : shaped->glyphs) EXPECT_GT(g.advance, 0);
    EXPECT_FALSE(shaped->fonts.empty());
}

TEST(TextShape, a_line_renders_centred) {
    if (!engine_here()) GTEST_SKIP() << kNoEngine;
    auto box = plat::render_text("abc", {20, false, false, 0xFF0000}, 100, 30);
    if (!box) {
        ASSERT_TRUE(running_under_wine()) << "DirectWrite is here but draws no text";
        GTEST_SKIP() << "wine's DirectWrite draws no ink for this text (wine without its own fonts)";
    }
    ASSERT_EQ(box->pixels.size(), 100u * 30u);
    std::int32_t lo = 100, hi = -1;
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 100; ++x) {
            const std::uint32_t p = box->pixels[std::size_t(y) * 100 + std::size_t(x)];
            if (p >> 24 == 0) continue;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            EXPECT_EQ(p & 0xFFFF, 0u);  // premultiplied red: no green or blue
        }
    ASSERT_GE(hi, lo);
    EXPECT_NEAR((lo + hi) / 2.0, 50.0, 5.0);
}

}  // namespace
