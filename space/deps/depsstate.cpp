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

std::optional<core::Toast> apply_event(DepsState& state, Event& event) {
    if (auto* check = std::get_if<DependencyCheckDone>(&event)) return apply_check_done(state, check->outcome);
    if (auto* update = std::get_if<DependencyUpdateDone>(&event))
        return apply_update_done(state, update->job, update->outcome, update->package);
    if (auto* list = std::get_if<DependencyListDone>(&event))
        replace_dependency_list(state.dependencies, std::move(list->list));
    else if (auto* licences = std::get_if<LicenceScanDone>(&event))
        apply_licence_report(state.dependencies, std::move(licences->report));
    return std::nullopt;
}

}  // namespace deps
