#include "space/deps/depsstate.h"

namespace deps {

std::optional<core::Toast> apply_check_done(DepsState& state, const std::expected<CheckSummary, std::string>& outcome) {
    state.checking = false;
    ++state.checks;
    if (outcome) state.check = *outcome;
    return dependency_check_toast(outcome);
}

core::Toast apply_update_done(DepsState& state, UpdateJob job, UpdateOutcome outcome, const std::string& package) {
    if (job != UpdateJob::Rollback) state.rescan_wanted = true;
    return update_finished_toast(job, outcome, package);
}

}  // namespace deps
