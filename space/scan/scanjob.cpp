/*
 * Starts scans one at a time and runs their passes. request_scan and start_requested_scan both end
 * in record_running, which names the new scan as pending in the state before its thread exists.
 * run_project_scan touches no ScanState: what it finds travels only through the send callback, as
 * events for the pending scan. The state functions take no lock, so calls on one ScanState must
 * not overlap; the id counter alone is atomic.
 */
#include "space/scan/scanjob.h"

#include <atomic>
#include <exception>
#include <utility>

#include "space/scan/pass.h"
#include "space/scan/mapbuild.h"
#include "space/scan/routes.h"

namespace scan {

namespace {

// Marks as owed just the passes this scan will run, and raises the generation so that the start
// itself shows as a change.
ScanRequest record_running(ScanState& state, bool full, bool routes) {
    ScanRequest request{next_scan_id(), full, routes};
    state.pending = request.id;
    state.lists_pending = full;
    state.routes_pending = routes;
    ++state.generation;
    return request;
}

}  // namespace

std::uint64_t next_scan_id() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t id = counter.fetch_add(1) + 1;
    // Only after 2^64 scans does it come round to 0, which means "none".
    while (id == 0) id = counter.fetch_add(1) + 1;
    return id;
}

std::optional<ScanRequest> request_scan(ScanState& state, bool full, bool routes) {
    if (!full && !routes) return std::nullopt;
    // Flags are added, not replaced: asking for the lists and then for the routes during one scan
    // leaves both set, and a single later scan serves both.
    if (state.pending != 0) {
        state.lists_requested |= full;
        state.routes_requested |= routes;
        return std::nullopt;
    }
    return record_running(state, full, routes);
}

std::optional<ScanRequest> start_requested_scan(ScanState& state) {
    if (state.pending != 0) return std::nullopt;
    // Cleared as they are read, so that a request made during the new scan is not mixed up with
    // those it already serves.
    const bool full = std::exchange(state.lists_requested, false);
    const bool routes = std::exchange(state.routes_requested, false);
    if (!full && !routes) return std::nullopt;
    return record_running(state, full, routes);
}

// The requested flags stay as they are; start_requested_scan can still pick them up afterwards.
void scan_did_not_start(ScanState& state) {
    state.pending = 0;
    state.lists_pending = state.routes_pending = false;
    ++state.generation;
}

ScanSteps project_scan_steps() {
    return {[](const std::string& folder) { return scan_project_folder(folder); },
            [](const std::string& folder) {
                // Collected afresh here, since the lists pass hands nothing over to the routes
                // pass.
                const MapSources collected = collect_map_sources(folder);
                std::vector<RouteSource> sources;
                sources.reserve(collected.sources.size());
                for (const MapSource& source : collected.sources) sources.push_back({source.path, source.text});
                return extract_api_routes(sources);
            }};
}

void run_project_scan(const std::string& folder, const ScanRequest& request, const ScanSteps& steps,
                      const ScanSend& send) {
    try {
        if (request.full) {
            if (!send(ScanLists{steps.lists(folder)})) return;
            // Empty unless the caller sets it, as in project_scan_steps, and calling an empty
            // std::function would throw.
            if (steps.after_lists) steps.after_lists(folder, request.id);
        }
        if (request.routes && !send(ScanRoutes{steps.routes(folder)})) return;
    } catch (...) {
        // A fault in a pass must not leave the scan running for ever; what
        // it would have found is simply not reported.
    }
    // Reached after a throw as well, but not after a refused send, which has already returned.
    send(ScanFinished{});
}

}  // namespace scan
