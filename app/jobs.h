#pragma once
// The start page's background jobs and folder steps: the clone job's thread,
// the state of a destination folder, and making a new project's folder.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/wake.h"
#include "space/git/clone.h"

namespace app {

enum class FolderState : std::uint8_t {
    Missing = 0,
    Empty = 1,
    HoldsEntries = 2,
    NotAFolder = 3,  // exists but cannot be listed (a file, or no access)
};
FolderState folder_state(std::string_view path);

// Starts the thread "tessaloo-clone" for the request: its progress and then
// its result come back as CloneReport events of job `job`. The returned flag
// cancels it. The error says why the thread could not start.
std::expected<git::CancelFlag, std::string> start_clone_job(git::CloneRequest request, std::uint64_t job,
                                                            WakeHandle wake);

// Makes the folder (with its parents), a Git repository in it when asked and
// none is there, and the starting project file. The error is in plain words.
std::optional<std::string> create_project_folder(std::string_view folder, bool make_git_repository);

// The set-up wizard's default project name: the folder's own name, or "app"
// when the path has none (a bare drive or root).
std::string project_name_from_path(std::string_view path);

}  // namespace app
