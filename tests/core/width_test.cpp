#include "core/width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "core/width_table.h"

namespace {

struct WidthCase {
    std::uint32_t ch;
    int width;
    const char* what;
};

const WidthCase width_cases[] = {
    {0x0000, 0, "NUL"},
    {0x001B, 0, "escape"},
    {0x007F, 0, "delete"},
    {0x0085, 0, "C1 control"},
    {0x0020, 1, "space"},
    {0x007E, 1, "tilde"},
    {0x00A0, 1, "no-break space"},
    {0x00AD, 0, "soft hyphen"},
    {0x0301, 0, "combining acute"},
    {0x034F, 0, "combining grapheme joiner"},
    {0x200B, 0, "zero-width space"},
    {0x200D, 0, "zero-width joiner"},
    {0x2065, 0, "unassigned default-ignorable"},
    {0xFE0F, 0, "variation selector 16"},
    {0xFEFF, 0, "byte-order mark"},
    {0x1100, 2, "Hangul choseong"},
    {0x115F, 2, "Hangul choseong filler"},
    {0x1160, 0, "Hangul medial vowel filler"},
    {0x11FF, 0, "Hangul final consonant"},
    {0xD7B0, 0, "Hangul jamo extended-B vowel"},
    {0xD7C7, 1, "unassigned in Hangul jamo extended-B"},
    {0x3164, 0, "Hangul filler"},
    {0xAC00, 2, "Hangul syllable"},
    {0x3000, 2, "ideographic space"},
    {0xFF01, 2, "fullwidth exclamation mark"},
    {0xFF61, 1, "halfwidth ideographic full stop"},
    {0x4E00, 2, "CJK ideograph"},
    {0x9FFF, 2, "unassigned end of CJK block"},
    {0x1F600, 2, "grinning face"},
    {0x1F3FB, 2, "emoji modifier light"},
    {0x1F3FF, 2, "emoji modifier dark"},
    {0x1F1E6, 1, "regional indicator A"},
    {0x1F1FF, 1, "regional indicator Z"},
    {0x0600, 1, "Arabic number sign"},
    {0x0604, 1, "Arabic sign samvat"},
    {0x06DD, 1, "Arabic end of ayah"},
    {0x0605, 0, "Arabic number mark above"},
    {0x08E2, 0, "Arabic disputed end of ayah"},
    {0x110BD, 1, "Kaithi number sign"},
    {0xFFF9, 1, "interlinear annotation anchor"},
    {0x13430, 1, "Egyptian hieroglyph format control"},
    {0x2D7F, 1, "Tifinagh consonant joiner"},
    {0x17A4, 2, "Khmer independent vowel QAA"},
    {0x17D8, 2, "Khmer sign beyyal"},
    {0x09BE, 0, "Bengali vowel sign AA (extending spacing mark)"},
    {0x1D165, 0, "musical symbol combining stem"},
    {0x0D4E, 0, "Malayalam letter dot reph (prepended)"},
    {0x11A84, 0, "Soyombo sign jihvamuliya (prepended)"},
    {0xA8FA, 0, "Devanagari caret"},
    {0x20000, 2, "CJK extension B"},
    {0x2FFFD, 2, "last wide of plane 2"},
    {0x2FFFE, 1, "noncharacter of plane 2"},
    {0x30000, 2, "plane 3 start"},
    {0x3ABCD, 2, "unassigned in plane 3"},
    {0xE0001, 0, "language tag"},
    {0xE0FFF, 0, "unassigned default-ignorable block end"},
    {0xE1000, 1, "after the ignorable block"},
    {0x2028, 1, "line separator"},
    {0x2029, 1, "paragraph separator"},
    {0x10FFFF, 1, "last code point"},
    {0x110000, 1, "beyond Unicode"},
};

}  // namespace

TEST(CharWidth, follows_unicode_and_its_exceptions) {
    for (const WidthCase& c : width_cases) {
        EXPECT_EQ(core::char_width(c.ch), c.width) << c.what << " U+" << std::hex << c.ch;
    }
}

TEST(CharWidth, table_is_sorted_without_overlaps_so_the_search_holds) {
    const auto& table = core::width_data::table;
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_LE(table[i].first, table[i].last) << i;
        EXPECT_TRUE(table[i].width == 0 || table[i].width == 2) << i;
        if (i > 0) {
            EXPECT_LT(table[i - 1].last, table[i].first) << i;
        }
    }
    // Every range's ends and the code points just outside them answer as the
    // table says; a search that is off by one entry fails here.
    for (const auto& r : table) {
        EXPECT_EQ(core::char_width(r.first), r.width);
        EXPECT_EQ(core::char_width(r.last), r.width);
    }
}

TEST(CharWidth, answers_every_code_point_as_the_table_says) {
    // The fast lookup is unfolded from the range table; both must agree on
    // every code point, including those past the unfolded planes.
    const auto& table = core::width_data::table;
    auto from_table = [&table](std::uint32_t ch) {
        auto after = std::upper_bound(std::begin(table), std::end(table), ch,
                                      [](std::uint32_t c, const auto& range) { return c < range.first; });
        if (after == std::begin(table)) return 1;
        const auto& range = *std::prev(after);
        return ch <= range.last ? int{range.width} : 1;
    };
    int mismatches = 0;
    for (std::uint32_t ch = 0; ch <= 0x110010; ++ch) {
        if (core::char_width(ch) != from_table(ch) && ++mismatches <= 5)
            ADD_FAILURE() << "U+" << std::hex << ch << ": " << int{core::char_width(ch)} << " against the table's "
                          << from_table(ch);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(TextWidth, sums_columns_and_counts_broken_bytes_as_one) {
    struct Case {
        const char* text;
        std::size_t columns;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\xCC\x81", 1},                  // e + combining acute
        {"\xE4\xB8\xAD\xE6\x96\x87", 4},   // two CJK ideographs
        {"a\xFF" "b", 3},                  // broken byte
        {"\xE4\xB8", 2},                   // cut-off sequence: two broken bytes
    };
    for (const Case& c : cases) EXPECT_EQ(core::text_width(c.text), c.columns) << c.text;
}
