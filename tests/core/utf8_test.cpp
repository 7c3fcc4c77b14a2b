/*
 * Checks decoding one character at a position, appending one as UTF-8, and telling where
 * characters begin. Broken input gives U+FFFD instead of an error.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

// A broken sequence has length 1, whatever its lead byte promised, so a caller who steps by length
// loses nothing after it: in "\xC3(" the bracket is still read next.
TEST(Utf8, decodes_valid_and_reads_broken_bytes_as_replacement) {
    struct Case {
        std::string text;
        std::uint32_t code;
        std::size_t length;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xC0\xAF", 0xFFFD, 1},          // overlong
        {"\xE0\x80\xAF", 0xFFFD, 1},      // overlong
        {"\xED\xA0\x80", 0xFFFD, 1},      // surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 1},  // above U+10FFFF
        {"\xE2\x82", 0xFFFD, 1},          // cut off
        {"\x80", 0xFFFD, 1},              // lone continuation
        {"\xC3(", 0xFFFD, 1},             // bad continuation
    };
    for (const Case& c : cases) {
        core::DecodedChar d = core::decode_utf8(c.text, 0);
        EXPECT_EQ(d.code, c.code) << testing::PrintToString(c.text);
        EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.text);
    }
}

TEST(Utf8, encodes_round_trip_and_replaces_invalid_values) {
    // Each pair stands on either side of a change in length: 0x7F takes one byte, 0x80 two.
    for (std::uint32_t code : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string out;
        core::append_utf8(out, code);
        core::DecodedChar d = core::decode_utf8(out, 0);
        EXPECT_EQ(d.code, code);
        EXPECT_EQ(d.length, out.size());
    }
    // Both values go to the same string, which shows that each appends its own replacement.
    std::string out;
    core::append_utf8(out, 0xD800);
    core::append_utf8(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, char_boundaries) {
    std::string text = "a\xC3\xA9\xE2\x82\xAC\x80";  // a, é, €, stray continuation
    // Eight entries for seven bytes: the end of the text is a boundary too. The stray byte at 6
    // starts a character of its own because the € before it is already complete.
    bool expected[] = {true, true, false, true, false, false, true, true};
    for (std::size_t pos = 0; pos <= text.size(); ++pos) EXPECT_EQ(core::is_char_boundary(text, pos), expected[pos]) << pos;
    EXPECT_FALSE(core::is_char_boundary(text, text.size() + 1));
}
