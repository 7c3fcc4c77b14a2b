// DirectWrite text on this system. Where the engine cannot start the calls
// say so (and the callers fall back to their own glyphs); where it runs, a
// line shapes into glyphs with advances, joined and right-to-left scripts
// included, and renders ink centred in its box. A system without the
// formats' family (wine has no Consolas) shapes with a fixed-pitch family
// it has.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plat/textshape.h"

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
    ASSERT_TRUE(shaped) << "DirectWrite is here but its text layout does not draw";
    ASSERT_EQ(shaped->glyphs.size(), 3u);
    EXPECT_EQ(shaped->glyphs[2].cluster, 2u);
    for (const plat::ShapedGlyph& g : shaped->glyphs) EXPECT_GT(g.advance, 0);
    EXPECT_FALSE(shaped->fonts.empty());
}

TEST(TextShape, a_line_renders_centred) {
    if (!engine_here()) GTEST_SKIP() << kNoEngine;
    auto box = plat::render_text("abc", {20, false, false, 0xFF0000}, 100, 30);
    ASSERT_TRUE(box) << "DirectWrite is here but draws no text";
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

// A right-to-left word is listed as it is drawn, its last letter leftmost:
// the clusters run from the end of the text to its start, each a byte
// offset of a letter's first byte. Joined letters take other glyphs than
// the same letters alone.
TEST(TextShape, an_arabic_word_shapes_right_to_left_with_joined_letters) {
    if (!engine_here()) GTEST_SKIP() << kNoEngine;
    const std::string word = "\xd8\xa8\xd8\xa8\xd8\xa8";  // three BEH, two bytes each
    auto shaped = plat::shape_text(word, kStyle);
    ASSERT_TRUE(shaped) << "no shaping for an Arabic word";
    ASSERT_EQ(shaped->glyphs.size(), 3u);
    EXPECT_EQ(shaped->glyphs[0].cluster, 4u);
    EXPECT_EQ(shaped->glyphs[1].cluster, 2u);
    EXPECT_EQ(shaped->glyphs[2].cluster, 0u);
    auto alone = plat::shape_text("\xd8\xa8", kStyle);
    ASSERT_TRUE(alone);
    ASSERT_EQ(alone->glyphs.size(), 1u);
    EXPECT_NE(shaped->glyphs[1].glyph, alone->glyphs[0].glyph) << "the middle letter kept its form alone";
    EXPECT_NE(shaped->glyphs[0].glyph, shaped->glyphs[2].glyph) << "the first and last letters have one form";
}

// Left-to-right text and a right-to-left word on one line: the runs come in
// the order they are drawn, the Latin first; the line's width is its
// glyphs' advances.
TEST(TextShape, a_mixed_line_lists_its_runs_left_to_right) {
    if (!engine_here()) GTEST_SKIP() << kNoEngine;
    const std::string line = "ab \xd7\xa9\xd7\x9c";  // "ab " and a two-letter Hebrew word
    auto shaped = plat::shape_text(line, kStyle);
    ASSERT_TRUE(shaped);
    std::vector<std::uint32_t> clusters;
    float width = 0;
    for (const plat::ShapedGlyph& g : shaped->glyphs) {
        clusters.push_back(g.cluster);
        width += g.advance;
    }
    EXPECT_EQ(clusters, (std::vector<std::uint32_t>{0, 1, 2, 5, 3}));
    EXPECT_FLOAT_EQ(shaped->advance, width);
}

}  // namespace
