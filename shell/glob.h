#pragma once
// Wildcard expansion: a word holding an active * becomes the names of the
// files and folders it matches, sorted without regard to letter case. * is
// the only wildcard; / and \ both separate folders.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// One character of an expanded word. Only a * typed outside quotes carries
// the wildcard flag.
struct GlobChar {
    char32_t ch = 0;
    bool wildcard = false;
    bool operator==(const GlobChar&) const = default;
};

using GlobText = std::vector<GlobChar>;

GlobText glob_chars(std::string_view text, bool wildcard_stars);
std::string chars_to_text(const GlobText& chars);
bool has_wildcard(const GlobText& chars);

// The matching paths, sorted with path_less; empty when nothing matches.
// Never fails: folders that cannot be read contribute nothing.
std::vector<std::string> glob_expand(const GlobText& pattern);

// Whether `name` matches one segment of a pattern (no separators in it).
bool segment_matches(const GlobText& segment, std::string_view name);

// Orders by the full lower-case form, byte by byte, a proper prefix first.
bool path_less(std::string_view a, std::string_view b);
// Stable sort by path_less.
void sort_paths(std::vector<std::string>& paths);

}  // namespace shell
