// Shaping and rendering with the system's fonts (the setup script installs
// fonts with Arabic, Devanagari, CJK and colour emoji).

#include <gtest/gtest.h>

#include <algorithm>

#include "plat/textshape.h"

namespace {

plat::ShapedText shaped(std::string_view text, float size = 20) {
    auto s = plat::shape_text(text, {size, false, false, 0xFFFFFF});
    EXPECT_TRUE(s.has_value());
    return s ? *s : plat::ShapedText{};
}

TEST(TextShape, joining_letters_take_their_joined_forms) {
    // Beh alone and beh before beh: the first of the pair is an initial form.
    const plat::ShapedText alone = shaped("\u0628");
    const plat::ShapedText pair = shaped("\u0628\u0628");
    ASSERT_EQ(alone.glyphs.size(), 1u);
    ASSERT_EQ(pair.glyphs.size(), 2u);
    EXPECT_NE(pair.glyphs[0].glyph, alone.glyphs[0].glyph);
    EXPECT_NE(pair.glyphs[1].glyph, alone.glyphs[0].glyph);
    // Right to left: drawn left to right, the last letter comes first.
    EXPECT_EQ(pair.glyphs[0].cluster, 2u);
    EXPECT_EQ(pair.glyphs[1].cluster, 0u);
    EXPECT_GT(pair.advance, 0);
}

TEST(TextShape, devanagari_conjuncts_and_vowel_signs_combine) {
    // KA, VIRAMA, SSA, sign I: four characters, fewer glyphs, one cluster.
    const plat::ShapedText s = shaped("\u0915\u094D\u0937\u093F");
    ASSERT_FALSE(s.glyphs.empty());
    EXPECT_LT(s.glyphs.size(), 4u);
    for (const plat::ShapedGlyph& g : s.glyphs) EXPECT_EQ(g.cluster, 0u);
    EXPECT_GT(s.advance, 0);
}

TEST(TextShape, cjk_characters_are_full_width) {
    const plat::ShapedText s = shaped("\u6F22\u5B57", 20);
    ASSERT_EQ(s.glyphs.size(), 2u);
    for (const plat::ShapedGlyph& g : s.glyphs) EXPECT_NEAR(g.advance, 20.0f, 1.0f);
    EXPECT_EQ(s.glyphs[1].cluster, 3u);
}

TEST(TextShape, emoji_sequences_are_one_colour_glyph) {
    struct Case {
        const char* text;
        const char* what;
    } cases[] = {
        {"\U0001F44D", "thumbs up"},
        {"\U0001F44D\U0001F3FD", "with a skin tone"},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "a family joined by ZWJ"},
        // a symbol that the monospace font has too, asked for in its emoji form
        {"\u2764\uFE0F", "a heart with VS16"},
    };
    for (const Case& c : cases) {
        const plat::ShapedText s = shaped(c.text, 24);
        ASSERT_EQ(s.glyphs.size(), 1u) << c.what;
        EXPECT_GT(s.glyphs[0].advance, 12.0f) << c.what;
        ASSERT_EQ(s.fonts.size(), 1u) << c.what;
        EXPECT_NE(s.fonts[0].find("Emoji"), std::string::npos) << c.what << ": " << s.fonts[0];
    }
}

TEST(TextShape, rendering_centres_ink_in_the_box) {
    auto box = plat::render_text("\u0645\u0631\u062D\u0628\u0627", {20, false, false, 0xFF8000}, 120, 30);
    ASSERT_TRUE(box.has_value());
    ASSERT_EQ(box->pixels.size(), 120u * 30u);
    std::int32_t lo = 120, hi = -1;
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 120; ++x) {
            const std::uint32_t p = box->pixels[std::size_t(y) * 120 + std::size_t(x)];
            if (p >> 24 == 0) continue;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            // Premultiplied orange: red never below green, no blue.
            EXPECT_GE(p >> 16 & 0xFF, p >> 8 & 0xFF);
            EXPECT_EQ(p & 0xFF, 0u);
        }
    ASSERT_GE(hi, lo);
    EXPECT_NEAR((lo + hi) / 2.0, 60.0, 4.0);
}

TEST(TextShape, emoji_render_in_colour) {
    auto box = plat::render_text("\U0001F600", {24, false, false, 0xFFFFFF}, 32, 32);
    ASSERT_TRUE(box.has_value());
    std::size_t coloured = 0;
    for (std::uint32_t p : box->pixels)
        if (p >> 24 != 0 && (p >> 16 & 0xFF) != (p & 0xFF)) ++coloured;
    EXPECT_GT(coloured, 50u);
}

TEST(TextShape, boxes_out_of_range_fail) {
    const plat::TextStyle style{16, false, false, 0xFFFFFF};
    for (auto [w, h] : {std::pair{5000, 20}, {100, 0}, {0, 10}, {100, 2000}}) {
        auto box = plat::render_text("\u0628", style, w, h);
        ASSERT_FALSE(box.has_value()) << w << " x " << h;
        EXPECT_EQ(box.error(), plat::TextFailure::Failed);
    }
    EXPECT_TRUE(plat::render_text("\u0628", style, 4096, 1024).has_value());
}

}  // namespace
