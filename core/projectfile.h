#pragma once
// A project's own files (its .tessaloo folder and what is in it) are read
// only where they really lie inside the project. A project folder received
// whole (an archive, a synced folder, a clone: git stores links) may hold a
// link that leads anywhere, and what it leads to is not the project's: a
// planted .tessaloo/manager.md leading to a private file would otherwise
// become the instructions sent to the Manager's provider. A link that stays
// inside the project is followed (a role kept elsewhere in the repository,
// say).

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/file.h"

namespace core {

// The refusal's words, after the file's name.
inline constexpr std::string_view kLeadsOutsideProject = "it is reached through a link that leads outside the project";

// Where `path` (a file or folder of `project`) really lies, links followed,
// when that is inside the project however ".." is taken; else why not (with
// outside_project set when a link leads out).
std::expected<std::filesystem::path, FileError> project_path(std::string_view project, std::string_view path);

// What a reader of a project file reads at most unless it says less: far
// past anything the program writes there.
inline constexpr std::size_t kMaxProjectFileBytes = 64 * 1024 * 1024;

// Why read_project_file would refuse the file, told without reading it:
// nothing when it would be read or is missing (or is a folder, which no
// reader takes for a file).
std::optional<FileError> project_file_refusal(std::string_view project, std::string_view path,
                                              std::size_t max_bytes = kMaxProjectFileBytes);

// read_file of a file of `project`, refused as project_path refuses it. The
// one reader of the files a project keeps for the program.
std::expected<std::string, FileError> read_project_file(std::string_view project, std::string_view path,
                                                        std::size_t max_bytes = kMaxProjectFileBytes);

}  // namespace core
