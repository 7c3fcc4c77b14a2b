#pragma once
// Git's record: the open project's Git column as its jobs leave it (whether
// a job runs, what the last one read and its action's failure text), the
// start page's forms and jobs, and the set-up wizard while it is open.

#include <cstdint>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/git/results.h"
#include "space/git/startpage.h"
#include "space/git/wizard.h"

namespace git {

struct GitState {
    bool busy = false;
    std::optional<StatusRead> status;
    std::optional<HistoryRead> history;
    std::optional<std::string> error;
    // Commits the column's jobs made: the card empties its message field
    // when this moves, and keeps the message when a commit failed.
    std::uint64_t commits = 0;
    StartState start;                   // the start page's clone, dialogs and set-up
    std::optional<SetupWizard> wizard;  // the set-up wizard, while open
};

// Takes a job's report: its reads replace the shown ones, its end frees the
// column. The toast it gives, if any.
std::optional<core::Toast> apply_git_done(GitState& state, const GitDone& done);

}  // namespace git
