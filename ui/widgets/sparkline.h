// Geometry of a sparkline: values mapped to points inside a node's
// rectangle, with a margin (2 at the sides, 3 at top and bottom) so that the
// line and its end dot are not cut by the node's edge.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ui/quorl.h"

namespace quorl {

// One point per value. `first_index` places values[0] within a series of
// `count` values (count >= 2); `minimum` must be below `maximum`: callers
// take both over the values and use minimum + 1 as the maximum of a flat
// series, which then lies along the bottom margin.
std::vector<Point> sparkline_points(std::span<const float> values, std::size_t first_index, Rect rect,
                                    std::size_t count, float minimum, float maximum);

} // namespace quorl
