#pragma once
// Where git's work tree for a project lies, checked before anything of it
// is read: a project's .git/config can set core.worktree to any folder (even
// "/"), and a status or a file list would then walk all of that folder.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace git {

// Whether a work tree at `top` may be read for the project at `folder`:
// `top` is the folder or lies inside it, or is `holder`, the folder holding
// the ".git" nearest above the project (a project that is one folder of a
// larger repository). All three are real paths.
bool work_tree_fits(const std::filesystem::path& top, const std::filesystem::path& folder,
                    const std::optional<std::filesystem::path>& holder);

// Git's top folder for `folder`, as git names it, once it fits; else the
// plain-words reason nothing of it is read, or git's own failure.
std::expected<std::string, std::string> checked_work_tree(std::string_view folder);

}  // namespace git
