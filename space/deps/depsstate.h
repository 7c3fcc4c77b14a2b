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

namespace deps {

struct DepsState {
    std::optional<DependencyList> dependencies;
    std::optional<CheckSummary> check;
    bool checking = false;
    std::uint64_t checks = 0;  // checks that came back
    bool rescan_wanted = false;  // a job changed the packages: the project scan should run again
};

// A check came back; the toast it gives, if any.
std::optional<core::Toast> apply_check_done(DepsState& state, const std::expected<CheckSummary, std::string>& outcome);
// An install, update or rollback ended: all but a rollback ask for the scan again.
core::Toast apply_update_done(DepsState& state, UpdateJob job, UpdateOutcome outcome, const std::string& package);
// Applies any of the dependency jobs' reports; the toast it gives, if any.
std::optional<core::Toast> apply_event(DepsState& state, Event& event);

}  // namespace deps
