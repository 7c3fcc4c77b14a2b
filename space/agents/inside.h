#pragma once
// Paths named by project data (task files, process folders) resolved
// against a root folder, with ".." and links followed, so that only what
// really lies inside the root is used.

#include <filesystem>
#include <optional>
#include <string_view>

namespace agents {

// `root` joined with `relative`, made canonical as far as it exists; nothing
// when the result is not the root or below it, or the root cannot be read.
// An absolute `relative` replaces the root and so lands outside it.
std::optional<std::filesystem::path> resolved_inside(const std::filesystem::path& root, std::string_view relative);

}  // namespace agents
