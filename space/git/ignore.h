#pragma once
// git's ignore rules: the patterns of a .gitignore, info/exclude or the
// user's excludes file, and whether a path is ignored by a stack of them,
// the later ones (the deeper folders) winning, the last match in each.

#include <string>
#include <string_view>
#include <vector>

namespace git {

struct IgnorePattern {
    std::string pattern;  // without "!", the leading "/" and the trailing "/"
    std::string base;     // the folder of the file it came from, "" or "dir/"
    bool negated = false;
    bool folders_only = false;
    bool anchored = false;  // matched from `base` on, not against the name alone
};

// The patterns of one file's text, found in the folder `base` ("" or "dir/").
std::vector<IgnorePattern> parse_ignore_file(std::string_view text, std::string_view base);

// git's wildcard match with path names: "*" and "?" never match "/", "**"
// between slashes matches any folders, "[...]" a class (with "!" or "^").
bool wildcard_match(std::string_view pattern, std::string_view text);

// Whether `path` (relative to the checkout's top) is ignored by `patterns`,
// the later winning. A folder that is ignored ignores what is in it: the
// caller does not look inside.
bool is_ignored(const std::vector<IgnorePattern>& patterns, std::string_view path, bool is_folder);

}  // namespace git
