/*
 * Folds what the dependency jobs report into one DepsState and hands back the toast to show, if
 * there is one. apply_event picks the handler by the kind of event; a check and an update each
 * come in a short form that carries a summary and a full one that also changes `updates`.
 * load_dependency_state swaps the part that belongs to one project when another is opened, ending
 * the old job before its record is replaced.
 */
#include "space/deps/depsstate.h"

#include <chrono>
#include <cmath>

#include "plat/clock.h"
#include "space/deps/checkfile.h"

namespace deps {

// `checks` goes up for a failure too, while `check` keeps the last summary that succeeded.
std::optional<core::Toast> apply_check_done(DepsState& state, const std::expected<CheckSummary, std::string>& outcome) {
    state.checking = false;
    ++state.checks;
    if (outcome) state.check = *outcome;
    return dependency_check_toast(outcome);
}

// The outcome is not looked at for the rescan: a command that failed may still have changed
// packages. rollback_dependency asks its host for a rescan itself.
core::Toast apply_update_done(DepsState& state, UpdateJob job, UpdateOutcome outcome, const std::string& package) {
    if (job != UpdateJob::Rollback) state.rescan_wanted = true;
    return update_finished_toast(job, outcome, package);
}

namespace {

// The run log's stamps: seconds since local midnight.
double local_seconds_of_day() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(now).count();
    const auto offset = plat::local_utc_offset(static_cast<std::uint64_t>(seconds < 0 ? 0 : seconds));
    // fmod keeps the sign of its first operand, so a sum below zero needs a day added: 1000 s with
    // an offset of -3600 gives -2600, then 83800.
    double day = std::fmod(seconds + static_cast<double>(offset), 86400.0);
    return day < 0 ? day + 86400.0 : day;
}

std::optional<core::Toast> apply_check_finished(DepsState& state, CheckFinished& finished) {
    state.checking = false;
    ++state.checks;
    if (!finished.outcome) {
        state.check_error = finished.outcome.error();
        return dependency_check_toast(std::unexpected(finished.outcome.error()));
    }
    state.check_error.clear();
    const CheckSummary summary{finished.outcome->failed, finished.outcome->osv};
    state.check = summary;
    state.updates.check = std::move(*finished.outcome);
    ++state.updates.change_counter;
    // A failed save changes only the toast; the new result stays in `state` and is shown until the
    // project is left.
    if (auto saved = save_dependency_check(*state.updates.check, finished.project); !saved)
        return core::Toast{"The dependency check was not saved",
                           deps_check_path(finished.project) + ": " + saved.error(), core::ToastLevel::Error};
    return dependency_check_toast(summary);
}

std::optional<core::Toast> apply_run(DepsState& state, const RunEvent& event) {
    const RunApplied applied = apply_run_event(state.updates, event, local_seconds_of_day());
    if (!applied.finished) return std::nullopt;
    const CommandRun& run = *state.updates.run;
    // install_dependencies passes start_run the progress text first and the plain label second,
    // the reverse of an update, so an install is named by its title here.
    return apply_update_done(state, run.kind, applied.exit_code == 0 ? UpdateOutcome::Succeeded : UpdateOutcome::Failed,
                             run.kind == UpdateJob::Rollback || run.kind == UpdateJob::Update ? run.name : run.title);
}

}  // namespace

double run_log_clock() { return local_seconds_of_day(); }

void load_dependency_state(DepsState& state, const std::string& project) {
    // Opening the same project again keeps its running job and its log.
    if (state.loaded_project == project) return;
    // Another project's check and job report to nobody now: its job is ended
    // and neither holds this project's Check or jobs back.
    stop_run(state.updates, run_log_clock());
    state.checking = false;
    state.check_error.clear();
    state.loaded_project = project;
    // Must follow stop_run, which needs the run that this assignment drops.
    state.updates = UpdatesState{};
    state.updates.check = load_dependency_check(project);
    state.updates.history = load_history(project);
}

// The handlers move results out of `event`, so the caller should not read it afterwards.
std::optional<core::Toast> apply_event(DepsState& state, Event& event) {
    if (auto* finished = std::get_if<CheckFinished>(&event)) return apply_check_finished(state, *finished);
    if (auto* run = std::get_if<RunEvent>(&event)) return apply_run(state, *run);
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
