#include "plat/linux/rawkeys.h"

#include <gtest/gtest.h>

TEST(RawKeys, key_symbols_give_their_characters) {
    struct Case {
        unsigned long keysym;
        std::string text;
    };
    const Case cases[] = {
        {0x61, "a"},                  // Latin-1 symbols are their code points
        {0xFC, "\xc3\xbc"},           // udiaeresis
        {0x20AC, "\xe2\x82\xac"},     // EuroSign
        {0x10065E5, "\xe6\x97\xa5"},  // a Unicode symbol: U+65E5
        {0x1000041, "A"},
        {0xFF0D, ""},  // Return: a key, not a character
        {0xFFE1, ""},  // Shift_L
        {0x0, ""},     // NoSymbol: the binding was already gone
    };
    for (const Case& c : cases) EXPECT_EQ(plat::rawkeys::keysym_text(c.keysym), c.text) << std::hex << c.keysym;
}

TEST(RawKeys, a_press_nobody_read_has_no_text) {
    // Without a reader (none was started here) nothing is waited for.
    EXPECT_FALSE(plat::rawkeys::text_of(12345, 8));
}
