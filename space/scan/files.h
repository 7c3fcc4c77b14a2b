#pragma once
// The list of what a project folder holds: from git when the folder lies in
// a repository (tracked files and untracked ones that are not ignored),
// else from a walk of the folder. Runs git, so callers are background
// threads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

// At most this many paths are kept by project_files.
inline constexpr std::size_t kMaxListedFiles = 20000;

// Paths relative to `folder`, "/" between names; none when no ".git" lies in
// the folder or above it, when git's work tree lies elsewhere
// (git::checked_work_tree), when git cannot list it, or when the repository
// ignores the folder.
std::optional<std::vector<std::string>> git_file_list(std::string_view folder);
// Appends every file under `folder` (relative to `project`) to `files`,
// never entering links or the folders of tools and packages.
void walk_all_files(std::string_view project, std::string_view folder, std::vector<std::string>& files);
struct SizedFile {
    std::string path;  // relative, "/" between names
    std::uint64_t size = 0;
};
// The same walk of `folder`, each file with its size as the walk's own
// listing gave it.
void walk_sized_files(std::string_view folder, std::vector<SizedFile>& files);
// git_file_list, else the walk; at most kMaxListedFiles paths, none of them
// under .tessaloo/.
std::vector<std::string> project_files(std::string_view project);

}  // namespace scan
