#pragma once
// The API map: one node per endpoint (the scanned routes, then what the
// flows and checks send to that no route matches), laid out in columns by
// resource group, with an arrow from each flow step's endpoint to the next
// one's and create-read-update-delete flows suggested for each resource.
// Rebuilt from its inputs only when their fingerprint changes, so the view
// may call it every frame; the user's dragged places live in the layout.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "space/checks/files.h"
#include "space/checks/paths.h"
#include "space/scan/result.h"

namespace checks {

// The tallest an endpoint's card draws, canvas units: its title bar (40),
// two port rows (26 each), a body of the method and status line and a
// "Path:" line, and the bottom margin. The map view draws every card this
// tall, and a row of the default layout is a card and a gap, so the cards
// of a column never cover one another.
inline constexpr float kMapNodeHeight = 170, kMapRowGap = 24;
inline constexpr float kMapColumnWidth = 320, kMapRowHeight = kMapNodeHeight + kMapRowGap;
// The login step's body; the two names come from the project's env file.
inline constexpr std::string_view kLoginBody =
    R"({ "email": "{{env.API_EMAIL}}", "password": "{{env.API_PASSWORD}}" })";

struct Suggestion {
    std::string key;   // "crud:" and the group: what `decided` files it under
    std::string name;  // "users: create, read, delete"
    std::vector<FlowStep> steps;
    friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

struct MapLink {
    std::optional<std::pair<std::size_t, std::size_t>> flow_step;  // (flow, step); none for a suggestion's
    std::string label;  // the names the step at the start takes
    std::size_t from = 0, to = 0;
    // flow × 1000 + 1 + step for a flow's; 10,000,000 + suggestion × 100 +
    // step for a suggestion's.
    std::uint32_t id = 0;
    friend bool operator==(const MapLink&, const MapLink&) = default;
};

// What an endpoint's node shows: kind 0 not run, 1 running, 2 passed,
// 4 failed; "Not run", "Running…", "No answer" or "200 · 35 ms".
struct EndpointStatus {
    std::uint8_t kind = 0;
    std::string text = "Not run";
    friend bool operator==(const EndpointStatus&, const EndpointStatus&) = default;
};

struct ApiMap {
    std::vector<Endpoint> endpoints;
    std::vector<NodePosition> positions;  // one an endpoint, canvas units
    std::vector<Suggestion> suggestions;
    std::vector<MapLink> links;
    std::vector<bool> suggested_only;  // a suggestion uses it and no flow does
    std::uint64_t fingerprint = 0;
    std::vector<EndpointStatus> statuses;  // one an endpoint
    std::uint64_t status_fingerprint = 0;
};

// Rebuilds the map unless its inputs are those of the last build (and it
// has endpoints). The positions the map held go into `layout.nodes` first,
// so a rebuild never loses a dragged place.
void rebuild_api_map(ApiMap& map, BenchLayout& layout, std::span<const scan::Route> routes, std::span<const Flow> flows,
                     std::span<const Request> checks);

// The groups in map order: auth first when there is one, then by first endpoint.
std::vector<std::string> endpoint_groups(std::span<const Endpoint> endpoints);

// A step to the endpoint after `earlier`: its parameters filled with the
// names the earlier steps take, and the bearer header once one takes token.
FlowStep step_from_endpoint(const Endpoint& endpoint, std::span<const FlowStep> earlier);
// The names the step's take lines save; none when they do not parse.
std::vector<std::string> step_saved_names(const FlowStep& step);

}  // namespace checks
