#pragma once
// Small text helpers shared across the tree: ASCII case folding, trimming by
// a set of blank bytes, and trimming by Unicode White_Space.
//
// The ASCII helpers work on bytes: only 'A'..'Z' change case, and every other
// byte (UTF-8 sequences included) passes through untouched. They do not
// depend on the C locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// ASCII white space: space, \t, \n, \v, \f and \r.
inline constexpr std::string_view ascii_space = " \t\n\v\f\r";
// The blanks of a line of output or a typed field: space, \t, \r and \n,
// without \v and \f.
inline constexpr std::string_view line_blanks = " \t\r\n";
// Space and tab only.
inline constexpr std::string_view space_and_tab = " \t";

// True for the bytes of ascii_space.
constexpr bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with 'A'..'Z' lowered; every other byte as it was.
std::string ascii_lower(std::string_view text);

// Equal when ASCII letters are compared without case.
bool ascii_iequals(std::string_view a, std::string_view b);

// `text` starts with `prefix`, ASCII letters compared without case.
bool ascii_istarts_with(std::string_view text, std::string_view prefix);

// `text` without the bytes of `blanks` at either end (at the start, at the
// end). A text of blanks only gives an empty view.
std::string_view trim(std::string_view text, std::string_view blanks = ascii_space);
std::string_view trim_start(std::string_view text, std::string_view blanks = ascii_space);
std::string_view trim_end(std::string_view text, std::string_view blanks = ascii_space);

// `text` without '"' and '\'' at either end, however many and mixed.
std::string_view strip_quotes(std::string_view text);

// True when `text` holds only bytes of `blanks` (or nothing).
bool is_blank(std::string_view text, std::string_view blanks = ascii_space);

// Unicode White_Space.
constexpr bool is_white_space(std::uint32_t ch) {
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

// `text` without Unicode white space at either end (at the start, at the
// end). Broken UTF-8 reads as U+FFFD, which is not white space.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

}  // namespace core
