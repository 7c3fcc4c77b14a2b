#pragma once
// The open project's dependencies as the dependency jobs leave them: the
// list with its licences, the last check and whether one runs.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/deps/events.h"
#include "space/deps/results.h"
#include "space/deps/jobs.h"
#include "space/deps/run.h"

namespace deps {

struct DepsState {
    std::optional<DependencyList> dependencies;
    std::optional<CheckSummary> check;
    bool checking = false;
    std::string check_error;  // why the last check gave no result; empty once one did
    std::uint64_t checks = 0;  // checks that came back
    bool rescan_wanted = false;  // a job changed the packages: the project scan should run again

    UpdatesState updates;        // the last check, the saved updates and the running job
    std::string loaded_project;  // whose deps-check.json and history `updates` holds
    bool view_open = false;      // the Dependencies view is shown
    std::optional<std::vector<Declared>> declared;  // the project's declared packages; none while unread
    std::uint64_t declared_revision = 0;            // of the read they were taken from
    std::string search;
    std::uint8_t filter = 2;  // 0 Other, 1 Dev tools, 2 All, 3 Outdated, 4 Vulnerable
};

// Seconds since local midnight, as the run log stamps its lines.
double run_log_clock();
// Reads the project's last check and its update history, once per project.
void load_dependency_state(DepsState& state, const std::string& project);

// A check came back; the toast it gives, if any.
std::optional<core::Toast> apply_check_done(DepsState& state, const std::expected<CheckSummary, std::string>& outcome);
// An install, update or rollback ended: all but a rollback ask for the scan again.
core::Toast apply_update_done(DepsState& state, UpdateJob job, UpdateOutcome outcome, const std::string& package);
// Applies any of the dependency jobs' reports; the toast it gives, if any.
std::optional<core::Toast> apply_event(DepsState& state, Event& event);

}  // namespace deps
