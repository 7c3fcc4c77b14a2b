#pragma once
// The project scan job: which scan starts when one is asked for (a request
// made while a scan runs waits in the state's requested flags, so no second
// scan runs at once), and the scan thread's steps in their order, each
// result handed back as a scan event of the scan's id.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "space/scan/result.h"
#include "space/scan/state.h"

namespace scan {

// A new scan id from the process-wide counter; never 0.
std::uint64_t next_scan_id();

struct ScanRequest {
    std::uint64_t id = 0;
    bool full = false;    // the lists: apps, services, ports and the rest
    bool routes = false;  // the API routes
};

// Asks for a scan. With none running, records a new one as running and
// returns it to start; while one runs, adds the flags to the requested ones
// and returns nothing. A request for nothing starts nothing.
std::optional<ScanRequest> request_scan(ScanState& state, bool full, bool routes);
// After a scan has finished: the scan the requests made meanwhile ask for
// (recorded as running), else nothing.
std::optional<ScanRequest> start_requested_scan(ScanState& state);
// A scan that never started (its thread could not be made): nothing runs.
void scan_did_not_start(ScanState& state);

// What the scan thread runs; tests put their own in.
struct ScanSteps {
    std::function<ScanResult(const std::string& folder)> lists;
    std::function<std::vector<Route>(const std::string& folder)> routes;
    // Run once the lists have been handed over, never when that failed: the
    // licence scan starts there, with the scan's id, on a thread of its own.
    std::function<void(const std::string& folder, std::uint64_t id)> after_lists{};
};
// The real passes: scan_project_folder, and the code map's sources handed
// to the route patterns.
ScanSteps project_scan_steps();

// Hands one event to the UI thread; false when the UI has gone.
using ScanSend = std::function<bool(ScanEvent)>;

// The scan thread's body: the lists when asked (and after them the steps
// that follow the lists), then the routes when asked, then ScanFinished. A failed send ends it at once. A step that throws ends
// the steps, and ScanFinished is still sent so that the scan's running
// state always clears.
void run_project_scan(const std::string& folder, const ScanRequest& request, const ScanSteps& steps,
                      const ScanSend& send);

}  // namespace scan
