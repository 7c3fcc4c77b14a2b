#include "render/ttf.h"

#include <gtest/gtest.h>

#include "font_fixture.h"

using fixture::FontRecipe;
using fixture::Glyph;

namespace {

std::optional<render::Face> face_of(const FontRecipe& recipe) { return render::parse_face_owned(fixture::build_font(recipe)); }

// Glyph 0 empty, glyph 1 a 1000-unit square at the origin mapped to 'A'.
FontRecipe square_font() {
    FontRecipe recipe;
    recipe.glyphs = {Glyph{}, Glyph{{fixture::square(0, 0, 1000)}, {}, 600}};
    recipe.map = {{'A', 1}};
    return recipe;
}

}  // namespace

TEST(TtfParse, reads_metrics_and_chooses_the_character_map) {
    auto plain = face_of(square_font());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ascender, 800);
    EXPECT_EQ(plain->descender, -200);
    EXPECT_EQ(plain->units_per_em, 1000);
    EXPECT_EQ(render::glyph_id(*plain, 'A'), 1);
    EXPECT_EQ(render::glyph_id(*plain, 'B'), 0);
    EXPECT_EQ(render::advance_units(*plain, 1), 600);

    FontRecipe typo = square_font();
    typo.typo_metrics = true;
    auto t = face_of(typo);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ascender, 900);
    EXPECT_EQ(t->descender, -300);

    // With format 4 and 12 present, 12 is used, so characters past U+FFFF map.
    FontRecipe both = square_font();
    both.map.push_back({0x1F600, 1});
    both.cmap = fixture::CmapKind::Both;
    auto b = face_of(both);
    ASSERT_TRUE(b);
    EXPECT_EQ(render::glyph_id(*b, 0x1F600), 1);
    both.cmap = fixture::CmapKind::Format4;
    EXPECT_EQ(render::glyph_id(*face_of(both), 0x1F600), 0);

    FontRecipe mac = square_font();
    mac.cmap = fixture::CmapKind::MacOnly;
    EXPECT_FALSE(face_of(mac));

    FontRecipe ttc = square_font();
    ttc.collection = true;
    auto c = face_of(ttc);
    ASSERT_TRUE(c);
    EXPECT_EQ(render::glyph_id(*c, 'A'), 1);
}

TEST(TtfParse, any_truncation_is_refused_or_read_safely) {
    FontRecipe recipe = square_font();
    recipe.glyphs.push_back(Glyph{{{{0, 0, false}, {500, 0, false}, {500, 500, false}}}, {}, 400});
    recipe.map.push_back({'B', 2});
    const std::string whole = fixture::build_font(recipe);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        auto face = render::parse_face_owned(whole.substr(0, n));
        if (!face) continue;
        for (std::uint32_t cp : {'A', 'B', 'Z'}) {
            const auto g = render::render_glyph(*face, cp, 16, 0.2f);
            EXPECT_EQ(g.coverage.size(), g.width * g.height);
        }
    }
    EXPECT_FALSE(render::parse_face_owned("ttc"));
    EXPECT_FALSE(render::parse_face_owned(std::string("ttcf\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF", 16)));
}

TEST(TtfRender, pixel_aligned_square_is_solid_and_a_half_column_reads_127) {
    auto face = face_of(square_font());
    ASSERT_TRUE(face);
    const auto g = render::render_glyph(*face, 'A', 10, 0);
    ASSERT_EQ(g.width, 10u);
    ASSERT_EQ(g.height, 10u);
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.bottom, 0);
    EXPECT_FLOAT_EQ(g.advance, 6.0f);
    for (std::uint8_t c : g.coverage) EXPECT_EQ(c, 255);

    FontRecipe wide;
    wide.glyphs = {Glyph{}, Glyph{{{{0, 0}, {0, 1000}, {1050, 1000}, {1050, 0}}}, {}, 600}};
    wide.map = {{'A', 1}};
    const auto h = render::render_glyph(*face_of(wide), 'A', 10, 0);
    ASSERT_EQ(h.width, 11u);
    for (std::uint64_t row = 0; row < h.height; ++row) {
        EXPECT_EQ(h.coverage[row * 11 + 9], 255);
        EXPECT_EQ(h.coverage[row * 11 + 10], 127);
    }
}

TEST(TtfRender, space_and_missing_glyph_render_empty_with_their_advance) {
    FontRecipe recipe = square_font();
    recipe.glyphs.push_back(Glyph{{}, {}, 250});
    recipe.map.insert(recipe.map.begin(), {' ', 2});
    auto face = face_of(recipe);
    ASSERT_TRUE(face);
    const auto space = render::render_glyph(*face, ' ', 20, 0);
    EXPECT_EQ(space.width, 0u);
    EXPECT_TRUE(space.coverage.empty());
    EXPECT_FLOAT_EQ(space.advance, 5.0f);
    EXPECT_FLOAT_EQ(render::render_glyph(*face, 'Q', 20, 0).advance, 10.0f);  // glyph 0's 500 units
}

TEST(TtfRender, off_curve_only_contour_closes_into_a_round_shape) {
    // Eight off-curve points on a square: the implied midpoints give a circle-like shape.
    FontRecipe recipe;
    const std::vector<fixture::Point> ring = {{0, 500, false},    {0, 1000, false}, {500, 1000, false},
                                               {1000, 1000, false}, {1000, 500, false}, {1000, 0, false},
                                               {500, 0, false},     {0, 0, false}};
    recipe.glyphs = {Glyph{}, Glyph{{ring}, {}, 1000}};
    recipe.map = {{'o', 1}};
    const auto g = render::render_glyph(*face_of(recipe), 'o', 20, 0);
    ASSERT_EQ(g.width, 20u);
    ASSERT_EQ(g.height, 20u);
    EXPECT_EQ(g.coverage[10 * 20 + 10], 255);  // centre
    EXPECT_EQ(g.coverage[0], 0);               // corners outside the curve
    EXPECT_EQ(g.coverage[19 * 20 + 19], 0);
    EXPECT_EQ(g.coverage[10 * 20 + 0], 255);  // the curve touches the middle of each side
}

TEST(TtfRender, skew_leans_around_a_quarter_em_and_offsets_follow_the_outline) {
    FontRecipe recipe;
    recipe.glyphs = {Glyph{}, Glyph{{fixture::square(-200, -300, 1000)}, {}, 600}};
    recipe.map = {{'g', 1}};
    auto face = face_of(recipe);
    const auto upright = render::render_glyph(*face, 'g', 10, 0);
    EXPECT_EQ(upright.left, -2);
    EXPECT_EQ(upright.bottom, -3);
    EXPECT_EQ(upright.width, 10u);

    // x' = x + 0.2 (y - 250): the bottom (y = -300) moves 110 units left, the top (700) 90 right.
    const auto slanted = render::render_glyph(*face, 'g', 10, 0.2f);
    EXPECT_EQ(slanted.left, -4);  // floor(-3.1)
    EXPECT_EQ(slanted.width, 13u);  // ceil(8.9) - (-4)
    EXPECT_EQ(slanted.height, 10u);
}

TEST(TtfRender, composite_places_components_and_bounds_runaway_nesting) {
    FontRecipe recipe = square_font();
    // Glyph 2: glyph 1 shifted by (1000, 0) units, word arguments, xy values.
    std::string comp;
    auto u16 = [](std::string& s, int v) {
        s += char((v >> 8) & 0xFF);
        s += char(v & 0xFF);
    };
    u16(comp, 0x0003);
    u16(comp, 1);
    u16(comp, 1000);
    u16(comp, 0);
    recipe.glyphs.push_back(Glyph{{}, comp, 600});
    // Glyph 3 refers to itself twice: 2^9 leaves without a budget.
    std::string loop;
    for (int i = 0; i < 2; ++i) {
        u16(loop, 0x0003 | (i == 0 ? 0x0020 : 0));
        u16(loop, 3);
        u16(loop, 0);
        u16(loop, 0);
    }
    recipe.glyphs.push_back(Glyph{{}, loop, 600});
    recipe.map = {{'A', 1}, {'B', 2}, {'C', 3}};
    auto face = face_of(recipe);
    ASSERT_TRUE(face);
    const auto shifted = render::render_glyph(*face, 'B', 10, 0);
    EXPECT_EQ(shifted.left, 10);
    EXPECT_EQ(shifted.width, 10u);

    const auto runaway = render::render_glyph(*face, 'C', 10, 0);
    EXPECT_EQ(runaway.width, 0u);
    EXPECT_FLOAT_EQ(runaway.advance, 6.0f);
}
