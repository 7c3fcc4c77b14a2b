#pragma once
// Character-level helpers of the shell: UTF-8 decoding and encoding, lower
// case, white space and word characters. Text is UTF-8 everywhere; invalid
// bytes decode as U+FFFD one byte at a time, so offsets always advance.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text.h"

namespace shell {

struct Decoded {
    char32_t ch;
    std::size_t length;  // bytes taken, at least 1
};

// The character starting at `at` (which must be < text.size()).
Decoded decode_at(std::string_view text, std::size_t at);
// The offset of the character boundary before `at` (0 stays 0).
std::size_t previous_boundary(std::string_view text, std::size_t at);
void append_utf8(std::string& out, char32_t ch);

// Like decode_at, but a byte that starts no valid character comes back as a
// stand-in of its own (U+DC80 to U+DCFF, which no valid UTF-8 holds), and
// append_keeping_bytes writes such a stand-in back as that very byte: words
// that pass through characters keep bytes that are not UTF-8 as they are.
Decoded decode_keeping_bytes(std::string_view text, std::size_t at);
void append_keeping_bytes(std::string& out, char32_t ch);
// The text with invalid sequences replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

// Simple lower-case mapping of one character (one character in, one out).
char32_t lower_char(char32_t ch);
// Lower case of a whole text, character by character.
std::string lower_text(std::string_view text);
std::string ascii_upper(std::string_view text);

// ASCII case, Unicode white space and its trim are core's.
using core::ascii_iequals;
using core::ascii_lower;
using core::is_white_space;
using core::trim_white_space;

// Letters and digits, for the punctuation word rule.
bool is_alphanumeric(char32_t ch);

}  // namespace shell
