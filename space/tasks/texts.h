#pragma once
// Small texts made from task data: the short title of a request, the
// points of a criteria text, a task's dates and why a task that works in the
// project folder has to wait.

#include <cstdint>
#include <optional>
#include <span>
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

// "Mar 5", "Mar 5 – Mar 9", "From Mar 5", "Until Mar 9"; nothing without
// dates. The year is not shown.
std::optional<std::string> date_range_text(const Task& task);
// For a task without a branch of its own: why it cannot start yet. Only one
// such task works in the project folder at a time, and none while git is
// changing the folder.
std::optional<std::string> folder_wait_reason(std::span<const Task> tasks, std::uint32_t id,
                                              std::string_view prefix, bool git_busy);

// Trims Unicode white space at both ends.
std::string trim_text(std::string_view text);
// The first `count` characters (Unicode scalar values).
std::string first_chars(std::string_view text, std::size_t count);
std::size_t char_count(std::string_view text);

}  // namespace tasks
