#pragma once
// Display texts the backlog views share: ages, change lines, pictures,
// folder and path shortening, and the parsed markdown a view keeps
// between frames. Pure functions; none touches the task store.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets/markdown.h"

namespace tasks {

// The one age text of the program: "just now", "5 min ago", "3 h ago",
// "yesterday", "4 days ago". A time after `now` is "just now".
std::string relative_time(std::uint64_t now, std::uint64_t time);

// One line of a task's changes: "M\tsrc/a.cpp". A line without a tab is a
// path with the status "M".
struct ChangeEntry {
    std::string status;  // one character
    std::string path;
    bool operator==(const ChangeEntry&) const = default;
};
ChangeEntry change_entry(std::string_view line);

// Ends with .png, .jpg, .gif, .jpeg or .webp, in any case.
bool is_picture(std::string_view path);
// Ends with a slash, or its last part has no dot.
bool is_folder(std::string_view path);

inline constexpr std::size_t kPathTailChars = 36;
// A long path as "…" and its end, cut at a slash or backslash where it can be.
std::string path_tail(std::string_view path);

// The blocks of the last markdown text a view showed, parsed again only when
// the text changes.
struct MarkdownCache {
    std::string source;
    std::vector<quorl::MarkdownBlock> blocks;
};
const std::vector<quorl::MarkdownBlock>& markdown_cache(MarkdownCache& cache, std::string_view text);

}  // namespace tasks
