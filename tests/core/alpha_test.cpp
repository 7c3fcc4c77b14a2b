#include "core/alpha.h"

#include <gtest/gtest.h>

#include <iterator>

#include "core/alpha_table.h"

namespace {

struct AlphaCase {
    std::uint32_t ch;
    bool letter;
    const char* what;
};

const AlphaCase alpha_cases[] = {
    {'A', true, "A"},
    {'Z', true, "Z"},
    {'a', true, "a"},
    {'z', true, "z"},
    {'@', false, "before A"},
    {'[', false, "after Z"},
    {'`', false, "before a"},
    {'{', false, "after z"},
    {'0', false, "digit"},
    {' ', false, "space"},
    {0x00A9, false, "copyright sign"},
    {0x00AA, true, "feminine ordinal indicator"},
    {0x00B5, true, "micro sign"},
    {0x00D7, false, "multiplication sign"},
    {0x00E9, true, "e acute"},
    {0x0301, false, "combining acute"},
    {0x03B1, true, "Greek alpha"},
    {0x0416, true, "Cyrillic zhe"},
    {0x05D0, true, "Hebrew alef"},
    {0x0628, true, "Arabic beh"},
    {0x0661, false, "Arabic-Indic digit one"},
    {0x093E, true, "Devanagari vowel sign aa, written as part of a letter"},
    {0x216B, true, "Roman numeral twelve, a letter number"},
    {0x24B6, true, "circled Latin capital A"},
    {0x2500, false, "box drawing"},
    {0x276F, false, "ornament"},
    {0x4E2D, true, "CJK ideograph"},
    {0xAC00, true, "Hangul syllable"},
    {0x1F600, false, "emoji"},
    {0x20000, true, "CJK extension B"},
    {0x10FFFF, false, "last code point"},
    {0x110000, false, "outside Unicode"},
    {0xFFFFFFFF, false, "largest value"},
};

}  // namespace

TEST(Alphabetic, letters_of_every_script_and_nothing_else) {
    for (const AlphaCase& c : alpha_cases)
        EXPECT_EQ(core::is_alphabetic(c.ch), c.letter) << c.what << " U+" << std::hex << c.ch;
}

TEST(Alphabetic, table_ranges_are_sorted_and_apart) {
    // The search depends on it; touching ranges would have been merged.
    const auto& table = core::alpha_data::table;
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_LE(table[i].first, table[i].last) << i;
        if (i > 0) {
            EXPECT_GT(table[i].first, table[i - 1].last + 1) << i;
        }
        // Both ends of every range are letters, and so is nothing just outside.
        EXPECT_TRUE(core::is_alphabetic(table[i].first));
        EXPECT_TRUE(core::is_alphabetic(table[i].last));
        EXPECT_FALSE(core::is_alphabetic(table[i].last + 1));
        if (table[i].first > 0) {
            EXPECT_FALSE(core::is_alphabetic(table[i].first - 1));
        }
    }
}
