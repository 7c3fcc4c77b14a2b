#pragma once
// The open project's API checks: its bench (loaded when it opens), and the
// run as its steps leave it: which run is the active one, its tally so far,
// and whether a failing end shows a toast.

#include <cstdint>
#include <optional>

#include "core/toast.h"
#include "space/checks/bench.h"
#include "space/checks/benchrun.h"
#include "space/checks/events.h"
#include "space/checks/mapstatus.h"
#include "space/checks/results.h"

namespace checks {

// What the bench's views keep between frames; nothing of it is saved.
struct BenchView {
    bool open = false;
    bool panel_open = true;
    std::optional<std::string> selected{};                          // endpoint key: its request panel is open
    std::optional<std::pair<std::string, std::size_t>> step{};      // the flow step the panel shows
    std::optional<std::size_t> focus{};                             // endpoint to centre the map on
    bool map_dirty = false;                                         // layout changed, not yet saved
    std::string search{};
    std::int32_t grouping = 0;    // 0 by resource, 1 by file
    std::int32_t answer_tab = 0;  // 0 body, 1 headers
    std::uint64_t rows_key = 0;   // of the route list's rows below
    std::vector<RouteRow> rows{};
};

struct ChecksState {
    std::optional<std::uint64_t> run;  // the active run
    bool report = true;                // a failing run shows a toast
    ChecksTally tally;
    BenchState bench;  // the open project's checks, saved requests and flows
    RequestEditor editor;
    std::optional<std::size_t> selected_request;  // of bench.requests
    std::optional<std::expected<Response, std::string>> answer;  // the editor request's, or a flow's last
    std::string flow_edit;                                        // the flow edit field
    std::optional<std::string> flow_edit_message;
    std::optional<BenchRun> bench_run;  // the one recorded run
    std::uint64_t last_run_id = 0;      // only grows
    // The checks ("METHOD url") and flows (by name) the run that started by
    // itself left for the user, with why.
    std::vector<std::pair<std::string, std::string>> held;
    BenchView view{};
};

// A project opened (with its bench) or closed (an empty one): the run of
// the one before is told to stop and everything of it goes; run ids go on
// growing.
void reset_bench(ChecksState& state, BenchState bench);

// One step (or the end, `final`) of run `run`; a step of another run is
// dropped. The toast the end gives, if any.
std::optional<core::Toast> apply_checks_step(ChecksState& state, std::uint64_t run, bool final, const ChecksTally& tally);
// A run's message goes through `host` (its saves and notices).
std::optional<core::Toast> apply_event(ChecksState& state, Event& event, const BenchHost& host);

}  // namespace checks
