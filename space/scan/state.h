#pragma once
// The project scan as the App keeps it: the last result and when it came,
// the user's platform choices, and the scan in flight.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "space/scan/result.h"

namespace scan {

struct ScanState {
    std::optional<ScanResult> result;
    std::uint64_t scanned_at = 0;  // seconds since 1970
    std::vector<PlatformChoice> platforms;  // the user's choices in project.json
    bool setup_skipped = false;             // project.json says the set-up was skipped
    std::uint64_t pending = 0;      // id of the scan in flight; 0 for none
    std::uint64_t generation = 0;   // grows at every start and applied event
    bool lists_pending = false;     // the scan in flight still owes its lists
    bool routes_pending = false;    // ... and its routes
    bool lists_requested = false;   // asked for again while a scan ran
    bool routes_requested = false;
};

// Whether two results found the same, wherever each came from (a scan or
// the cache).
bool same_findings(const ScanResult& a, const ScanResult& b);

// What a running scan reports, in order: its lists, its routes, then that
// it is done.
struct ScanLists {
    ScanResult result;  // its routes are not looked at
};
struct ScanRoutes {
    std::vector<Route> routes;
};
struct ScanFinished {};
using ScanEvent = std::variant<ScanLists, ScanRoutes, ScanFinished>;

// Applies an event of the scan in flight; an event of any other scan (or
// with none in flight) is dropped without a trace and gives false.
bool apply_scan_event(ScanState& state, std::uint64_t scan_id, const ScanEvent& event, std::uint64_t now);

}  // namespace scan
