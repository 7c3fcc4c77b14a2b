/*
 * Applies a finished or progressing job to the state and returns the toast to show, if there is
 * one.
 */
#include "space/pg/pgstate.h"

#include "space/pg/results.h"

namespace pg {

std::optional<core::Toast> apply_event(PgState& state, const Event& event) {
    const PostgresJobDone& done = std::get<PostgresJobDone>(event);
    if (const auto* progress = std::get_if<PostgresInstallProgress>(&done.job)) {
        state.progress = progress->line;
        return std::nullopt;
    }
    if (const auto* install = std::get_if<PostgresInstallFinished>(&done.job)) {
        // Cleared on success and failure alike, so no old progress line outlives the install.
        state.progress.reset();
        return install_finished_toast(install->outcome);
    }
    // The copy is the one case left; another job kind without its own branch would make std::get
    // throw.
    return data_copy_toast(std::get<PostgresCopyFinished>(done.job).outcome);
}

}  // namespace pg
