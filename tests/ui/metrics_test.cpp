// Character map, advance widths and kerning.

#include <gtest/gtest.h>

#include "font_fixture.h"
#include "ui/fonts_builtin.h"
#include "ui/truetype.h"

namespace {

using namespace fontfix;

quorl::FontInfo font_with_cmap(const Bytes& subtable) {
    std::vector<Table> tables = {
        {"cmap", cmap_table({Encoding{3, 10, subtable}})},
        {"glyf", Bytes(4, 0)},
        {"head", head_table(1000, 1)},
        {"hhea", hhea_table(1)},
        {"hmtx", Bytes{1, 244, 0, 0}},
        {"loca", Bytes(8, 0)},
    };
    return *quorl::parse_font(sfnt(kTrueType, tables));
}

quorl::FontInfo font_with_tables(std::vector<Table> extra, int glyphs = 4) {
    TtfSpec spec;
    for (int i = 0; i < glyphs; ++i) {
        spec.glyphs.push_back(Bytes{});
        spec.advances.push_back(100 * (i + 1));
    }
    spec.extra = std::move(extra);
    return *quorl::parse_font(ttf(spec));
}

TEST(GlyphIndex, format4_segments) {
    const quorl::FontInfo font = font_with_cmap(cmap_format4({
        Segment{0x20, 0x7E, 3 - 0x20, {}},    // delta
        Segment{0x100, 0x102, 5, {10, 0, 7}}, // glyph index array with idDelta 5
        Segment{0x4E00, 0x4E00, 0x10000 - 0x4E00 + 9, {}},  // delta wraps modulo 65536
    }));
    struct Case {
        std::uint32_t code_point, glyph;
    };
    const Case cases[] = {
        {0x20, 3}, {0x7E, 3 + 0x7E - 0x20},  // a segment's end code maps
        {0x7F, 0},                           // just above it: no segment covers it
        {0x1F, 0},
        {0x100, 15}, {0x101, 0}, {0x102, 12},  // array entry 0 stays 0
        {0x4E00, 9},
        {0xFFFF, 0},     // the final segment maps to 0 through its delta of 1
        {0x1F600, 0},    // beyond the BMP in a format-4 font
    };
    for (const Case& c : cases) EXPECT_EQ(quorl::glyph_index(font, c.code_point), c.glyph) << std::hex << c.code_point;
}

TEST(GlyphIndex, lookup_kept_at_parse_time_agrees_with_the_cmap) {
    namespace bf = quorl::builtin_fonts;
    for (auto bytes : {bf::inter_regular_ttf(), bf::geist_medium_otf()}) {
        const auto font = quorl::parse_font({bytes.begin(), bytes.end()});
        ASSERT_TRUE(font);
        int mapped = 0;
        for (std::uint32_t c = 0; c < 0x11000; ++c) {
            ASSERT_EQ(quorl::glyph_index(*font, c), quorl::cmap_glyph_index(*font, c)) << std::hex << c;
            if (c < quorl::FontInfo::kDirectCodes && quorl::glyph_index(*font, c) != 0) ++mapped;
        }
        EXPECT_GT(mapped, 90);  // at least printable ASCII
    }
}

TEST(GlyphIndex, format12_and_13_groups) {
    const quorl::FontInfo f12 = font_with_cmap(cmap_groups(12, {{0x20, 0x7E, 3}, {0x1F600, 0x1F64F, 500}}));
    EXPECT_EQ(quorl::glyph_index(f12, 0x41), 36u);
    EXPECT_EQ(quorl::glyph_index(f12, 0x1F601), 501u);
    EXPECT_EQ(quorl::glyph_index(f12, 0x7F), 0u);
    EXPECT_EQ(quorl::glyph_index(f12, 0x1F650), 0u);
    const quorl::FontInfo f13 = font_with_cmap(cmap_groups(13, {{0x20, 0x7E, 3}, {0x1F600, 0x1F64F, 500}}));
    EXPECT_EQ(quorl::glyph_index(f13, 0x41), 3u);
    EXPECT_EQ(quorl::glyph_index(f13, 0x1F64F), 500u);
}

TEST(GlyphIndex, formats0_and_6_and_unsupported_ones) {
    Bytes f0;
    put16(f0, 0);
    put16(f0, 6 + 256);
    put16(f0, 0);
    for (int c = 0; c < 256; ++c) f0.push_back(static_cast<std::uint8_t>(c == 'A' ? 7 : 0));
    const quorl::FontInfo font0 = font_with_cmap(f0);
    EXPECT_EQ(quorl::glyph_index(font0, 'A'), 7u);
    EXPECT_EQ(quorl::glyph_index(font0, 'B'), 0u);
    EXPECT_EQ(quorl::glyph_index(font0, 300), 0u);

    Bytes f6;
    put16(f6, 6);
    put16(f6, 16);
    put16(f6, 0);
    put16(f6, 'a');
    put16(f6, 3);
    for (int g : {11, 12, 13}) put16(f6, g);
    const quorl::FontInfo font6 = font_with_cmap(f6);
    EXPECT_EQ(quorl::glyph_index(font6, 'a'), 11u);
    EXPECT_EQ(quorl::glyph_index(font6, 'c'), 13u);
    EXPECT_EQ(quorl::glyph_index(font6, 'd'), 0u);
    EXPECT_EQ(quorl::glyph_index(font6, '`'), 0u);

    Bytes f2;
    put16(f2, 2);
    for (int i = 0; i < 300; ++i) put16(f2, 1);
    EXPECT_EQ(quorl::glyph_index(font_with_cmap(f2), 'A'), 0u);
}

TEST(AdvanceWidth, repeats_the_last_long_metric) {
    std::vector<Table> tables = {
        {"cmap", cmap_table({Encoding{3, 1, cmap_format4({})}})},
        {"glyf", Bytes(4, 0)},
        {"head", head_table(1000, 1)},
        {"hhea", hhea_table(2)},
        {"hmtx", Bytes{0x01, 0x2C, 0, 0, 0x02, 0x58, 0, 0, 0, 5, 0, 6}},  // 300, 600, then bearings
        {"loca", Bytes(20, 0)},
    };
    const auto font = quorl::parse_font(sfnt(kTrueType, tables));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(quorl::advance_width(*font, 0), 300);
    EXPECT_EQ(quorl::advance_width(*font, 1), 600);
    EXPECT_EQ(quorl::advance_width(*font, 2), 600);
    EXPECT_EQ(quorl::advance_width(*font, 40000), 600);
}

TEST(KernAdvance, kern_table_first_subtable_format0) {
    const std::vector<KernPair> pairs = {{1, 2, -40}, {1, 3, 25}, {2, 1, -7}};
    const quorl::FontInfo font = font_with_tables({{"kern", kern_table(1, pairs)}});
    EXPECT_EQ(quorl::kern_advance(font, 1, 2), -40);
    EXPECT_EQ(quorl::kern_advance(font, 1, 3), 25);
    EXPECT_EQ(quorl::kern_advance(font, 2, 1), -7);
    EXPECT_EQ(quorl::kern_advance(font, 2, 2), 0);
    // Cross-stream (0x0005) or format 2 (0x0201) subtables give nothing.
    for (const int coverage : {0x0005, 0x0201}) {
        const quorl::FontInfo other = font_with_tables({{"kern", kern_table(coverage, pairs)}});
        EXPECT_EQ(quorl::kern_advance(other, 1, 2), 0) << coverage;
    }
}

TEST(KernAdvance, gpos_pair_adjustments) {
    const Bytes by_glyph = pair_pos1({1, 3}, {{{2, -50}, {3, 12}}, {{1, -9}}});
    const Bytes by_class = pair_pos2({1, 2}, class_def1(1, {1, 2}), class_def2({{1, 1, 1}, {3, 3, 2}}), 3, 3,
                                     {0, 1, 2,  10, 11, 12,  20, 21, 22});
    struct Case {
        const char* name;
        std::vector<Lookup> lookups;
        std::uint32_t g1, g2;
        int value;
    };
    const Case cases[] = {
        {"format 1 match", {{2, {by_glyph}}}, 1, 2, -50},
        {"format 1 second record", {{2, {by_glyph}}}, 1, 3, 12},
        {"format 1 other first glyph", {{2, {by_glyph}}}, 3, 1, -9},
        {"format 1 no pair", {{2, {by_glyph}}}, 1, 1, 0},
        {"format 1 first glyph not covered", {{2, {by_glyph}}}, 2, 2, 0},
        {"format 2 classes", {{2, {by_class}}}, 1, 3, 12},
        {"format 2 class 0 of the second glyph", {{2, {by_class}}}, 2, 2, 20},
        {"format 1 falls through to the next subtable", {{2, {by_glyph, by_class}}}, 1, 1, 11},
        {"other lookup types are skipped", {{4, {by_glyph}}, {2, {by_class}}}, 1, 2, 10},
        {"XPlacement and XAdvance give 0",
         {{2, {pair_pos1({1}, {{{2, -50}}}, 5)}}, {2, {by_glyph}}}, 1, 2, 0},
    };
    for (const Case& c : cases) {
        const quorl::FontInfo font = font_with_tables({{"GPOS", gpos_table(c.lookups)}});
        EXPECT_EQ(quorl::kern_advance(font, c.g1, c.g2), c.value) << c.name;
    }
}

TEST(KernAdvance, class_based_pair_with_the_first_glyph_in_no_class_uses_class_0) {
    // Glyph 3 is covered but listed in no class of the first class table.
    const Bytes by_class = pair_pos2({1, 3}, class_def1(1, {1}), class_def2({{2, 2, 1}}), 2, 2, {-5, -6, -7, -8});
    const quorl::FontInfo font = font_with_tables({{"GPOS", gpos_table({{2, {by_class}}})}});
    EXPECT_EQ(quorl::kern_advance(font, 3, 2), -6);
    EXPECT_EQ(quorl::kern_advance(font, 1, 2), -8);
}

TEST(KernAdvance, gpos_wins_over_kern_even_without_a_pair) {
    const quorl::FontInfo font = font_with_tables({
        {"GPOS", gpos_table({{2, {pair_pos1({3}, {{{1, -9}}})}}})},
        {"kern", kern_table(1, {{1, 2, -40}})},
    });
    EXPECT_EQ(quorl::kern_advance(font, 1, 2), 0);
}

TEST(KernAdvance, pair_tables_behind_extension_lookups) {
    Bytes extension;
    put16(extension, 1);
    put16(extension, 2);
    put32(extension, 8);
    append(extension, pair_pos1({1}, {{{2, -33}}}));
    Bytes other_type = extension;
    other_type[3] = 4;  // an extension of another lookup type
    const quorl::FontInfo font = font_with_tables({{"GPOS", gpos_table({{9, {other_type, extension}}})}});
    EXPECT_EQ(quorl::kern_advance(font, 1, 2), -33);
}

TEST(ClassOfGlyph, formats) {
    Bytes gpos = class_def1(5, {2, 3});
    const std::size_t second = gpos.size();
    append(gpos, class_def2({{10, 20, 4}, {30, 30, 6}}));
    const std::size_t third = gpos.size();
    append(gpos, Bytes{0, 3, 0, 0});
    const quorl::FontInfo font = font_with_tables({{"GPOS", gpos}});
    const std::uint64_t base = font.gpos;
    EXPECT_EQ(quorl::class_of_glyph(font, base, 5), 2);
    EXPECT_EQ(quorl::class_of_glyph(font, base, 6), 3);
    EXPECT_EQ(quorl::class_of_glyph(font, base, 7), 0);
    EXPECT_EQ(quorl::class_of_glyph(font, base, 4), 0);
    EXPECT_EQ(quorl::class_of_glyph(font, base + second, 15), 4);
    EXPECT_EQ(quorl::class_of_glyph(font, base + second, 30), 6);
    EXPECT_EQ(quorl::class_of_glyph(font, base + second, 25), 0);
    EXPECT_EQ(quorl::class_of_glyph(font, base + third, 1), -1);
}

// Every code point each built-in font maps, counted over the first two planes
// (none of them maps anything beyond), as fonttools counts the entries of the
// same cmap subtable.
TEST(BuiltinFonts, map_exactly_their_characters) {
    namespace bf = quorl::builtin_fonts;
    struct Case {
        const char* name;
        std::span<const std::uint8_t> bytes;
        int mapped, printable_ascii, private_use;
    };
    const Case cases[] = {
        {"Inter Regular", bf::inter_regular_ttf(), 1622, 95, 0},
        {"Inter Medium", bf::inter_medium_ttf(), 1622, 95, 0},
        {"Geist Medium", bf::geist_medium_otf(), 728, 95, 1},
        {"Geist Mono Regular", bf::geistmono_regular_ttf(), 889, 95, 1},
        {"lucide", bf::lucide_ttf(), 2243, 37, 2206},
    };
    for (const Case& c : cases) {
        const auto font = quorl::parse_font({c.bytes.begin(), c.bytes.end()});
        ASSERT_TRUE(font.has_value()) << c.name;
        int mapped = 0, printable_ascii = 0, private_use = 0;
        for (std::uint32_t cp = 0; cp <= 0x1FFFF; ++cp) {
            const std::uint32_t glyph = quorl::glyph_index(*font, cp);
            if (glyph == 0) continue;
            EXPECT_LT(glyph, static_cast<std::uint32_t>(font->num_glyphs)) << c.name << " " << cp;
            ++mapped;
            if (cp >= 0x20 && cp <= 0x7E) ++printable_ascii;
            if (cp >= 0xE000 && cp <= 0xF8FF) ++private_use;
        }
        EXPECT_EQ(mapped, c.mapped) << c.name;
        EXPECT_EQ(printable_ascii, c.printable_ascii) << c.name;
        EXPECT_EQ(private_use, c.private_use) << c.name;
    }
}

// Expected glyphs, advances and pair values from fonttools' reading of the
// committed files (cmap, hmtx and GPOS pair records, first covering subtable).
TEST(BuiltinFonts, glyphs_advances_and_kerning) {
    namespace bf = quorl::builtin_fonts;
    struct Glyph {
        std::uint32_t code_point, glyph;
        int advance;
    };
    struct Pair {
        const char* text;
        int value;
    };
    struct Case {
        const char* name;
        std::span<const std::uint8_t> bytes;
        std::vector<Glyph> glyphs;
        std::vector<Pair> pairs;
    };
    const Case cases[] = {
        {"Inter Regular", bf::inter_regular_ttf(),
         {{'A', 2, 1413}, {'H', 38, 1522}, {'o', 195, 1228}, {' ', 461, 576}, {0xE9, 154, 1194},
          {0x414, 1461, 1678}, {0x3A9, 1840, 1577}, {0x1EA0, 2191, 1413}, {0x4E00, 0, 0}},
         {{"AV", -140}, {"To", -160}, {"LT", -197}, {"Yo", -157}, {"rn", 32}, {"P.", -69}, {"HH", 0}}},
        {"Inter Medium", bf::inter_medium_ttf(),
         {{'A', 2, 1452}, {'H', 38, 1525}, {' ', 461, 546}, {0x414, 1461, 1711}},
         {{"AV", -147}, {"Yo", -179}, {"ky", 5}, {"av", -32}}},
        {"Geist Medium", bf::geist_medium_otf(),
         {{'A', 1, 689}, {'H', 63, 716}, {'o', 324, 588}, {' ', 737, 243}},
         {{"AV", -109}, {"To", -80}, {"LT", -136}, {"rn", -36}, {"ff", -52}, {"P.", -108}}},
        {"Geist Mono Regular", bf::geistmono_regular_ttf(),
         {{'A', 1, 600}, {'H', 63, 600}, {'~', 880, 600}},
         {{"AV", 0}, {"To", 0}}},
        {"lucide", bf::lucide_ttf(),
         {{0xE1B2, 2181, 1000}, {0xE0BA, 786, 1000}, {0xE0BB, 785, 1000}, {0xE000, 0, 0}},
         {}},
    };
    for (const Case& c : cases) {
        const auto font = quorl::parse_font({c.bytes.begin(), c.bytes.end()});
        ASSERT_TRUE(font.has_value()) << c.name;
        for (const Glyph& g : c.glyphs) {
            EXPECT_EQ(quorl::glyph_index(*font, g.code_point), g.glyph) << c.name << " " << g.code_point;
            if (g.glyph != 0) {
                EXPECT_EQ(quorl::advance_width(*font, g.glyph), g.advance) << c.name;
            }
        }
        for (const Pair& p : c.pairs) {
            const std::uint32_t g1 = quorl::glyph_index(*font, static_cast<unsigned char>(p.text[0]));
            const std::uint32_t g2 = quorl::glyph_index(*font, static_cast<unsigned char>(p.text[1]));
            EXPECT_EQ(quorl::kern_advance(*font, g1, g2), p.value) << c.name << " " << p.text;
        }
    }
    // Kerning of the Greek pair Alpha, Upsilon in Inter Regular.
    const auto inter = quorl::parse_font({bf::inter_regular_ttf().begin(), bf::inter_regular_ttf().end()});
    EXPECT_EQ(quorl::kern_advance(*inter, quorl::glyph_index(*inter, 0x391), quorl::glyph_index(*inter, 0x3A5)), -151);
    // Geist Mono has fewer long metrics (1139) than glyphs (1159).
    const auto mono = quorl::parse_font({bf::geistmono_regular_ttf().begin(), bf::geistmono_regular_ttf().end()});
    EXPECT_EQ(quorl::advance_width(*mono, 1158), quorl::advance_width(*mono, 1138));
    EXPECT_EQ(quorl::advance_width(*mono, 1158), 600);
}

}  // namespace
