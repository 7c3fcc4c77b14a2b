#include "space/checks/gestures.h"

#include <algorithm>

#include "space/checks/runner.h"

namespace checks {

namespace {

bool ends_at(const Flow& flow, const ApiMap& map, std::size_t endpoint) {
    if (flow.steps.empty()) return false;
    const FlowStep& last = flow.steps.back();
    return find_endpoint(map.endpoints, last.method, last.url) == endpoint;
}

}  // namespace

bool apply_drawn_link(std::vector<Flow>& flows, const ApiMap& map, const std::optional<std::string>& selected_flow,
                      std::uint32_t a, std::uint32_t b) {
    // Pins: odd inputs, even outputs; 0 is no pin.
    if (a == 0 || b == 0 || a % 2 == b % 2) return false;
    const std::uint32_t output = a % 2 == 0 ? a : b;
    const std::uint32_t input = a % 2 == 0 ? b : a;
    const std::size_t source = (output - 2) / 2, target = (input - 1) / 2;
    if (source == target || source >= map.endpoints.size() || target >= map.endpoints.size()) return false;

    Flow* extended = nullptr;
    if (selected_flow) {
        auto it = std::find_if(flows.begin(), flows.end(), [&](const Flow& f) { return f.name == *selected_flow; });
        if (it != flows.end() && ends_at(*it, map, source)) extended = &*it;
    }
    if (!extended) {
        auto it = std::find_if(flows.begin(), flows.end(), [&](const Flow& f) { return ends_at(f, map, source); });
        if (it != flows.end()) extended = &*it;
    }
    if (extended) {
        extended->steps.push_back(step_from_endpoint(map.endpoints[target], extended->steps));
        extended->last.reset();
        return true;
    }
    Flow flow;
    flow.name = next_flow_name(flows);
    flow.steps.push_back(step_from_endpoint(map.endpoints[source], {}));
    flow.steps.push_back(step_from_endpoint(map.endpoints[target], flow.steps));
    flows.push_back(std::move(flow));
    return true;
}

bool apply_removed_link(std::vector<Flow>& flows, const ApiMap& map, std::uint32_t id) {
    const auto link = std::find_if(map.links.begin(), map.links.end(), [&](const MapLink& l) { return l.id == id; });
    if (link == map.links.end() || !link->flow_step) return false;
    const auto [f, j] = *link->flow_step;
    if (f >= flows.size() || j + 1 >= flows[f].steps.size()) return false;
    Flow later;
    later.steps.assign(flows[f].steps.begin() + static_cast<std::ptrdiff_t>(j + 1), flows[f].steps.end());
    flows[f].steps.resize(j + 1);
    flows[f].last.reset();
    later.name = next_flow_name(flows);
    flows.push_back(std::move(later));
    return true;
}

}  // namespace checks
