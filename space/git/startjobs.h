#pragma once
// The start page's background jobs and folder steps: the clone job's thread
// and making a new project's folder.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "space/git/clone.h"

namespace git {

// A clone's progress report or its result.
struct CloneReport {
    std::uint64_t job = 0;
    std::optional<CloneProgress> progress;
    std::optional<CloneResult> result;
};

// Hands a report from the clone thread to the UI thread; true when the App
// is gone (the clone then stops).
using ClonePost = std::function<bool(CloneReport)>;

// Starts the thread "tessaloo-clone" for the request: its progress and then
// its result come back through `post` as reports of job `job`. The returned
// flag cancels it. The error says why the thread could not start.
std::expected<CancelFlag, std::string> start_clone_job(CloneRequest request, std::uint64_t job,
                                                            ClonePost post);

// Makes the folder (with its parents), a Git repository in it when asked and
// none is there, and the starting project file. The error is in plain words.
std::optional<std::string> create_project_folder(std::string_view folder, bool make_git_repository);

}  // namespace git
