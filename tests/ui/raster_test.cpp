// The glyph rasteriser's coverage.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "font_fixture.h"
#include "ui/fonts_builtin.h"
#include "ui/truetype.h"

namespace {

using namespace fontfix;

quorl::FontInfo font_of(std::vector<Bytes> glyphs) {
    TtfSpec spec;
    spec.glyphs = std::move(glyphs);
    spec.advances.assign(spec.glyphs.size(), 500);
    return *quorl::parse_font(ttf(spec));
}

Contour square(int x0, int y0, int x1, int y1, bool clockwise = true) {
    if (clockwise) return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct Bitmap {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * w + x)]; }
};

// Renders a glyph into a bitmap sized from its box, as the glyph cache does.
Bitmap render(const quorl::FontInfo& font, std::uint32_t glyph, float scale, float shift_x = 0) {
    const auto box = quorl::glyph_box(font, glyph);
    Bitmap b;
    if (!box) return b;
    const int ix0 = static_cast<int>(std::floor(box->x0 * scale + shift_x));
    const int iy0 = static_cast<int>(std::floor(-box->y1 * scale));
    b.w = static_cast<int>(std::ceil(box->x1 * scale + shift_x)) - ix0;
    b.h = static_cast<int>(std::ceil(-box->y0 * scale)) - iy0;
    b.pixels.assign(static_cast<std::size_t>(b.w * b.h), 0xAA);
    quorl::rasterize_glyph(font, b.pixels, 0, b.w, b.h, b.w, scale, scale, shift_x, 0, glyph);
    return b;
}

TEST(Rasterize, a_square_covers_its_pixels_exactly) {
    const quorl::FontInfo font = font_of({Bytes{}, simple_glyph({square(0, 0, 10, 10)})});
    const Bitmap b = render(font, 1, 1.0f);
    ASSERT_EQ(b.w, 10);
    ASSERT_EQ(b.h, 10);
    for (const std::uint8_t p : b.pixels) EXPECT_EQ(p, 255);
}

TEST(Rasterize, half_pixel_shift_halves_the_edge_columns) {
    const quorl::FontInfo font = font_of({Bytes{}, simple_glyph({square(0, 0, 10, 10)})});
    const Bitmap b = render(font, 1, 1.0f, 0.5f);
    ASSERT_EQ(b.w, 11);
    for (int y = 0; y < b.h; ++y) {
        EXPECT_EQ(b.at(0, y), 128);
        EXPECT_EQ(b.at(10, y), 128);
        for (int x = 1; x < 10; ++x) EXPECT_EQ(b.at(x, y), 255);
    }
}

TEST(Rasterize, holes_cancel_and_overlaps_saturate) {
    // An outer square with a hole drawn the other way round, and two
    // same-direction squares overlapping in the middle.
    const quorl::FontInfo font = font_of({
        Bytes{},
        simple_glyph({square(0, 0, 10, 10), square(3, 3, 7, 7, false)}),
        simple_glyph({square(0, 0, 6, 6), square(2, 2, 8, 8)}),
    });
    const Bitmap hole = render(font, 1, 1.0f);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside_hole = x >= 3 && x < 7 && y >= 3 && y < 7;
            EXPECT_EQ(hole.at(x, y), inside_hole ? 0 : 255) << x << "," << y;
        }
    }
    const Bitmap overlap = render(font, 2, 1.0f);
    ASSERT_EQ(overlap.w, 8);
    EXPECT_EQ(overlap.at(3, 4), 255);  // covered twice, still 255
    EXPECT_EQ(overlap.at(7, 0), 255);
    EXPECT_EQ(overlap.at(0, 0), 0);    // in neither square
    EXPECT_EQ(overlap.at(7, 7), 0);
}

TEST(Rasterize, edges_beyond_the_bitmap_still_give_exact_coverage) {
    // The triangle under the diagonal of a 10 x 10 square, drawn into a
    // bitmap one column narrower than its box: the slanted edge leaves the
    // bitmap on the right, and what is inside must still be exact.
    const quorl::FontInfo font = font_of({Bytes{}, simple_glyph({{{0, 0}, {10, 10}, {10, 0}}})});
    std::vector<std::uint8_t> pixels(10 * 10, 0xAA);
    quorl::rasterize_glyph(font, pixels, 0, 9, 10, 10, 1.0f, 1.0f, 0, 0, 1);
    double total = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 9; ++x) {
            const int p = pixels[static_cast<std::size_t>(y * 10 + x)];
            total += p;
            // Row y covers font heights 9 - y to 10 - y: pixels right of the
            // diagonal are full, left of it empty, on it half covered.
            const int expected = x > 9 - y ? 255 : x == 9 - y ? 128 : 0;
            EXPECT_EQ(p, expected) << x << "," << y;
        }
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * 10 + 9)], 0xAA);  // past w: untouched
    }
    EXPECT_NEAR(total / 255.0, 50.0 - 9.5, 0.2);
}

TEST(Rasterize, writes_nothing_for_empty_glyphs_or_sizes) {
    const quorl::FontInfo font = font_of({Bytes{}, simple_glyph({square(0, 0, 10, 10)})});
    std::vector<std::uint8_t> pixels(100, 0xAA);
    quorl::rasterize_glyph(font, pixels, 0, 10, 10, 10, 1, 1, 0, 0, 0);  // no outline
    quorl::rasterize_glyph(font, pixels, 0, 0, 10, 10, 1, 1, 0, 0, 1);   // w = 0
    quorl::rasterize_glyph(font, pixels, 0, 10, 0, 10, 1, 1, 0, 0, 1);   // h = 0
    for (const std::uint8_t p : pixels) EXPECT_EQ(p, 0xAA);

    // Bitmaps beyond the size cap are refused whole.
    std::vector<std::uint8_t> wide(quorl::kMaxGlyphBitmapSide + 1, 0xAA);
    quorl::rasterize_glyph(font, wide, 0, quorl::kMaxGlyphBitmapSide + 1, 1, 0, 1, 1, 0, 0, 1);
    for (const std::uint8_t p : wide) EXPECT_EQ(p, 0xAA);
}

TEST(Rasterize, a_move_only_outline_gives_a_blank_box) {
    quorl::FontInfo font;
    Bytes data;
    Bytes charstrings = cff_index({Cs{}.n(0).n(0).op(21).op(14).bytes});
    font.charstrings = quorl::ByteCursor{0, static_cast<std::int32_t>(charstrings.size()), 0};
    font.cff = font.charstrings;
    font.data = charstrings;
    font.num_glyphs = 1;
    std::vector<std::uint8_t> pixels(16, 0xAA);
    quorl::rasterize_glyph(font, pixels, 0, 4, 4, 4, 1, 1, 0, 0, 0);
    for (const std::uint8_t p : pixels) EXPECT_EQ(p, 0);
}

TEST(Rasterize, rows_outside_the_outline_are_blank) {
    // The glyph header claims a box from y 0 to 10 around a square from 3 to 7.
    Bytes glyph = simple_glyph({square(0, 3, 10, 7)});
    glyph[4] = 0;  // yMin 3 -> 0
    glyph[5] = 0;
    glyph[8] = 0;  // yMax 7 -> 10
    glyph[9] = 10;
    const quorl::FontInfo font = font_of({Bytes{}, glyph});
    const Bitmap b = render(font, 1, 1.0f);
    ASSERT_EQ(b.h, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) EXPECT_EQ(b.at(x, y), y >= 3 && y < 7 ? 255 : 0) << x << "," << y;
    }
}

// The ink of a rendered glyph must match the outline's area (fonttools'
// AreaPen of the committed files) scaled to pixels. Sizes are large enough
// that flattening curves to 0.35 pixel costs well under the tolerance, and
// the glyphs have no overlapping contours (which the area counts twice).
TEST(Rasterize, a_skew_leans_the_outline_right_as_it_rises) {
    const quorl::FontInfo font = font_of({Bytes{}, simple_glyph({square(0, 0, 10, 10)})});
    // Skew 0.5: the top edge lies 5 units right of the bottom edge, so the
    // box is 15 wide and starts where the bottom does.
    Bitmap b;
    b.w = 15;
    b.h = 10;
    b.pixels.assign(150, 0xAA);
    quorl::rasterize_glyph(font, b.pixels, 0, b.w, b.h, b.w, 1.0f, 1.0f, 0, 0, 1, 0.5f);
    auto first_inked = [&](int row) {
        for (int x = 0; x < b.w; ++x)
            if (b.at(x, row) > 128) return x;
        return -1;
    };
    const int top = first_inked(0), bottom = first_inked(b.h - 1);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    EXPECT_GE(top - bottom, 4);
    // The slant moves the ink, it does not add any: each row still covers 10 units.
    for (int y = 0; y < b.h; ++y) {
        int sum = 0;
        for (int x = 0; x < b.w; ++x) sum += b.at(x, y);
        EXPECT_NEAR(sum, 10 * 255, 255) << "row " << y;
    }
}

// A CFF-flavoured font record of one charstring that draws a square and then
// meets an operator that does not exist, so that its run fails.
quorl::FontInfo failing_cff_font() {
    Cs cs;
    cs.n(0).n(0).op(21).n(8).n(0).op(5).n(0).n(8).op(5).n(-8).n(0).op(5).op(0).op(14);
    quorl::FontInfo font;
    Bytes data = cff_index({cs.bytes});
    font.charstrings = quorl::ByteCursor{0, static_cast<std::int32_t>(data.size()), 0};
    font.cff = font.charstrings;
    font.data = std::move(data);
    font.num_glyphs = 1;
    return font;
}

TEST(Rasterize, a_glyph_draws_the_same_whatever_was_drawn_before) {
    namespace bf = quorl::builtin_fonts;
    const auto geist = quorl::parse_font({bf::geist_medium_otf().begin(), bf::geist_medium_otf().end()});
    const auto inter = quorl::parse_font({bf::inter_regular_ttf().begin(), bf::inter_regular_ttf().end()});
    ASSERT_TRUE(geist && inter);
    const float geist_px = 1.0f / quorl::units_per_em(*geist), inter_px = 1.0f / quorl::units_per_em(*inter);
    const Bitmap geist_o = render(*geist, quorl::glyph_index(*geist, 'o'), 16 * geist_px);
    const Bitmap inter_g = render(*inter, quorl::glyph_index(*inter, 'g'), 13 * inter_px, 0.25f);
    ASSERT_GT(geist_o.w, 0);
    ASSERT_GT(inter_g.w, 0);

    struct Before {
        const char* name;
        const quorl::FontInfo& font;
        std::uint32_t code_point;
        float pixels_per_em;
        bool inked;
    };
    const Before befores[] = {
        {"a large CFF glyph", *geist, 'W', 900 * geist_px, true},
        {"a large TrueType glyph", *inter, '@', 700 * inter_px, true},
        {"a small CFF glyph", *geist, '.', 9 * geist_px, true},
        {"an empty glyph", *inter, ' ', 16 * inter_px, false},
    };
    for (const Before& b : befores) {
        EXPECT_EQ(render(b.font, quorl::glyph_index(b.font, b.code_point), b.pixels_per_em).w > 0, b.inked) << b.name;
        EXPECT_EQ(render(*geist, quorl::glyph_index(*geist, 'o'), 16 * geist_px).pixels, geist_o.pixels) << b.name;
        EXPECT_EQ(render(*inter, quorl::glyph_index(*inter, 'g'), 13 * inter_px, 0.25f).pixels, inter_g.pixels)
            << b.name;
    }
}

TEST(Rasterize, a_failing_charstring_draws_nothing_after_a_drawn_glyph) {
    namespace bf = quorl::builtin_fonts;
    const auto geist = quorl::parse_font({bf::geist_medium_otf().begin(), bf::geist_medium_otf().end()});
    ASSERT_TRUE(geist);
    ASSERT_GT(render(*geist, quorl::glyph_index(*geist, 'o'), 32.0f / quorl::units_per_em(*geist)).w, 0);
    const quorl::FontInfo broken = failing_cff_font();
    std::vector<std::uint8_t> pixels(64, 0xAA);
    quorl::rasterize_glyph(broken, pixels, 0, 8, 8, 8, 1.0f, 1.0f, 0, 8, 0);
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(64, 0xAA));
}

TEST(BuiltinFonts, rendered_glyphs_carry_the_outline_area) {
    namespace bf = quorl::builtin_fonts;
    struct Case {
        const char* name;
        std::span<const std::uint8_t> bytes;
        std::uint32_t code_point;
        double area;  // font units squared
        float pixels_per_em;
    };
    const Case cases[] = {
        {"Inter Regular H", bf::inter_regular_ttf(), 'H', 697576.0, 24},
        {"Inter Regular o", bf::inter_regular_ttf(), 'o', 507872.6, 160},
        {"Inter Medium o", bf::inter_medium_ttf(), 'o', 594293.2, 160},
        {"Geist Medium o (CFF)", bf::geist_medium_otf(), 'o', 140286.8, 64},
        {"Geist Mono A", bf::geistmono_regular_ttf(), 'A', 139308.0, 24},
        {"lucide eye", bf::lucide_ttf(), 0xE0BA, 246069.3, 96},
    };
    for (const Case& c : cases) {
        const auto font = quorl::parse_font({c.bytes.begin(), c.bytes.end()});
        ASSERT_TRUE(font.has_value()) << c.name;
        const float scale = c.pixels_per_em / quorl::units_per_em(*font);
        const Bitmap b = render(*font, quorl::glyph_index(*font, c.code_point), scale);
        ASSERT_GT(b.w, 0) << c.name;
        const double ink = std::accumulate(b.pixels.begin(), b.pixels.end(), 0.0) / 255.0;
        const double expected = c.area * scale * scale;
        EXPECT_NEAR(ink, expected, expected * 0.02) << c.name;
    }
}

}  // namespace
