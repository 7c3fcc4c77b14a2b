/*
 * Works out what the map and the route list show for each endpoint. The paths of all checks and
 * flow steps are computed once and then compared with every endpoint; the resulting statuses are
 * stored in the map under a hash of their inputs, so an unchanged frame pays for the hash alone.
 * The route rows filter, group and sort indexes into the endpoint list without touching the list
 * itself. The panel placement needs the map's positions to be filled already, in the order of its
 * endpoints.
 */
#include "space/checks/mapstatus.h"

#include <algorithm>

#include "core/siphash.h"
#include "core/text.h"
#include "space/checks/results.h"

namespace checks {

namespace {

EndpointStatus answered(std::uint16_t status, std::uint32_t ms, bool passed) {
    // Status 0 means the request got no answer, so it takes the failing value 4 whatever `passed`
    // says.
    if (status == 0) return {4, "No answer"};
    return {static_cast<std::uint8_t>(passed ? 2 : 4), std::to_string(status) + " \xC2\xB7 " + std::to_string(ms) + " ms"};
}

}  // namespace

namespace {

// The request paths of the checks and of every flow's steps, worked out once
// for all the endpoints of a frame.
// With each path its piece count: a path of another length never matches.
struct RequestPaths {
    // The piece count is a cheap first test, made before the full match.
    struct Path {
        std::string text;
        std::size_t pieces = 0;
    };
    // Both lists run parallel to their sources: checks[i] belongs to the i-th check, flows[f][j]
    // to step j of flow f. A flow without steps still gets an empty entry, or the later flows
    // would shift.
    std::vector<Path> checks;
    std::vector<std::vector<Path>> flows;
    static Path of(std::string_view url) {
        std::string text = url_path(url);
        const std::size_t pieces = path_pieces(text).size();
        return {std::move(text), pieces};
    }
    RequestPaths(std::span<const Check> list, std::span<const Flow> flows_in) {
        for (const Check& c : list) checks.push_back(of(c.request.url));
        for (const Flow& f : flows_in) {
            flows.emplace_back();
            for (const FlowStep& step : f.steps) flows.back().push_back(of(step.url));
        }
    }
};

bool matches(const Endpoint& endpoint, std::size_t pieces, std::string_view method, const RequestPaths::Path& path) {
    return pieces == path.pieces && endpoint_matches_path(endpoint, method, path.text);
}

// The first source that knows something wins: the step running now, then the first matching check,
// then the flows' last results. An endpoint none of them reaches gets the default status.
EndpointStatus status_of(const Endpoint& endpoint, std::span<const Check> checks, std::span<const Flow> flows,
                         const std::optional<RunView>& run, const RequestPaths& paths) {
    const std::size_t pieces = path_pieces(endpoint.path).size();
    if (run && !run->finished && run->flow) {
        const auto flow = std::find_if(flows.begin(), flows.end(), [&](const Flow& f) { return f.name == *run->flow; });
        if (flow != flows.end() && !flow->steps.empty()) {
            // Steps count from 1, indexes from 0: with three steps, step 0 and 1 give index 0,
            // step 3 gives 2, and step 4 is held at 2. The test for empty steps above keeps size()
            // - 1 from wrapping.
            const std::size_t shown = std::min(run->step == 0 ? 0 : run->step - 1, flow->steps.size() - 1);
            const std::size_t f = std::size_t(flow - flows.begin());
            if (matches(endpoint, pieces, flow->steps[shown].method, paths.flows[f][shown]))
                return {1, "Running\xE2\x80\xA6"};
        }
    }
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const Check& check = checks[i];
        if (!matches(endpoint, pieces, check.request.method, paths.checks[i])) continue;
        if (check.last) return answered(check.last->status, check.last->ms, status_passes(check.last->status));
        // Only the first matching check speaks for the endpoint. When it has not run, later checks
        // are passed over and the flows are asked.
        break;
    }
    for (std::size_t f = 0; f < flows.size(); ++f) {
        const Flow& flow = flows[f];
        if (!flow.last) continue;
        // A run may hold fewer results than the flow has steps, so both lists are read only as far
        // as the shorter one.
        const std::size_t ran = std::min(flow.steps.size(), flow.last->results.size());
        // Counts down, so that when a flow calls an endpoint twice the later call decides. The
        // decrement inside the test lets the unsigned index stop at 0. Between flows, list order
        // decides, not the time of the run.
        for (std::size_t j = ran; j-- > 0;) {
            if (!matches(endpoint, pieces, flow.steps[j].method, paths.flows[f][j])) continue;
            const StepResult& result = flow.last->results[j];
            return answered(result.status, result.ms, result.reason.empty());
        }
    }
    return {};
}

}  // namespace

// The returned reference is to the map's own list, which the next call may clear and refill.
const std::vector<EndpointStatus>& endpoint_statuses(ApiMap& map, std::span<const Check> checks,
                                                     std::span<const Flow> flows, const std::optional<RunView>& run) {
    core::SipHasher h;
    h.write_u64(map.fingerprint);
    for (const Check& check : checks) {
        // The flag goes in before the values, so that a check without a result still leaves its
        // mark in the hash and a result cannot be taken for its neighbour's.
        h.write_u64(check.last ? 1 : 0);
        if (!check.last) continue;
        h.write_u64(check.last->at);
        h.write(&check.last->status, sizeof check.last->status);
        h.write_u32(check.last->ms);
    }
    for (const Flow& flow : flows) {
        h.write_u64(flow.last ? 1 : 0);
        if (!flow.last) continue;
        h.write_u64(flow.last->at);
        h.write_u32(flow.last->ms);
        h.write_u64(flow.last->results.size());
    }
    h.write_u64(run ? 1 : 0);
    if (run) {
        h.write_u64(run->progress);
        h.write_u64(run->finished ? 1 : 0);
        h.write_u64(run->flow ? 1 : 0);
        if (run->flow) h.write_text(*run->flow);
        h.write_u64(run->step);
    }
    const std::uint64_t fingerprint = h.finish();
    // The size is compared as well: a map with three endpoints and no statuses yet is filled even
    // if the fingerprints happen to agree.
    if (fingerprint == map.status_fingerprint && map.statuses.size() == map.endpoints.size()) return map.statuses;
    map.statuses.clear();
    const RequestPaths paths(checks, flows);
    // One status per endpoint in list order, so statuses[i] belongs to endpoints[i].
    for (const Endpoint& endpoint : map.endpoints) map.statuses.push_back(status_of(endpoint, checks, flows, run, paths));
    map.status_fingerprint = fingerprint;
    return map.statuses;
}

bool route_row_visible(const Endpoint& endpoint, std::string_view search) {
    if (search.empty()) return true;
    // Path and file match on a part, the method only as a whole: "get" finds every GET route,
    // while "ge" must occur in a path or file.
    return core::ascii_lower(endpoint.path).find(search) != std::string::npos ||
           core::ascii_iequals(endpoint.method, search) ||
           core::ascii_lower(endpoint.file).find(search) != std::string::npos;
}

std::vector<RouteRow> route_list_rows(std::span<const Endpoint> endpoints, bool by_file, std::string_view search) {
    const std::string needle = core::ascii_lower(core::trim_white_space(search));
    auto key_of = [&](const Endpoint& e) -> std::string_view {
        if (!by_file) return e.group;
        return e.file.empty() ? kNotInTheCode : std::string_view(e.file);
    };
    std::vector<std::string> keys;
    if (!by_file) keys = endpoint_groups(endpoints);
    else
        for (const Endpoint& e : endpoints)
            if (std::find(keys.begin(), keys.end(), key_of(e)) == keys.end()) keys.emplace_back(key_of(e));

    std::vector<RouteRow> rows;
    for (const std::string& key : keys) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < endpoints.size(); ++i)
            if (key_of(endpoints[i]) == key && route_row_visible(endpoints[i], needle)) found.push_back(i);
        if (found.empty()) continue;
        // Sorts indexes, and stably, so that endpoints with equal keys keep their list order.
        std::stable_sort(found.begin(), found.end(), [&](std::size_t a, std::size_t b) {
            return endpoint_order_key(endpoints[a]) < endpoint_order_key(endpoints[b]);
        });
        rows.push_back({true, key, found.size(), 0});
        // The row carries the index into the full `endpoints` span, not the place among the rows
        // found.
        for (std::size_t i : found) rows.push_back({false, {}, 0, i});
    }
    return rows;
}

std::string shorten_text(std::string_view text, std::size_t limit) {
    // Cut at scalar values, never inside one.
    std::size_t count = 0, cut = text.size();
    for (std::size_t i = 0; i < text.size();) {
        // Remembers where character number `limit` starts, since the ellipsis takes its place:
        // "abcdef" with limit 4 cuts at byte 3 and gives "abc…".
        if (count + 1 == limit) cut = i;
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the UTF-8 sequence; a stray continuation byte counts
        // as one character, so the loop still advances.
        const std::size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        i += width;
        ++count;
    }
    if (count <= limit) return std::string(text);
    if (limit == 0) return {};
    return std::string(text.substr(0, std::min(cut, text.size()))) + "\xE2\x80\xA6";
}

std::optional<PanelRect> request_panel_rect(const ApiMap& map, const BenchLayout& layout,
                                            const std::optional<std::string>& selected, float width, float height) {
    if (!selected) return std::nullopt;
    const std::optional<std::size_t> index = endpoint_index_by_key(map.endpoints, *selected);
    if (!index || *index >= map.positions.size()) return std::nullopt;
    const float w = std::min(width - 24, 470.0f);
    // The lower bound of 12 keeps xmax from falling below the minimum handed to std::clamp, which
    // is undefined when its bounds cross; ymax does the same with 65.
    const float xmax = std::max(width - 12 - w, 12.0f);
    const float h = std::clamp(height - 77, 160.0f, 680.0f);
    const float ymax = std::max(height - 12 - h, 65.0f);
    const float z = layout.zoom > 0 ? layout.zoom : 1;
    const NodePosition node = map.positions[*index];
    const float nx = z * node.x + layout.view_x;
    const float ny = z * node.y + layout.view_y + kMapHeaderHeight;
    const float right = nx + kNodeWidth * z + 14;
    // With width 1000 the panel is 470 wide and must end by 988. At zoom 1 without pan, a node at
    // x 100 puts it at 364; one at x 400 would need 664 + 470, so the left side is tried, giving
    // -84, which the clamp brings to 12.
    float x = right + w <= width - 12 ? right : nx - 14 - w;
    x = std::clamp(x, 12.0f, xmax);
    const float y = std::clamp(ny, 65.0f, ymax);
    return PanelRect{x, y, w, h};
}

}  // namespace checks
