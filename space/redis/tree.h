#pragma once
// The key list's rows: flat, or a tree of ":"-separated prefixes in which
// groups come before a level's own keys.

#include <set>
#include <string>
#include <vector>

#include "space/redis/keys.h"

namespace redis {

// Groups deeper than this are listed but never opened.
inline constexpr std::uint8_t kMaxTreeDepth = 20;

std::vector<ListRow> flat_rows(const std::vector<KeyRow>& keys);
std::vector<ListRow> build_key_tree(const std::vector<KeyRow>& keys, const std::set<std::string>& expanded);

}  // namespace redis
