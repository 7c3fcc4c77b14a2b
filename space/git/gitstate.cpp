/*
 * Folds a job's report into the Git state that the column shows.
 */
#include "space/git/gitstate.h"

namespace git {

std::optional<core::Toast> apply_git_done(GitState& state, const GitDone& done) {
    if (done.final) state.busy = false;
    // A report without an outcome keeps the earlier error; a successful outcome clears it.
    if (done.outcome) state.error = done.outcome->has_value() ? std::nullopt : std::optional(done.outcome->error());
    if (done.status) state.status = done.status;
    if (done.history) state.history = done.history;
    if (done.operation == GitOperation::Commit && done.outcome && done.outcome->has_value()) ++state.commits;
    return git_done_toast(done.operation, done.outcome);
}

}  // namespace git
