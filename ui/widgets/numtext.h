// The initials of a name, as the avatars show them. A pure function.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorl {

// initials() stops collecting once it holds this many bytes.
constexpr std::size_t kMaxInitialsBytes = 8;

// Up to two initials of an ASCII name, upper-cased ("Ada Lovelace" -> "AL");
// initials outside ASCII are collected until an ASCII one follows or the
// text reaches kMaxInitialsBytes bytes.
std::string initials(std::string_view name);

} // namespace quorl
