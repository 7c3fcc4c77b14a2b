/*
 * Runs the text helpers over tables of inputs and expected results. The ASCII helpers work on
 * bytes and must leave those from 0x80 up alone, even where they spell an accented letter or a
 * no-break space. The white space helpers work on Unicode characters read from UTF-8, and keep
 * broken bytes instead of trimming them. Rows with a NUL inside use the sv suffix, because a plain
 * literal turned into a string_view would end at the NUL.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(Text, ascii_lower_changes_only_ascii_capitals) {
    struct Case {
        std::string_view text, lowered;
    } cases[] = {
        {"", ""},
        {"Hello WORLD", "hello world"},
        {"@AZ[`az{", "@az[`az{"},                  // the bytes either side of each letter range
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // É stays É: UTF-8 bytes pass through
        {"\xC0\xDA\xFF", "\xC0\xDA\xFF"},            // high bytes of Latin-1 capitals are not folded
        {"A\0B"sv, "a\0b"sv},
    };
    // PrintToString shows control characters and broken bytes as escapes, so the failing row can
    // be recognised.
    for (const Case& c : cases) EXPECT_EQ(core::ascii_lower(c.text), c.lowered) << testing::PrintToString(c.text);
}

TEST(Text, ascii_case_insensitive_comparisons) {
    // The last row is é against É, whose second bytes 0xA9 and 0x89 are also 0x20 apart: folding
    // by that bit alone would wrongly call them equal. An empty b is a prefix of any text, hence
    // "abc" with "" is unequal but starts with it.
    struct Case {
        std::string_view a, b;
        bool equal, starts;  // a == b, a starts with b
    } cases[] = {
        {"", "", true, true},
        {"abc", "", false, true},
        {"", "a", false, false},
        {"Content-Length", "content-length", true, true},
        {"Content-Length: 3", "CONTENT-LENGTH", false, true},
        {"Content", "Content-Length", false, false},
        {"a[", "A{", false, false},  // '[' and '{' are 0x20 apart but not letters
        {"\xC3\xA9", "\xC3\x89", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ascii_iequals(c.a, c.b), c.equal) << c.a << " | " << c.b;
        EXPECT_EQ(core::ascii_istarts_with(c.a, c.b), c.starts) << c.a << " | " << c.b;
    }
}

TEST(Text, trim_removes_the_given_blanks_at_either_end) {
    // start and end are what remains after trimming that one side. The three blank sets differ in
    // reach: ascii_space takes all six ASCII blanks, line_blanks leaves \v and \f, and
    // space_and_tab leaves line ends too, so " \tx\r\n" becomes "x\r\n".
    struct Case {
        std::string_view text, blanks, trimmed, start, end;
    } cases[] = {
        {"", core::ascii_space, "", "", ""},
        {" \t\r\n\v\f", core::ascii_space, "", "", ""},
        {" a b ", core::ascii_space, "a b", "a b ", " a b"},
        {"\t\r\nword\r\n", core::ascii_space, "word", "word\r\n", "\t\r\nword"},
        {"\v\fx\f", core::ascii_space, "x", "x\f", "\v\fx"},
        {"\v\fx\f", core::line_blanks, "\v\fx\f", "\v\fx\f", "\v\fx\f"},
        {"\r\n x \r\n", core::line_blanks, "x", "x \r\n", "\r\n x"},
        {" \tx\r\n", core::space_and_tab, "x\r\n", "x\r\n", " \tx\r\n"},
        {"\xC2\xA0x\xC2\xA0", core::ascii_space, "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
        {"\0x\0"sv, core::ascii_space, "\0x\0"sv, "\0x\0"sv, "\0x\0"sv},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::trim(c.text, c.blanks), c.trimmed) << testing::PrintToString(c.text);
        EXPECT_EQ(core::trim_start(c.text, c.blanks), c.start) << testing::PrintToString(c.text);
        EXPECT_EQ(core::trim_end(c.text, c.blanks), c.end) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(core::trim(" \f x \v "), "x");  // the default blanks are ascii_space
}

TEST(Text, strip_quotes_removes_every_quote_mark_at_either_end) {
    // The marks need not pair up: a lone leading one goes, and so do both kinds when nested. The
    // apostrophe in it's stays because it is not at an end, and a backquote is no quote mark here.
    struct Case {
        std::string_view text, stripped;
    } cases[] = {
        {"", ""},
        {"\"\"", ""},
        {"'x'", "x"},
        {"\"'x'\"", "x"},
        {"\"x", "x"},
        {" \"x\" ", " \"x\" "},  // blanks are not trimmed first
        {"\"it's\"", "it's"},
        {"`x`", "`x`"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::strip_quotes(c.text), c.stripped) << c.text;
}

TEST(Text, is_blank_holds_only_for_blanks) {
    // An empty text counts as blank whatever the set, as it holds nothing outside it.
    struct Case {
        std::string_view text, blanks;
        bool blank;
    } cases[] = {
        {"", core::ascii_space, true},
        {" \t\r\n\v\f", core::ascii_space, true},
        {" \t\r\n", core::line_blanks, true},
        {"\f", core::line_blanks, false},
        {"\r\n", core::space_and_tab, false},
        {" . ", core::ascii_space, false},
        {"\xC2\xA0", core::ascii_space, false},
        {"\0"sv, core::ascii_space, false},
    };
    for (const Case& c : cases) EXPECT_EQ(core::is_blank(c.text, c.blanks), c.blank) << testing::PrintToString(c.text);
    EXPECT_TRUE(core::is_blank("\v"));
}

TEST(Text, is_ascii_space_is_the_ascii_space_set) {
    // Covers every byte value. Those from 128 up turn negative where char is signed, so the
    // function must cope with negative input.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        EXPECT_EQ(core::is_ascii_space(c), core::ascii_space.find(c) != std::string_view::npos) << b;
    }
}

TEST(Text, is_white_space_is_the_unicode_white_space_set) {
    // Both lists sit close to the borders of the set: 0x2000 and 0x200A are in, their outer
    // neighbours 0x1FFF and 0x200B are out.
    const std::uint32_t white[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20,   0x85,   0xA0,   0x1680, 0x2000,
                                   0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    const std::uint32_t other[] = {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x9F, 0xA1, 0x180E,
                                   0x1FFF, 0x200B, 0x2027, 0x202A, 0x2060, 0xFEFF, 0xFFFD, 0x10FFFF};
    for (std::uint32_t c : white) EXPECT_TRUE(core::is_white_space(c)) << std::hex << c;
    for (std::uint32_t c : other) EXPECT_FALSE(core::is_white_space(c)) << std::hex << c;
}

TEST(Text, trim_white_space_removes_unicode_white_space) {
    // A white space character is removed as a whole sequence or not at all. In " \xA0x \xC2" the
    // 0xA0 lacks its lead byte and so is kept, and the broken 0xC2 at the end also shields the
    // blank before it from trimming.
    struct Case {
        std::string_view text, trimmed, start, end;
    } cases[] = {
        {"", "", "", ""},
        {" \t\r\n", "", "", ""},
        {"\xE3\x80\x80name\xC2\xA0", "name", "name\xC2\xA0", "\xE3\x80\x80name"},  // U+3000, U+00A0
        {"\xE2\x80\xA8x\xE2\x80\x8A", "x", "x\xE2\x80\x8A", "\xE2\x80\xA8x"},     // U+2028, U+200A
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},     // U+200B is not white space
        {" \xA0x \xC2", "\xA0x \xC2", "\xA0x \xC2", " \xA0x \xC2"},               // broken bytes are kept
        {"x \xC2\xA0\xC2", "x \xC2\xA0\xC2", "x \xC2\xA0\xC2", "x \xC2\xA0\xC2"},
        // Trailing ASCII after other text: plain, after a white space that is
        // not ASCII, after a broken byte, and a lead byte whose sequence the
        // trailing blank cuts short.
        {"ab  ", "ab", "ab  ", "ab"},
        {"ab\xC2\xA0 \t", "ab", "ab\xC2\xA0 \t", "ab"},
        {"ab\xE3\x80\x80\n", "ab", "ab\xE3\x80\x80\n", "ab"},
        {"ab\xC2  ", "ab\xC2", "ab\xC2  ", "ab\xC2"},
        {"\xE3\x80 x", "\xE3\x80 x", "\xE3\x80 x", "\xE3\x80 x"},
        {"\xE3\x80\x80 \xC2\xA0 ", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::trim_white_space(c.text), c.trimmed) << testing::PrintToString(c.text);
        EXPECT_EQ(core::trim_white_space_start(c.text), c.start) << testing::PrintToString(c.text);
        EXPECT_EQ(core::trim_white_space_end(c.text), c.end) << testing::PrintToString(c.text);
    }
}

}  // namespace
