#pragma once
// Tests on a project's files by name alone: the vault category of a file,
// whether a name or a relative path is project source code, and which Git
// branch a folder is on (the one test that reads files).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The numbers are the order in which the vault lists its categories.
enum class VaultCategory : std::uint8_t { Env = 0, Config = 1, Database = 2 };

// `file_name` is the last component of a path.
std::optional<VaultCategory> vault_category(std::string_view file_name);

bool is_source_file(std::string_view file_name);

// `path` is relative to the project folder, '/' or '\' between components.
// False for build output, installed dependencies, tests and hidden folders.
bool is_source_path(std::string_view path);

// The branch of the nearest folder from `folder` upwards that holds ".git":
// the branch name, a short commit id for a detached HEAD, or nothing.
std::optional<std::string> git_branch(const std::string& folder);

}  // namespace core
