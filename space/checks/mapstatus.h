#pragma once
// What the bench's views derive from the map and the runs: each endpoint's
// status (running, its first check's last answer, its last flow step, or
// not run), kept until its inputs change; the route list's rows for a
// search and a grouping; short labels; and where the request panel opens
// beside the selected node.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/checks/apimap.h"

namespace checks {

// The run in progress as the statuses read it.
struct RunView {
    bool finished = false;
    std::optional<std::string> flow{};  // the flow it runs
    std::size_t step = 0;               // the step it is on, from 1
    std::uint64_t progress = 0;         // changes with every message of the run
};
// Brings map.statuses up to date (one an endpoint) when their inputs changed.
const std::vector<EndpointStatus>& endpoint_statuses(ApiMap& map, std::span<const Check> checks,
                                                     std::span<const Flow> flows, const std::optional<RunView>& run);

inline constexpr std::string_view kNotInTheCode = "Not in the code";

// A header row (key and how many endpoint rows follow) or an endpoint row.
struct RouteRow {
    bool header = false;
    std::string key{};
    std::size_t count = 0;
    std::size_t endpoint = 0;
    friend bool operator==(const RouteRow&, const RouteRow&) = default;
};

// By resource group, or by source file with "Not in the code" for the rest;
// only the endpoints the search finds, a group without one getting no header.
std::vector<RouteRow> route_list_rows(std::span<const Endpoint> endpoints, bool by_file, std::string_view search);
// `search` trimmed and lowered: its path or file holds it, or its method is it.
bool route_row_visible(const Endpoint& endpoint, std::string_view search);

// The text when it has at most `limit` characters, else its first limit - 1
// and "…".
std::string shorten_text(std::string_view text, std::size_t limit);

struct PanelRect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

// Node and pan geometry of the map, screen units.
inline constexpr float kNodeWidth = 250, kMapHeaderHeight = 53;

// Beside the selected node, right of it when it fits, kept on the map of
// width × height; none without a selected endpoint.
std::optional<PanelRect> request_panel_rect(const ApiMap& map, const BenchLayout& layout,
                                            const std::optional<std::string>& selected, float width, float height);

}  // namespace checks
