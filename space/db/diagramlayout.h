#pragma once
// Places the boxes of the schema diagram that have no remembered position:
// the most referenced tables at the centre of their group, the tables linked
// to them in columns to the left and right by link distance, unconnected
// groups stacked below each other and the tables without any link in a small
// grid underneath. Pure: reads nothing, keeps nothing between calls.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace db {

struct LayoutBox {
    std::string key;  // schema "." table
    float width = 0;
    float height = 0;
};

// (from, to): from holds the foreign key, to is the table it references.
using LayoutLink = std::pair<std::uint32_t, std::uint32_t>;

struct LayoutPoint {
    float x = 0;
    float y = 0;
    bool operator==(const LayoutPoint&) const = default;
};

// Every coordinate of the diagram sits on this grid.
inline constexpr float kDiagramGrid = 8;

// v brought to the nearest multiple of 8, halves away from zero.
float snap_to_grid(float v);

// The top-left corner of every box, in input order. Links with an end
// outside the box list, or from a box to itself, are ignored; repeated
// links count once.
std::vector<LayoutPoint> auto_layout(const std::vector<LayoutBox>& boxes, const std::vector<LayoutLink>& links);

}  // namespace db
