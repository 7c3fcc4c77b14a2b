#pragma once
// Services of tasks that work in the project folder itself: the folder's
// state recorded before the task starts and the files changed since, the
// folders a job may change, and whether any work waits to be done.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/tasks/store.h"

namespace tasks {

// In a Git repository a commit under refs/tessaloo/in-place/<num>; elsewhere
// .tessaloo/in-place/<num>.tsv. A snapshot that exists already is kept.
std::expected<void, std::string> take_in_place_snapshot(std::string_view project, std::uint32_t num);
// Paths added, removed or changed since the snapshot; empty without one.
std::vector<std::string> in_place_changes(std::string_view project, std::uint32_t num);
void drop_in_place_snapshot(std::string_view project, std::uint32_t num);

// A job's "touch" list, else the member's scope text split at commas; only
// project-relative paths without "..", a drive or a root are kept, so no
// scope reaches outside the project.
std::vector<std::string> job_scope(const Task& task, std::optional<std::size_t> job, std::string_view member_scope);
// A relative path that stays inside the folder it is relative to.
bool is_contained_relative_path(std::string_view path);
// The entries of a list that pass is_contained_relative_path.
std::vector<std::string> contained_paths(const std::vector<std::string>& paths);

}  // namespace tasks
