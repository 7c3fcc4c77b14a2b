#pragma once
// Cleaning of names that users type (workspace and card names).

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text.h"  // trim_white_space, which names are trimmed by

namespace core {

// Characters of a cleaned name.
inline constexpr std::size_t max_name_chars = 60;

// Trimmed, cut to its first max_name_chars characters, trimmed at the end
// again. May be empty.
std::string clean_name(std::string_view text);

}  // namespace core
