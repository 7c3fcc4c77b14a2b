#pragma once
// The open project's Git column as its jobs leave it: whether a job runs,
// what the last one read and its action's failure text.

#include <optional>
#include <string>

#include "core/toast.h"
#include "space/git/results.h"

namespace git {

struct GitState {
    bool busy = false;
    std::optional<StatusRead> status;
    std::optional<HistoryRead> history;
    std::optional<std::string> error;
};

// Takes a job's report: its reads replace the shown ones, its end frees the
// column. The toast it gives, if any.
std::optional<core::Toast> apply_git_done(GitState& state, const GitDone& done);

}  // namespace git
