#pragma once
// Small shared routines of the coding-agent area: the slug of a name, the
// permission-suggestion filter, the changed-files list with times, the code
// map's count pairs and the path order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace agents {

// Appends the slug form of `text`: ASCII letters, digits, "-", "." and "_"
// as they are, every other character as "-". Nothing is trimmed or lowered,
// but a "." that would follow another "." or end the slug becomes "-", since
// Git refuses branch names with ".." or a trailing ".".
void name_slug(std::string_view text, std::string& out);

// The elements of the arrays in order, copied, leaving out every object whose
// "type" is "setMode".
std::vector<core::Json> suggestion_items(std::span<const core::JsonArray* const> arrays);

// One entry of Git's short status: the two status letters (the first may be
// absent) and the path.
struct ChangedEntry {
    std::string path;
    std::optional<char> first;
    char second = ' ';
};
struct ChangedFile {
    std::string path;
    char change = 'M';     // 'A' added, 'M' modified, 'D' deleted
    std::int64_t time = 0;  // last write, seconds since the Unix epoch
};
// Added and modified files take their last-write time from the disk; deleted
// files, and files whose time cannot be read, take `fallback_time`.
void changed_files_with_times(std::string_view project, std::span<const ChangedEntry> entries,
                              std::int64_t fallback_time, std::vector<ChangedFile>& out);

// Code map element kinds by number, as map.json names them.
inline constexpr std::string_view kMapKindNames[] = {"feature", "component", "static", "api", "auth", "data",
                                                     "logic",   "lib",       "util",   "math", "function"};
// Each (kind, count) as a two-element array [name, count]; a kind outside the
// table is named "function".
std::vector<core::Json> map_count_pairs(std::span<const std::pair<std::uint8_t, std::uint64_t>> counts);

// Byte order of two paths' texts, a prefix first.
bool path_order(std::string_view a, std::string_view b);

}  // namespace agents
