#pragma once
// Reading and writing rules shared by the JSON record files: member look-up,
// two-element arrays, string maps, text lists and members kept unread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace app {

// The number's text as an unsigned decimal: one leading "+" allowed; any
// other non-digit, a bare sign, an empty text or a value past 64 bits is 0.
std::uint64_t unsigned_decimal(std::string_view text);
// unsigned_decimal of a number value; 0 for any other kind.
std::uint64_t unsigned_value(const core::Json& value);

// The value of member `key` of an object; a shared null for a missing member
// or a value that is not an object.
const core::Json& json_member(const core::Json& value, std::string_view key);

// The first two elements of an array when both are strings.
std::optional<std::pair<std::string, std::string>> string_pair(const core::Json& value);

// An array of at least two: (unsigned reading of a number first element or 0,
// whether the second is true).
std::optional<std::pair<std::uint64_t, bool>> number_flag_pair(const core::Json& value);

// Each pair as [n, flag], read back by number_flag_pair.
core::JsonArray number_flag_items(std::span<const std::pair<std::uint64_t, bool>> pairs);

// Each (key, text) as the member key: "text", in order.
core::JsonObject string_map_members(std::span<const std::pair<std::string, std::string>> pairs);

// The trimmed, non-empty texts of the string values of `first`, then of
// `middle` when it is an array, then of `last`.
std::vector<std::string> json_texts(std::span<const core::Json> first, const core::Json* middle = nullptr,
                                    std::span<const core::Json> last = {});

// Copies of the members whose key is not one of `known`, in order.
core::JsonObject other_members(const core::JsonObject& members, std::span<const std::string_view> known);

}  // namespace app
