#pragma once
// What a finished Git operation of the project's Git column tells the user.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/git/history.h"
#include "space/git/status.h"

namespace git {

enum class GitOperation : std::uint8_t {
    StatusRead,
    CreateRepository,
    Pull,
    Push,
    Fetch,
    Publish,
    PublishPrivate,
    Commit,
    SwitchBranch,
};

// A Git job's report for one project folder. A report without an outcome
// only carries progress.
struct GitDone {
    std::string project;
    GitOperation operation = GitOperation::StatusRead;
    std::optional<std::expected<void, std::string>> outcome;
    bool final = true;  // the job has ended: the Git column is no longer busy
    // What was read after the action, when it was read.
    std::optional<StatusRead> status = std::nullopt;
    std::optional<HistoryRead> history = std::nullopt;
};

// The toast of an outcome: none for a good status read or for progress.
std::optional<core::Toast> git_done_toast(GitOperation operation,
                                          const std::optional<std::expected<void, std::string>>& outcome);

}  // namespace git
