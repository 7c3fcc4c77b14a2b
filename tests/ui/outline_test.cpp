// Glyph offsets, boxes and outlines of TrueType and CFF glyphs.

#include <gtest/gtest.h>

#include "font_fixture.h"
#include "ui/fonts_builtin.h"
#include "ui/truetype.h"

namespace {

using namespace fontfix;
using quorl::Vertex;

// These short names keep the expected outlines below readable as tables, one segment per entry.
constexpr std::uint8_t M = quorl::kVertexMove, L = quorl::kVertexLine, Q = quorl::kVertexQuad,
                       C = quorl::kVertexCubic;

// Takes the end point first and the control point after it. The two fixed zeros are the second
// control point, which only cubic curves use, so expected cubics are written out as full Vertex
// values instead.
Vertex v(std::uint8_t kind, int x, int y, int cx = 0, int cy = 0) {
    return Vertex{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(cx),
                  static_cast<std::int16_t>(cy), 0, 0, kind};
}

// A glyph's position in the list is its index in the font. The parse result is dereferenced
// unchecked, so the glyphs passed in must leave a font that parses, even when one of them is
// malformed itself.
quorl::FontInfo font_of(std::vector<Bytes> glyphs) {
    TtfSpec spec;
    spec.glyphs = std::move(glyphs);
    // Counts spec.glyphs because the parameter has just been moved from. Each glyph needs an
    // advance of its own.
    spec.advances.assign(spec.glyphs.size(), 500);
    return *quorl::parse_font(ttf(spec));
}

// A component record: flags, glyph, arguments and transform fields as given.
Bytes component(int flags, int glyph, std::vector<int> words_or_bytes, bool words) {
    Bytes b;
    put16(b, flags);
    put16(b, glyph);
    for (std::size_t i = 0; i < words_or_bytes.size(); ++i) {
        // Only the first two values, the arguments, can be bytes; the transform fields after them
        // are 16 bits wide either way. The words parameter must agree with bit 0x01 of flags,
        // which is not checked here. For example, {-10, 5, 0x4000, 0x8000} with words false gives
        // 4 + 2 + 4 = 10 bytes.
        if (words || i >= 2) {
            put16(b, words_or_bytes[i]);
        } else {
            // The cast keeps the low eight bits, so -10 is stored as 0xF6 and reads back as a
            // signed byte.
            b.push_back(static_cast<std::uint8_t>(words_or_bytes[i]));
        }
    }
    return b;
}

TEST(GlyphOutline, simple_contours) {
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        std::vector<Vertex> outline;
    };
    // Off-curve points never appear as end points, only as control points. Between (0, 10) and
    // (10, 10) the implied end point is (5, 10). A contour that opens off the curve keeps its
    // first point for the end, as the control point of the closing curve. If its last point is off
    // the curve too, (0, 0) and (0, 10) imply one more end point at (0, 5), hence two closing
    // curves.
    const Case cases[] = {
        {"on-curve only, closed back to the start",
         {{{0, 0}, {0, 10}, {10, 10}}},
         {v(M, 0, 0), v(L, 0, 10), v(L, 10, 10), v(L, 0, 0)}},
        {"last point equal to the first still gets a closing line",
         {{{0, 0}, {10, 0}, {0, 0}}},
         {v(M, 0, 0), v(L, 10, 0), v(L, 0, 0), v(L, 0, 0)}},
        {"two off-curve points imply their midpoint",
         {{{0, 0}, {0, 10, false}, {10, 10, false}, {10, 0}}},
         {v(M, 0, 0), v(Q, 5, 10, 0, 10), v(Q, 10, 0, 10, 10), v(L, 0, 0)}},
        {"off-curve first point, on-curve second: starts at the second",
         {{{0, 10, false}, {10, 10}, {10, 0}, {0, 0}}},
         {v(M, 10, 10), v(L, 10, 0), v(L, 0, 0), v(Q, 10, 10, 0, 10)}},
        {"two off-curve first points: starts at their midpoint, two closing curves",
         {{{0, 10, false}, {10, 10, false}, {10, 0}, {0, 0, false}}},
         {v(M, 5, 10), v(Q, 10, 0, 10, 10), v(Q, 0, 5, 0, 0), v(Q, 5, 10, 0, 10)}},
        {"two contours",
         {{{0, 0}, {0, 4}, {4, 0}}, {{8, 8}, {8, 9}, {9, 8}}},
         {v(M, 0, 0), v(L, 0, 4), v(L, 4, 0), v(L, 0, 0), v(M, 8, 8), v(L, 8, 9), v(L, 9, 8), v(L, 8, 8)}},
    };
    for (const Case& c : cases) {
        // Glyph 0 is left empty, so the contours under test are glyph 1.
        const quorl::FontInfo font = font_of({Bytes{}, simple_glyph(c.contours)});
        EXPECT_EQ(quorl::glyph_outline(font, 1), c.outline) << c.name;
    }
}

TEST(GlyphOutline, glyph_without_outline_has_no_box) {
    const quorl::FontInfo font = font_of({Bytes{}, simple_glyph({{{0, 0}, {0, 10}, {10, 10}}})});
    // An empty glyph is reported in three ways: offset -1, no box and no vertices. Glyph 1 shows
    // that the same font does give a box where there is an outline.
    EXPECT_EQ(quorl::glyph_offset(font, 0), -1);
    EXPECT_FALSE(quorl::glyph_box(font, 0).has_value());
    EXPECT_TRUE(quorl::glyph_outline(font, 0).empty());
    EXPECT_EQ(quorl::glyph_box(font, 1), (quorl::GlyphBox{0, 0, 10, 10}));
    // Past the glyph count: nothing.
    EXPECT_EQ(quorl::glyph_offset(font, 2), -1);
    EXPECT_TRUE(quorl::glyph_outline(font, 2).empty());
}

TEST(GlyphOutline, malformed_simple_glyphs_are_empty) {
    Bytes backwards = simple_glyph({{{0, 0}, {0, 10}, {10, 10}}, {{1, 1}, {2, 2}}});
    // The contour ends follow the ten-byte glyph header, two bytes each with the high byte first,
    // so the second one sits at bytes 12 and 13.
    backwards[12] = 0;  // the second contour's end, 4, becomes 1: before the first's (2)
    backwards[13] = 1;
    // A contour of one off-curve point has neither an on-curve point nor a neighbour to imply one,
    // so it has no place to start. The valid triangle before it is dropped as well: the whole
    // glyph comes back empty.
    const Bytes lone_off_curve = simple_glyph({{{0, 0}, {0, 10}, {10, 10}}, {{5, 5, false}}});
    const quorl::FontInfo font = font_of({Bytes{}, backwards, lone_off_curve});
    EXPECT_TRUE(quorl::glyph_outline(font, 1).empty());
    EXPECT_TRUE(quorl::glyph_outline(font, 2).empty());
}

TEST(GlyphOutline, composites_place_and_transform_components) {
    const Bytes triangle = simple_glyph({{{0, 0}, {200, 200}, {200, 0}}});
    // Bits of a component's flags. The transform bits decide how many fields follow the arguments:
    // one for scale, two for xy_scale and four for two_by_two.
    constexpr int words = 0x01, xy = 0x02, scale = 0x08, more = 0x20, xy_scale = 0x40, two_by_two = 0x80;
    struct Case {
        const char* name;
        Bytes records;
        std::vector<Vertex> outline;
    };
    // Transform fields are fixed point with 14 fraction bits: 0x4000 is 1, 0x2000 is 0.5, 0x8000
    // is -2 and 0x7FFF is just under 2. The offset is added after scaling and is not scaled
    // itself, so y = 200 with scale -2 and offset 5 gives -395. In the last case x = 200 would
    // reach about 33100 and stops at 32767, while y stays in range at -32300.
    const Case cases[] = {
        {"scale 0.5 and offset (100, 0)",
         component(words | xy | scale, 1, {100, 0, 0x2000}, true),
         {v(M, 100, 0), v(L, 200, 100), v(L, 200, 0), v(L, 100, 0)}},
        {"byte offsets, x and y scale",
         component(xy | xy_scale, 1, {-10, 5, 0x4000, 0x8000}, false),
         {v(M, -10, 5), v(L, 190, -395), v(L, 190, 5), v(L, -10, 5)}},
        {"two by two swaps the axes",
         component(xy | two_by_two, 1, {0, 0, 0, 0x4000, 0x4000, 0}, false),
         {v(M, 0, 0), v(L, 200, 200), v(L, 0, 200), v(L, 0, 0)}},
        {"point-number arguments place at the origin and the scale is still read",
         component(scale, 1, {3, 4, 0x2000}, false),
         {v(M, 0, 0), v(L, 100, 100), v(L, 100, 0), v(L, 0, 0)}},
        {"two components",
         [&] {
             // The more bit announces the second record, which leaves it out to end the list. That
             // record needs word arguments because 1000 does not fit in a byte.
             Bytes b = component(xy | more, 1, {0, 0}, false);
             append(b, component(words | xy, 1, {1000, 0}, true));
             return b;
         }(),
         {v(M, 0, 0), v(L, 200, 200), v(L, 200, 0), v(L, 0, 0), v(M, 1000, 0), v(L, 1200, 200), v(L, 1200, 0),
          v(L, 1000, 0)}},
        {"coordinates beyond 16 bits saturate",
         component(words | xy | scale, 1, {32700, -32700, 0x7FFF}, true),
         {v(M, 32700, -32700), v(L, 32767, -32300), v(L, 32767, -32700), v(L, 32700, -32700)}},
    };
    for (const Case& c : cases) {
        // The records refer to glyph 1, so the triangle has to come before the composite, which is
        // glyph 2.
        const quorl::FontInfo font = font_of({Bytes{}, triangle, composite_glyph(c.records)});
        std::vector<Vertex> outline = quorl::glyph_outline(font, 2);
        // The transform also moves the unused control point of moves and lines.
        for (Vertex& vertex : outline) {
            if (vertex.kind == M || vertex.kind == L) vertex.cx = vertex.cy = 0;
        }
        EXPECT_EQ(outline, c.outline) << c.name;
    }
}

TEST(GlyphOutline, self_referring_composites_end) {
    // Glyph 1 is made of itself twice: without a bound this would never end.
    Bytes records;
    // Two references instead of one make the work double with each level of nesting, so a depth
    // limit has to be low enough to end this quickly too.
    append(records, component(0x02 | 0x20, 1, {0, 0}, false));
    append(records, component(0x02, 1, {0, 0}, false));
    const quorl::FontInfo font = font_of({Bytes{}, composite_glyph(records)});
    EXPECT_TRUE(quorl::glyph_outline(font, 1).empty());
}

// Outlines and boxes of the built-in fonts, against fonttools' pens
// (RecordingPen for the segments, ControlBoundsPen for CFF boxes) and the
// glyf headers.
TEST(BuiltinFonts, outlines_match_the_font_files) {
    namespace bf = quorl::builtin_fonts;
    // The two fonts cover both outline formats: Geist holds CFF charstrings with cubic curves,
    // Inter holds TrueType glyphs.
    const auto geist = quorl::parse_font({bf::geist_medium_otf().begin(), bf::geist_medium_otf().end()});
    const auto inter = quorl::parse_font({bf::inter_regular_ttf().begin(), bf::inter_regular_ttf().end()});
    ASSERT_TRUE(geist && inter);

    const std::vector<std::pair<int, int>> h_points = {{86, 0},    {86, 710},  {194, 710}, {194, 406},
                                                       {522, 406}, {522, 710}, {630, 710}, {630, 0},
                                                       {522, 0},   {522, 308}, {194, 308}, {194, 0}};
    std::vector<Vertex> geist_h;
    for (std::size_t i = 0; i < h_points.size(); ++i) geist_h.push_back(v(i == 0 ? M : L, h_points[i].first, h_points[i].second));
    geist_h.push_back(v(L, 86, 0));  // the closing line back to the start
    EXPECT_EQ(quorl::glyph_outline(*geist, quorl::glyph_index(*geist, 'H')), geist_h);

    // Geist's "o": two contours of twelve and eight cubic curves.
    const auto o = quorl::glyph_outline(*geist, quorl::glyph_index(*geist, 'o'));
    // One move and twelve curves, then one move and eight curves: 1 + 12 + 1 + 8 = 22. Both
    // contours end on their own starting point with a curve, at 12 and 21, so no closing line
    // follows. The size must hold before the vertices are indexed.
    ASSERT_EQ(o.size(), 22u);
    EXPECT_EQ(o[0], v(M, 294, -12));
    EXPECT_EQ(o[1], (Vertex{161, 23, 243, -12, 199, 0, C}));
    EXPECT_EQ(o[12], (Vertex{294, -12, 389, 0, 345, -12, C}));
    EXPECT_EQ(o[13], v(M, 294, 80));
    EXPECT_EQ(o[21], (Vertex{294, 80, 215, 96, 249, 80, C}));

    // The start is listed again at the end for the closing line, which makes 13 entries for 12
    // corners.
    const std::vector<std::pair<int, int>> inter_h = {{180, 0},    {180, 1490},  {370, 1490}, {370, 846},
                                                      {1152, 846}, {1152, 1490}, {1342, 1490}, {1342, 0},
                                                      {1152, 0},   {1152, 678},  {370, 678},  {370, 0}, {180, 0}};
    const auto h = quorl::glyph_outline(*inter, quorl::glyph_index(*inter, 'H'));
    ASSERT_EQ(h.size(), inter_h.size());
    for (std::size_t i = 0; i < h.size(); ++i) {
        EXPECT_EQ(h[i].kind, i == 0 ? M : L);
        EXPECT_EQ((std::pair<int, int>(h[i].x, h[i].y)), inter_h[i]) << i;
    }

    struct Box {
        const quorl::FontInfo* font;
        std::uint32_t code_point;
        quorl::GlyphBox box;
    };
    // Inter's boxes are read from the glyph headers. Geist has none, so its boxes come from
    // running the charstrings and take in control points as well as end points.
    const Box boxes[] = {
        {&*inter, 'A', {52, 0, 1361, 1490}},  {&*inter, 'o', {104, -24, 1124, 1132}},
        {&*inter, 0xE9, {104, -24, 1094, 1558}},  // a composite keeps its own header's box
        {&*geist, 'A', {20, 0, 669, 710}},    {&*geist, 'o', {42, -12, 546, 544}},
        {&*geist, '~', {40, 237, 483, 429}},
    };
    for (const Box& b : boxes) {
        // A failure prints the code point as a decimal number, so 0xE9 shows up as 233.
        EXPECT_EQ(quorl::glyph_box(*b.font, quorl::glyph_index(*b.font, b.code_point)), b.box) << b.code_point;
    }
    // The composite "é" draws both the "e" and the accent.
    const auto e_acute = quorl::glyph_outline(*inter, quorl::glyph_index(*inter, 0xE9));
    // Only asks for more vertices than the plain "e" has, which fails if the accent's component is
    // lost.
    EXPECT_GT(e_acute.size(), quorl::glyph_outline(*inter, quorl::glyph_index(*inter, 'e')).size());
}

}  // namespace
