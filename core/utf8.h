#pragma once
// UTF-8 decoding and encoding for text that is never required to be valid:
// a broken byte reads as one U+FFFD and the reader moves on by one byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::uint32_t replacement_char = 0xFFFD;

struct DecodedChar {
    std::uint32_t code = replacement_char;
    std::size_t length = 1;  // bytes taken from the text, at least 1
};

// The character starting at byte `pos` (which must be < text.size()).
// Overlong forms, surrogates, values above U+10FFFF and cut-off sequences
// read as U+FFFD of length 1.
DecodedChar decode_utf8(std::string_view text, std::size_t pos);

// Appends `code` in UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void append_utf8(std::string& out, std::uint32_t code);

// `text` with every broken byte replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

// True when byte `pos` starts a character (or is the end of the text): it is
// not a continuation byte that belongs to a well-formed sequence before it.
bool is_char_boundary(std::string_view text, std::size_t pos);

}  // namespace core
