#pragma once
// Eco Mode's token numbers: the estimate of a text and the one way every Eco
// text writes a count.

#include <cstdint>
#include <string>
#include <string_view>

namespace eco {

// A text's estimated tokens: its UTF-8 bytes divided by 4, rounded up.
constexpr std::uint64_t text_tokens(std::string_view text) { return (text.size() + 3) / 4; }

// 999 -> "999", 12,340 -> "12.3k", 12,000 -> "12k", 999,999 -> "1000k", 1,500,000 -> "1.5M".
std::string format_tokens(std::uint64_t count);

}  // namespace eco
