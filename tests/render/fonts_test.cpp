#include "render/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "font_fixture.h"
#include "render/builtin.h"

using fixture::FontRecipe;
using fixture::Glyph;

namespace {

// A font mapping each code point to a square of `side` units (1000 per em):
// the size of a rendered glyph tells which font drew it.
std::span<const std::uint8_t> square_font(std::vector<std::uint32_t> code_points, int side) {
    static std::vector<std::string> keep;  // faces borrow these bytes
    FontRecipe recipe;
    recipe.glyphs = {Glyph{{fixture::square(0, 0, 500)}, {}, 500}, Glyph{{fixture::square(0, 0, side)}, {}, 1000}};
    std::sort(code_points.begin(), code_points.end());  // groups are searched in order
    for (std::uint32_t cp : code_points) recipe.map.push_back({cp, 1});
    recipe.cmap = fixture::CmapKind::Format12;
    keep.push_back(fixture::build_font(recipe));
    const std::string& bytes = keep.back();
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

render::SizedFont font_with(std::span<const std::uint8_t> regular, std::vector<render::FontSource> fallbacks) {
    render::SizedFont f = render::build_sized_font(*render::parse_face_static(regular), 10);
    f.fallbacks = std::make_shared<render::FallbackChain>(std::move(fallbacks));
    return f;
}

constexpr std::uint32_t kEmoji = 0x1F600;  // display width 2
constexpr std::uint32_t kStar = 0x2605;    // display width 1

}  // namespace

TEST(Fonts, mono_font_metrics_and_styled_faces) {
    render::SizedFont mono = render::load_mono_font(14);
    // 600 of 1000 units for every cell of the monospace font.
    EXPECT_EQ(mono.cell_width, 8);
    EXPECT_GT(mono.line_height, mono.ascent);
    EXPECT_TRUE(mono.bold && mono.italic && mono.bold_italic);

    const auto& regular = render::cached_glyph(mono, 'a', false, false);
    const std::uint32_t regular_id = regular.bitmap_id;
    const auto& bold = render::cached_glyph(mono, 'a', true, false);
    EXPECT_NE(bold.bitmap_id, regular_id);
    EXPECT_FALSE(bold.synthetic_bold);  // drawn from the bold face
    EXPECT_EQ(mono.glyphs.size(), 2u);
    // A second ask is a cache hit with the same bitmap.
    EXPECT_EQ(render::cached_glyph(mono, 'a', false, false).bitmap_id, regular_id);

    const auto& italic = render::cached_glyph(mono, 'l', false, true);
    const auto upright_italic_face = render::render_glyph(*mono.italic, 'l', 14, 0);
    EXPECT_EQ(italic.coverage, upright_italic_face.coverage);
}

TEST(Fonts, a_font_without_styled_faces_slants_and_flags_bold) {
    render::SizedFont ui = render::build_sized_font(*render::parse_face_static(render::builtin::jetbrainsmono_regular_ttf()), 14);
    const auto& bold = render::cached_glyph(ui, 'H', true, false);
    EXPECT_TRUE(bold.synthetic_bold);
    EXPECT_EQ(bold.coverage, render::render_glyph(ui.regular, 'H', 14, 0).coverage);
    const auto& italic = render::cached_glyph(ui, 'H', false, true);
    EXPECT_FALSE(italic.synthetic_bold);
    EXPECT_EQ(italic.coverage, render::render_glyph(ui.regular, 'H', 14, 0.2f).coverage);
}

TEST(Fonts, fallback_order_depends_on_display_width) {
    const auto regular = square_font({'A'}, 1000);
    const auto symbols = square_font({kEmoji, kStar}, 300);  // index 0
    const auto emoji = square_font({kEmoji, kStar}, 700);    // index 4
    render::SizedFont f = font_with(regular, {symbols, std::string(), std::string(), std::string(), emoji,
                                              std::string()});
    EXPECT_EQ(render::cached_glyph(f, kEmoji, false, false).width, 7u);  // wide: the emoji font first
    EXPECT_FALSE(f.fallbacks->loaded(0));
    EXPECT_EQ(render::cached_glyph(f, kStar, false, false).width, 3u);  // narrow: index order
    EXPECT_FALSE(f.fallbacks->loaded(1));

    // A character no face has: the regular face's missing-glyph shape, cached like the rest.
    const auto& missing = render::cached_glyph(f, 0x4E00, false, false);
    EXPECT_EQ(missing.width, 5u);
    EXPECT_TRUE(f.fallbacks->loaded(5));
    EXPECT_EQ(f.glyphs.size(), 3u);
}

TEST(Fonts, cjk_comes_from_the_first_system_font_that_has_it) {
    const auto regular = square_font({'A'}, 1000);
    const auto korean = square_font({0xAC00}, 400);
    const auto japanese = square_font({0x3042, 0xAC00}, 600);
    render::SizedFont f = font_with(regular, {std::string(), "/nonexistent/chinese.ttc", korean, japanese,
                                              std::string(), std::string()});
    EXPECT_EQ(render::cached_glyph(f, 0xAC00, false, false).width, 4u);
    EXPECT_EQ(render::cached_glyph(f, 0x3042, false, false).width, 6u);
    EXPECT_TRUE(f.fallbacks->loaded(1));  // tried once, failed, never read again
}

TEST(Fonts, fallback_faces_are_shared_between_sized_fonts) {
    render::SizedFont a = render::load_mono_font(12);
    render::SizedFont b = render::load_mono_font(20);
    EXPECT_EQ(a.fallbacks.get(), b.fallbacks.get());
    // The built-in emoji font fills in for the mono font's missing emoji.
    const auto& smile = render::cached_glyph(a, kEmoji, false, false);
    EXPECT_GT(smile.width, 0u);
    EXPECT_TRUE(a.fallbacks->loaded(render::FallbackChain::kEmojiIndex));
}

TEST(Fonts, measure_text_sums_regular_advances) {
    render::SizedFont mono = render::load_mono_font(10);  // 6 px a cell
    EXPECT_EQ(render::measure_text(mono, ""), 0);
    EXPECT_EQ(render::measure_text(mono, "abc d"), 30);
    EXPECT_EQ(render::round_to_i32(NAN), 0);
    EXPECT_EQ(render::round_to_i32(2.5f), 3);
    EXPECT_EQ(render::round_to_i32(-2.5f), -3);
    EXPECT_EQ(render::round_to_i32(1e20f), INT32_MAX);
}

TEST(Fonts, font_set_builds_the_floating_window_fonts) {
    render::FontSet set = render::load_font_set(render::load_mono_font(14), 1.5f);
    EXPECT_FLOAT_EQ(set.medium_12.size, 18);
    EXPECT_FLOAT_EQ(set.regular_13.size, 19.5f);
    EXPECT_FLOAT_EQ(set.icons_14.size, 21);
    // The close icon of the floating windows is in the icon subset.
    EXPECT_NE(render::glyph_id(set.icons_14.regular, 0xE1B2), 0);
    EXPECT_GT(render::cached_glyph(set.icons_14, 0xE1B2, false, false).width, 0u);
}
