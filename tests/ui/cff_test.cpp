// The Type 2 charstring interpreter, through glyph_outline and glyph_box.

#include "ui/cff.h"

#include <gtest/gtest.h>

#include "font_fixture.h"
#include "ui/truetype.h"

namespace {

using namespace fontfix;
using quorl::ByteCursor;
using quorl::Vertex;

constexpr std::uint8_t M = quorl::kVertexMove, L = quorl::kVertexLine, C = quorl::kVertexCubic;
constexpr int kRmoveto = 21, kRlineto = 5, kRrcurveto = 8, kHvcurveto = 31, kHstem = 1, kHintmask = 19,
              kCallsubr = 10, kCallgsubr = 29, kReturn = 11, kEndchar = 14, kFlex1 = 37;

Vertex v(std::uint8_t kind, int x, int y) { return Vertex{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, 0, 0, 0, kind}; }

ByteCursor place(Bytes& data, const Bytes& bytes) {
    const ByteCursor c{data.size(), static_cast<std::int32_t>(bytes.size()), 0};
    append(data, bytes);
    return c;
}

// A CFF-flavoured font record around charstrings and global subroutines.
quorl::FontInfo cff_font(const std::vector<Bytes>& charstrings, const std::vector<Bytes>& gsubrs = {}) {
    quorl::FontInfo font;
    Bytes data;
    font.charstrings = place(data, cff_index(charstrings));
    font.gsubrs = place(data, cff_index(gsubrs));
    font.cff = ByteCursor{0, static_cast<std::int32_t>(data.size()), 0};
    font.data = std::move(data);
    font.num_glyphs = static_cast<std::int32_t>(charstrings.size());
    return font;
}

std::vector<Vertex> outline_of(const Cs& charstring, const std::vector<Bytes>& gsubrs = {}) {
    return quorl::glyph_outline(cff_font({charstring.bytes}, gsubrs), 0);
}

TEST(Charstring, moves_take_the_top_of_the_stack_and_ignore_the_width) {
    EXPECT_EQ(outline_of(Cs{}.n(50).n(10).n(20).op(kRmoveto).n(5).n(0).op(kRlineto).op(kEndchar)),
              (std::vector<Vertex>{v(M, 10, 20), v(L, 15, 20), v(L, 10, 20)}));
}

TEST(Charstring, endchar_closes_only_an_open_contour) {
    EXPECT_EQ(outline_of(Cs{}.n(0).n(0).op(kRmoveto).n(10).n(0).op(kRlineto).n(-10).n(0).op(kRlineto).op(kEndchar)),
              (std::vector<Vertex>{v(M, 0, 0), v(L, 10, 0), v(L, 0, 0)}));
}

TEST(Charstring, hintmask_skips_one_byte_per_eight_stems) {
    // Two hstem pairs, then an implied vstem pair before hintmask: 3 stems,
    // one mask byte. The mask byte is 14 (endchar) so that not skipping it shows.
    Cs cs;
    cs.n(0).n(10).n(20).n(10).op(kHstem).n(30).n(10).op(kHintmask);
    cs.bytes.push_back(14);
    cs.n(0).n(0).op(kRmoveto).n(10).n(0).op(kRlineto).op(kEndchar);
    EXPECT_EQ(outline_of(cs), (std::vector<Vertex>{v(M, 0, 0), v(L, 10, 0), v(L, 0, 0)}));
}

TEST(Charstring, hvcurveto_with_five_arguments_ends_with_the_fifth_horizontal) {
    const auto outline = outline_of(Cs{}.n(0).n(0).op(kRmoveto).n(10).n(20).n(30).n(40).n(50).op(kHvcurveto).op(kEndchar));
    ASSERT_EQ(outline.size(), 3u);
    EXPECT_EQ(outline[1], (Vertex{80, 70, 10, 0, 30, 30, C}));
}

TEST(Charstring, flex1_mostly_horizontal_returns_to_the_start_height) {
    Cs cs;
    cs.n(0).n(0).op(kRmoveto);
    for (int value : {10, 5, 10, 5, 10, 2, 10, -3, 10, -4, 10}) cs.n(value);
    cs.op2(kFlex1).op(kEndchar);
    const auto outline = outline_of(cs);
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[1], (Vertex{30, 12, 10, 5, 20, 10, C}));
    EXPECT_EQ(outline[2], (Vertex{60, 0, 40, 9, 50, 5, C}));
}

TEST(Charstring, subroutine_bias_follows_the_count) {
    // Only item 0 draws; calling -bias reaches it only with the right bias.
    for (const auto& [count, bias] : {std::pair{1239, 107}, std::pair{1240, 1131}, std::pair{33900, 32768}}) {
        std::vector<Bytes> gsubrs(static_cast<std::size_t>(count), Bytes{kReturn});
        gsubrs[0] = Cs{}.n(10).n(0).op(kRlineto).op(kReturn).bytes;
        const auto outline = outline_of(Cs{}.n(0).n(0).op(kRmoveto).n(-bias).op(kCallgsubr).op(kEndchar), gsubrs);
        EXPECT_EQ(outline, (std::vector<Vertex>{v(M, 0, 0), v(L, 10, 0), v(L, 0, 0)})) << count;
    }
}

TEST(Charstring, ten_nested_calls_run_and_eleven_fail) {
    for (const int depth : {10, 11}) {
        std::vector<Bytes> gsubrs;
        for (int i = 0; i + 1 < depth; ++i) gsubrs.push_back(Cs{}.n(i + 1 - 107).op(kCallgsubr).op(kReturn).bytes);
        gsubrs.push_back(Cs{}.n(10).n(0).op(kRlineto).op(kReturn).bytes);
        const auto outline = outline_of(Cs{}.n(0).n(0).op(kRmoveto).n(-107).op(kCallgsubr).op(kEndchar), gsubrs);
        EXPECT_EQ(outline.size(), depth == 10 ? 3u : 0u) << depth;
    }
}

TEST(Charstring, the_stack_holds_48_numbers) {
    for (const int count : {48, 49}) {
        Cs cs;
        for (int i = 0; i < count; ++i) cs.n(1);
        cs.op(kRmoveto).op(kEndchar);
        EXPECT_EQ(outline_of(cs).size(), count == 48 ? 1u : 0u) << count;
    }
}

TEST(Charstring, errors_give_an_empty_outline_and_a_zero_box) {
    const Cs failing[] = {
        Cs{}.n(0).n(0).op(kRmoveto).n(10).n(0).op(kRlineto),                       // no endchar
        Cs{}.n(0).n(0).op(kRmoveto).op(2).op(kEndchar),                              // reserved operator
        Cs{}.n(0).n(0).op(kRmoveto).op(kReturn).op(kEndchar),                        // return outside a call
        Cs{}.n(0).n(0).op(kRmoveto).n(0).op(kCallsubr).op(kEndchar),                 // no local subroutines
        Cs{}.n(0).op(kRmoveto).op(kEndchar),                                         // too few arguments
        Cs{}.n(0).n(0).op(kRmoveto).op2(99).op(kEndchar),                            // unknown escape
        Cs{}.n(0).n(0).op(kRmoveto).n(5).op(kCallgsubr).op(kEndchar),                // missing subroutine
    };
    for (const Cs& cs : failing) {
        const quorl::FontInfo font = cff_font({cs.bytes});
        EXPECT_TRUE(quorl::glyph_outline(font, 0).empty());
        EXPECT_EQ(quorl::glyph_box(font, 0), (quorl::GlyphBox{0, 0, 0, 0}));
    }
}

TEST(Charstring, glyphs_past_the_charstrings_index_are_empty) {
    const quorl::FontInfo font = cff_font({Cs{}.n(0).n(0).op(kRmoveto).n(10).n(0).op(kRlineto).op(kEndchar).bytes});
    EXPECT_EQ(quorl::glyph_outline(font, 0).size(), 3u);
    for (const std::uint32_t glyph : {1u, 2u, 1000u, 70000u}) {
        EXPECT_TRUE(quorl::glyph_outline(font, glyph).empty()) << glyph;
        EXPECT_EQ(quorl::glyph_box(font, glyph), (quorl::GlyphBox{0, 0, 0, 0})) << glyph;
    }
}

TEST(Charstring, box_includes_both_cubic_control_points) {
    const quorl::FontInfo font =
        cff_font({Cs{}.n(0).n(0).op(kRmoveto).n(0).n(100).n(50).n(0).n(0).n(-100).op(kRrcurveto).op(kEndchar).bytes});
    EXPECT_EQ(quorl::glyph_box(font, 0), (quorl::GlyphBox{0, 0, 50, 100}));
}

TEST(Charstring, fixed_point_numbers) {
    EXPECT_EQ(outline_of(Cs{}.fixed(2.5).fixed(-3.75).op(kRmoveto).op(kEndchar)), (std::vector<Vertex>{v(M, 2, -3)}));
}

Bytes dict_int(std::uint32_t value) {
    Bytes b{29};
    put32(b, value);
    return b;
}

TEST(Charstring, cid_fonts_take_local_subroutines_from_the_glyphs_font_dict) {
    quorl::FontInfo font;
    Bytes data;
    const Bytes glyph = Cs{}.n(0).n(0).op(kRmoveto).n(-107).op(kCallsubr).op(kEndchar).bytes;
    font.charstrings = place(data, cff_index({glyph, glyph}));
    font.gsubrs = place(data, cff_index({}));
    const std::uint32_t fontdicts_at = static_cast<std::uint32_t>(data.size());
    const std::uint32_t private_at = fontdicts_at + 22;  // a one-item INDEX of an 11-byte DICT
    Bytes font_dict = dict_int(6);
    append(font_dict, dict_int(private_at));
    font_dict.push_back(18);
    font.fontdicts = place(data, cff_index({font_dict}));
    ASSERT_EQ(data.size(), private_at);
    Bytes private_dict = dict_int(6);  // Subrs right after the 6-byte Private DICT
    private_dict.push_back(19);
    append(data, private_dict);
    append(data, cff_index({Cs{}.n(10).n(0).op(kRlineto).op(kReturn).bytes}));
    // FDSelect format 3: glyph 0 in font DICT 0, glyph 1 in none.
    font.fdselect = place(data, Bytes{3, 0, 1, 0, 0, 0, 0, 1});
    font.cff = ByteCursor{0, static_cast<std::int32_t>(data.size()), 0};
    font.data = std::move(data);
    font.num_glyphs = 2;

    EXPECT_EQ(quorl::glyph_outline(font, 0), (std::vector<Vertex>{v(M, 0, 0), v(L, 10, 0), v(L, 0, 0)}));
    EXPECT_TRUE(quorl::glyph_outline(font, 1).empty());

    // FDSelect format 0: one byte a glyph. Glyph 1 names font DICT 5, which
    // the one-entry FDArray does not hold.
    Bytes format0 = {0, 0, 5};
    font.data.insert(font.data.end(), format0.begin(), format0.end());
    font.fdselect = quorl::ByteCursor{font.data.size() - 3, 3, 0};
    font.cff.size = static_cast<std::int32_t>(font.data.size());
    EXPECT_EQ(quorl::glyph_outline(font, 0).size(), 3u);
    EXPECT_TRUE(quorl::glyph_outline(font, 1).empty());
}

TEST(CffContainers, index_items_and_dict_operands) {
    Bytes data = cff_index({Bytes{1, 2, 3}, Bytes{}, Bytes{9}});
    const ByteCursor index{0, static_cast<std::int32_t>(data.size()), 0};
    EXPECT_EQ(quorl::cff_index_count(data, index), 3u);
    const ByteCursor first = quorl::cff_index_item(data, index, 0);
    EXPECT_EQ(first.offset, 2u + 1 + 4 * 4);
    EXPECT_EQ(first.size, 3);
    EXPECT_EQ(quorl::cff_index_item(data, index, 1).size, 0);
    EXPECT_EQ(quorl::cff_index_item(data, index, 2).size, 1);
    ByteCursor reader = index;
    EXPECT_EQ(quorl::cff_read_index(data, reader).size, index.size);
    EXPECT_EQ(reader.cursor, index.size);

    // DICT: "-1000 17", a real number then "5 12 6", then "100 200 18".
    const Bytes dict = {254, 124, 17, 30, 0x12, 0x5F, 144, 12, 6, 28, 0, 100, 28, 0, 200, 18};
    const ByteCursor d{0, static_cast<std::int32_t>(dict.size()), 0};
    std::uint32_t value = 7;
    quorl::cff_dict_ints(dict, d, 17, 1, &value);
    EXPECT_EQ(static_cast<std::int32_t>(value), -1000);
    value = 7;
    quorl::cff_dict_ints(dict, d, 256 + 6, 1, &value);
    EXPECT_EQ(value, 0u);  // the real number reads as 0 ...
    std::uint32_t pair[2] = {0, 0};
    quorl::cff_dict_ints(dict, d, 18, 2, pair);
    EXPECT_EQ(pair[0], 100u);  // ... and the operands after it are found
    EXPECT_EQ(pair[1], 200u);
    value = 7;
    quorl::cff_dict_ints(dict, d, 19, 1, &value);
    EXPECT_EQ(value, 7u);  // absent keys keep the default
}

}  // namespace
