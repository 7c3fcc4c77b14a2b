// The font file header, table directory, cmap choice and CFF set-up.

#include "ui/truetype.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "font_fixture.h"
#include "ui/fonts_builtin.h"

namespace {

using namespace fontfix;
using quorl::parse_font;

Bytes square() { return simple_glyph({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}); }

// cmap, glyf, head, hhea, hmtx, loca, maxp of a two-glyph font; 'A' -> 1.
std::vector<Table> base_tables() {
    const Bytes g = square();
    Bytes glyf = g, loca;
    put32(loca, 0);
    put32(loca, 0);
    put32(loca, static_cast<std::uint32_t>(g.size()));
    Bytes hmtx;
    for (int a : {500, 600}) {
        put16(hmtx, a);
        put16(hmtx, 0);
    }
    return {
        {"cmap", cmap_table({Encoding{3, 1, cmap_format4({Segment{'A', 'A', 1 - 'A', {}}})}})},
        {"glyf", glyf},
        {"head", head_table(1000, 1)},
        {"hhea", hhea_table(2)},
        {"hmtx", hmtx},
        {"loca", loca},
        {"maxp", maxp_table(2)},
    };
}

std::vector<Table> without(std::vector<Table> tables, const std::string& tag) {
    std::erase_if(tables, [&](const Table& t) { return t.tag == tag; });
    return tables;
}

std::vector<Table> with(std::vector<Table> tables, Table extra) {
    tables.push_back(std::move(extra));
    return tables;
}

std::vector<Table> with_cmap(std::vector<Table> tables, Bytes cmap) {
    for (Table& t : tables) {
        if (t.tag == "cmap") t.bytes = std::move(cmap);
    }
    return tables;
}

std::uint32_t magic(const char* tag) {
    return static_cast<std::uint32_t>(tag[0]) << 24 | static_cast<std::uint32_t>(tag[1]) << 16 |
           static_cast<std::uint32_t>(tag[2]) << 8 | static_cast<std::uint32_t>(tag[3]);
}

// A CFF table with one glyph, built with fixed-size operands so that the
// offsets can be filled in after the layout is known.
struct CffOptions {
    bool cid = false;       // FDArray present
    bool fdselect = true;   // FDSelect present when cid
    int charstring_type = 2;
    bool private_subrs = false;
};

Bytes dict_int(std::uint32_t v) {
    Bytes b{29};
    put32(b, v);
    return b;
}

Bytes make_cff(const CffOptions& o) {
    const Bytes charstrings = cff_index({Cs{}.n(0).n(0).op(21).n(10).n(0).op(5).op(14).bytes});
    Bytes private_dict = dict_int(0);  // Subrs offset, filled below
    private_dict.push_back(19);
    const Bytes subrs = cff_index({Cs{}.op(11).bytes});
    Bytes fdarray_dict;

    auto top_dict = [&](std::uint32_t cs, std::uint32_t priv, std::uint32_t fda, std::uint32_t fds) {
        Bytes d;
        append(d, dict_int(cs));
        d.push_back(17);
        if (o.charstring_type != 2) {
            append(d, dict_int(static_cast<std::uint32_t>(o.charstring_type)));
            d.push_back(12);
            d.push_back(6);
        }
        if (o.private_subrs) {
            append(d, dict_int(static_cast<std::uint32_t>(private_dict.size())));
            append(d, dict_int(priv));
            d.push_back(18);
        }
        if (o.cid) {
            append(d, dict_int(fda));
            d.push_back(12);
            d.push_back(36);
            if (o.fdselect) {
                append(d, dict_int(fds));
                d.push_back(12);
                d.push_back(37);
            }
        }
        return d;
    };
    auto layout = [&](std::uint32_t cs, std::uint32_t priv, std::uint32_t fda, std::uint32_t fds) {
        Bytes b{1, 0, 4, 4};
        append(b, cff_index({Bytes{'F'}}));
        append(b, cff_index({top_dict(cs, priv, fda, fds)}));
        append(b, cff_index({}));
        append(b, cff_index({}));
        return b;
    };
    const std::uint32_t head = static_cast<std::uint32_t>(layout(0, 0, 0, 0).size());
    const std::uint32_t cs = head;
    const std::uint32_t priv = cs + static_cast<std::uint32_t>(charstrings.size());
    private_dict = dict_int(static_cast<std::uint32_t>(private_dict.size()));
    private_dict.push_back(19);
    const std::uint32_t fda = priv + static_cast<std::uint32_t>(private_dict.size() + subrs.size());
    fdarray_dict = top_dict(0, 0, 0, 0);  // any DICT will do for the font DICT
    const Bytes fdarray = cff_index({fdarray_dict});
    const std::uint32_t fds = fda + static_cast<std::uint32_t>(fdarray.size());

    Bytes b = layout(cs, priv, fda, fds);
    append(b, charstrings);
    append(b, private_dict);
    append(b, subrs);
    append(b, fdarray);
    append(b, Bytes{0, 0});  // FDSelect format 0, glyph 0 -> font DICT 0
    return b;
}

std::vector<Table> cff_tables(const CffOptions& o) {
    return with(without(without(base_tables(), "glyf"), "loca"), Table{"CFF ", make_cff(o)});
}

TEST(ParseFont, refuses_what_is_not_a_single_readable_font) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Bytes short_file(11, 0);
    const Case cases[] = {
        {"eleven bytes", short_file},
        {"collection", sfnt(magic("ttcf"), base_tables())},
        {"unknown magic", sfnt(magic("wOFF"), base_tables())},
        {"no tables", sfnt(kTrueType, {})},
        {"no cmap", sfnt(kTrueType, without(base_tables(), "cmap"))},
        {"no head", sfnt(kTrueType, without(base_tables(), "head"))},
        {"no hhea", sfnt(kTrueType, without(base_tables(), "hhea"))},
        {"no hmtx", sfnt(kTrueType, without(base_tables(), "hmtx"))},
        {"glyf without loca", sfnt(kTrueType, without(base_tables(), "loca"))},
        {"OTTO without CFF or glyf", sfnt(kOtto, without(without(base_tables(), "glyf"), "loca"))},
        {"CFF2 only", sfnt(kOtto, with(without(without(base_tables(), "glyf"), "loca"),
                                       Table{"CFF2", make_cff({})}))},
        {"Macintosh cmap only",
         sfnt(kTrueType, with_cmap(base_tables(), cmap_table({Encoding{1, 0, cmap_format4({})}})))},
        {"symbol cmap only",
         sfnt(kTrueType, with_cmap(base_tables(), cmap_table({Encoding{3, 0, cmap_format4({})}})))},
        {"charstring type 1", sfnt(kOtto, cff_tables({.charstring_type = 1}))},
        {"CID-keyed without FDSelect", sfnt(kOtto, cff_tables({.cid = true, .fdselect = false}))},
    };
    for (const Case& c : cases) EXPECT_FALSE(parse_font(c.bytes).has_value()) << c.name;
}

TEST(ParseFont, accepts_every_single_font_header) {
    for (const std::uint32_t m : {kTrueType, 0x31000000u, magic("true"), magic("typ1"), magic("OTTO")}) {
        const auto font = parse_font(sfnt(m, base_tables()));
        ASSERT_TRUE(font.has_value()) << std::hex << m;
        EXPECT_FALSE(font->is_cff());
        EXPECT_EQ(quorl::glyph_index(*font, 'A'), 1u);
    }
}

TEST(ParseFont, reads_a_font_with_glyf_and_cff_as_truetype) {
    const auto font = parse_font(sfnt(kTrueType, with(base_tables(), Table{"CFF ", make_cff({})})));
    ASSERT_TRUE(font.has_value());
    EXPECT_FALSE(font->is_cff());
    EXPECT_EQ(quorl::glyph_outline(*font, 1).size(), 5u);
}

TEST(ParseFont, picks_the_last_acceptable_cmap_subtable) {
    const Bytes maps_a_to_1 = cmap_format4({Segment{'A', 'A', 1 - 'A', {}}});
    const Bytes maps_a_to_2 = cmap_groups(12, {Group{'A', 'A', 2}});
    const Bytes maps_a_to_3 = cmap_groups(12, {Group{'A', 'A', 3}});
    struct Case {
        const char* name;
        std::vector<Encoding> encodings;
        std::uint32_t glyph_of_a;
    };
    const Case cases[] = {
        {"3/1 then 3/10", {{3, 1, maps_a_to_1}, {3, 10, maps_a_to_2}}, 2},
        {"3/10 then 0/3", {{3, 10, maps_a_to_2}, {0, 3, maps_a_to_3}}, 3},
        {"3/1 then Macintosh", {{3, 1, maps_a_to_1}, {1, 0, maps_a_to_2}}, 1},
        {"symbol then 3/1", {{3, 0, maps_a_to_2}, {3, 1, maps_a_to_1}}, 1},
    };
    for (const Case& c : cases) {
        const auto font = parse_font(sfnt(kTrueType, with_cmap(base_tables(), cmap_table(c.encodings))));
        ASSERT_TRUE(font.has_value()) << c.name;
        EXPECT_EQ(quorl::glyph_index(*font, 'A'), c.glyph_of_a) << c.name;
    }
}

TEST(ParseFont, counts_65535_glyphs_without_maxp) {
    const auto font = parse_font(sfnt(kTrueType, without(base_tables(), "maxp")));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->num_glyphs, 65535);
    EXPECT_EQ(parse_font(sfnt(kTrueType, base_tables()))->num_glyphs, 2);
}

TEST(ParseFont, reads_zeros_past_the_end_of_the_data) {
    // A directory longer than the file: the entries past the end match nothing.
    Bytes bytes = sfnt(kTrueType, base_tables());
    bytes[5] = 200;
    auto font = parse_font(bytes);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(quorl::glyph_index(*font, 'A'), 1u);

    // An hmtx offset beyond the data reads as zero advances.
    std::vector<Table> tables = base_tables();
    Bytes data = sfnt(kTrueType, tables);
    const std::size_t hmtx_entry = 12 + 16 * 4;  // the fifth entry, "hmtx"
    ASSERT_EQ(std::memcmp(&data[hmtx_entry], "hmtx", 4), 0);
    data[hmtx_entry + 8] = 0x7F;
    font = parse_font(data);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(quorl::advance_width(*font, 1), 0);
}

TEST(ParseFont, sets_up_cff_outlines) {
    const auto plain = parse_font(sfnt(kOtto, cff_tables({})));
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->is_cff());
    EXPECT_TRUE(plain->subrs.empty());  // no Private DICT
    EXPECT_TRUE(plain->fontdicts.empty());
    EXPECT_EQ(quorl::glyph_outline(*plain, 0).size(), 3u);  // move, line, closing line

    const auto with_subrs = parse_font(sfnt(kOtto, cff_tables({.private_subrs = true})));
    ASSERT_TRUE(with_subrs.has_value());
    EXPECT_FALSE(with_subrs->subrs.empty());

    const auto cid = parse_font(sfnt(kOtto, cff_tables({.cid = true})));
    ASSERT_TRUE(cid.has_value());
    EXPECT_FALSE(cid->fontdicts.empty());
    EXPECT_FALSE(cid->fdselect.empty());
}

TEST(TypoMetrics, come_from_os2_or_nothing) {
    const auto font = parse_font(sfnt(kTrueType, with(base_tables(), Table{"OS/2", os2_table(900, -250, 40)})));
    ASSERT_TRUE(font.has_value());
    const auto metrics = quorl::typo_metrics(*font);
    ASSERT_TRUE(metrics.has_value());
    EXPECT_EQ(metrics->ascender, 900);
    EXPECT_EQ(metrics->descender, -250);
    EXPECT_EQ(metrics->line_gap, 40);
    EXPECT_FALSE(quorl::typo_metrics(*parse_font(sfnt(kTrueType, base_tables()))).has_value());
}

// Expected values from fonttools' dumps of the committed files.
TEST(BuiltinFonts, all_parse_with_their_header_metrics) {
    struct Case {
        const char* name;
        std::span<const std::uint8_t> bytes;
        bool cff;
        int glyphs, units_per_em, ascender, descender, line_gap;
    };
    namespace bf = quorl::builtin_fonts;
    const Case cases[] = {
        {"Inter Regular", bf::inter_regular_ttf(), false, 2333, 2048, 1984, -494, 0},
        {"Inter Medium", bf::inter_medium_ttf(), false, 2333, 2048, 1984, -494, 0},
        {"Geist Medium", bf::geist_medium_otf(), true, 975, 1000, 1005, -295, 0},
        {"Geist Mono Regular", bf::geistmono_regular_ttf(), false, 1159, 1000, 1005, -295, 0},
        {"lucide", bf::lucide_ttf(), false, 2235, 1000, 1000, 0, 90},
    };
    for (const Case& c : cases) {
        const auto font = parse_font({c.bytes.begin(), c.bytes.end()});
        ASSERT_TRUE(font.has_value()) << c.name;
        EXPECT_EQ(font->is_cff(), c.cff) << c.name;
        EXPECT_EQ(font->num_glyphs, c.glyphs) << c.name;
        EXPECT_EQ(quorl::units_per_em(*font), c.units_per_em) << c.name;
        const auto metrics = quorl::typo_metrics(*font);
        ASSERT_TRUE(metrics.has_value()) << c.name;
        EXPECT_EQ(metrics->ascender, c.ascender) << c.name;
        EXPECT_EQ(metrics->descender, c.descender) << c.name;
        EXPECT_EQ(metrics->line_gap, c.line_gap) << c.name;
    }
}

}  // namespace
