#pragma once
// Applying the project tools' results on the UI thread: each updates what
// the App keeps for the open project and may show a toast. A result for a
// project that is no longer open is dropped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/wake.h"
#include "space/scan/runtimecard.h"
#include "space/scan/state.h"
#include "space/tasks/board.h"

namespace app {

struct App;

struct ProjectResults {
    bool git_busy = false;
    // The last Git job's reads, and its action's failure text.
    std::optional<git::StatusRead> git_status;
    std::optional<git::HistoryRead> git_history;
    std::optional<std::string> git_error;
    scan::ScanState scan;
    bool scan_changed = false;  // the scan in flight found something not shown before
    scan::FileIndex file_index;
    std::uint64_t file_index_serial = 0;   // of the newest read asked for
    bool file_index_reading = false;       // that read has not come back
    bool file_index_again = false;         // the files changed while it ran
    std::optional<deps::DependencyList> dependencies;
    std::optional<deps::CheckSummary> dependency_check;
    bool dependency_checking = false;
    std::uint64_t dependency_checks = 0;
    bool rescan_wanted = false;  // a job asked for the project scan again
    db::EditorInstall db_editor;
    std::optional<std::uint64_t> checks_run;  // the active API checks run
    bool checks_report = true;  // a failing run shows a toast
    checks::ChecksTally checks_tally;
    // A bench request or checks run waiting for this service to answer.
    std::optional<std::pair<std::uint64_t, services::BenchWait>> bench_waiting;
    std::optional<std::string> postgres_progress;
    // The project map's board, laid out from the last code map scan, and
    // whether a scan runs.
    tasks::BoardState board;
    bool code_map_running = false;
    std::vector<std::string> log;  // lines for the project's activity log
    // What the PATH runs of the tools the apps ask for, and whether an
    // install command the Stack card started still runs.
    scan::RuntimeProbeState runtime_probe;
    bool tool_command_running = false;
    bool stack_scan_started = false;  // the Stack card asked for the scan it shows
    std::string stack_project;         // whose probe and scan request the three above are
    std::vector<std::vector<scan::ToolRequirement>> probed_wants;  // the apps' needs the probe was run for
};

// False for an event of another kind.
bool apply_result_event(App& app, AppEvent& event);

}  // namespace app
