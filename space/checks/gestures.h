#pragma once
// What drawing and removing arrows on the API map does to the flows: an
// arrow from one endpoint to another extends the flow that ends there (the
// selected one first) or starts "Flow n"; removing a flow's arrow splits the
// flow in two. Pure functions of the flows and the map, so the map view and
// its tests share them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "space/checks/apimap.h"

namespace checks {

// Node editor identifiers of endpoint i: node i + 1, input 2i + 1, output 2i + 2.
constexpr std::uint32_t endpoint_node_id(std::size_t i) { return static_cast<std::uint32_t>(i + 1); }
constexpr std::uint32_t endpoint_input_pin(std::size_t i) { return static_cast<std::uint32_t>(2 * i + 1); }
constexpr std::uint32_t endpoint_output_pin(std::size_t i) { return static_cast<std::uint32_t>(2 * i + 2); }

// The user drew an arrow between pins `a` and `b` (in either order). Only an
// output to an input of another endpoint counts. `selected_flow` is the
// flow whose step the request panel shows. True when the flows changed.
bool apply_drawn_link(std::vector<Flow>& flows, const ApiMap& map, const std::optional<std::string>& selected_flow,
                      std::uint32_t a, std::uint32_t b);

// The user removed the arrow `id`: a flow's arrow splits its flow after the
// arrow's step, the later steps forming a new flow; both lose their last
// run. A suggestion's arrow changes nothing. True when the flows changed.
bool apply_removed_link(std::vector<Flow>& flows, const ApiMap& map, std::uint32_t id);

}  // namespace checks
