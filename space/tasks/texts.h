#pragma once
// Small texts made from task data: the short title of a request and the
// points of a criteria text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/tasks/store.h"

namespace tasks {

inline constexpr std::size_t kShortTitleChars = 60;

// The first non-blank line, cut at a blank near 60 characters with "…";
// "New feature" (and so on) for a blank text.
std::string short_title(std::string_view text, TaskKind kind);
// One line without its "- ", "* ", "1. " or "1) " mark; nothing when blank.
std::optional<std::string> clean_list_line(std::string_view line);
// The cleaned lines; a single one is split into its sentences.
std::vector<std::string> text_points(std::string_view text);

// Trims Unicode white space at both ends.
std::string trim_text(std::string_view text);
// The first `count` characters (Unicode scalar values).
std::string first_chars(std::string_view text, std::size_t count);
std::size_t char_count(std::string_view text);

}  // namespace tasks
