#pragma once
// Trimming and cleaning of names that users type (workspace and card names).

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Unicode White_Space.
bool is_white_space(std::uint32_t ch);

// `text` without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

// Characters of a cleaned name.
inline constexpr std::size_t max_name_chars = 60;

// Trimmed, cut to its first max_name_chars characters, trimmed at the end
// again. May be empty.
std::string clean_name(std::string_view text);

}  // namespace core
