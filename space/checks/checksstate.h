#pragma once
// The open project's API checks: its bench (loaded when it opens), and the
// run as its steps leave it: which run is the active one, its tally so far,
// and whether a failing end shows a toast.

#include <cstdint>
#include <optional>

#include "core/toast.h"
#include "space/checks/bench.h"
#include "space/checks/events.h"
#include "space/checks/results.h"

namespace checks {

struct ChecksState {
    std::optional<std::uint64_t> run;  // the active run
    bool report = true;                // a failing run shows a toast
    ChecksTally tally;
    BenchState bench;  // the open project's checks, saved requests and flows
};

// One step (or the end, `final`) of run `run`; a step of another run is
// dropped. The toast the end gives, if any.
std::optional<core::Toast> apply_checks_step(ChecksState& state, std::uint64_t run, bool final, const ChecksTally& tally);
std::optional<core::Toast> apply_event(ChecksState& state, const Event& event);

}  // namespace checks
