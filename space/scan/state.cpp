/*
 * Folds the events of the running scan into the state the UI reads. The scan id is the gate:
 * events are applied only while their scan is the pending one, so late events of an earlier scan
 * change nothing.
 */
#include "space/scan/state.h"

#include "core/overloaded.h"

namespace scan {

// Works on copies, because from_cache must be made equal before the comparison can cover all the
// other fields.
bool same_findings(const ScanResult& a, const ScanResult& b) {
    ScanResult left = a, right = b;
    left.from_cache = right.from_cache = false;
    return left == right;
}

bool apply_scan_event(ScanState& state, std::uint64_t scan_id, const ScanEvent& event, std::uint64_t now) {
    // The test for 0 is needed on its own, else an event with id 0 would match a state with no
    // scan in flight.
    if (state.pending == 0 || state.pending != scan_id) return false;
    std::visit(core::Overloaded{
                   [&](const ScanLists& lists) {
                       // The earlier routes are carried over the new lists, so they stay visible
                       // until this scan's own routes arrive, or for good if it was not asked for
                       // any.
                       std::optional<std::vector<Route>> routes;
                       if (state.result) routes = std::move(state.result->routes);
                       state.result = lists.result;
                       state.result->routes = std::move(routes);
                       state.result->from_cache = false;
                       state.lists_pending = false;
                   },
                   [&](const ScanRoutes& routes) {
                       // A scan for routes alone can come before any lists; an empty result is
                       // made to hold them.
                       if (!state.result) state.result.emplace();
                       state.result->routes = routes.routes;
                       state.routes_pending = false;
                   },
                   [&](const ScanFinished&) {
                       state.pending = 0;
                       // A pass that threw sent no event of its own, so its flag is still set and
                       // has to be cleared here.
                       state.lists_pending = state.routes_pending = false;
                       state.scanned_at = now;
                   },
               },
               event);
    ++state.generation;
    return true;
}

}  // namespace scan
