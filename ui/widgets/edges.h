// Routes of node-graph edges in screen pixels, computed from the two ports an
// edge joins: the painter draws them and the editor's hit tests (picking an
// edge, its bend handle, its label) use the very same polyline, so what the
// user clicks is what is drawn. Also the label box and small polyline tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/quorl.h"

namespace quorl {

// One port as the node editor records it each frame.
struct PortGeometry {
    std::uint32_t port_id = 0;
    std::uint32_t node_id = 0;
    std::uint32_t is_output = 0; // 0 or 1
    std::int32_t type = 0;
    float x = 0, y = 0;           // graph position of the port's centre
    float dir_x = 0, dir_y = 0;   // unit vector pointing out of the node
    std::uint8_t colour_kind = 0;
    std::uint8_t connect_mode = 0;
};

// One edge as the node editor records it each frame.
struct EdgeGeometry {
    std::string label;            // the caller's label before "##"
    std::uint32_t has_bend = 0;
    float bend_position = 0;      // graph units along the bend's axis
    std::uint32_t edge_id = 0;
    std::uint32_t from_port = 0;  // the output
    std::uint32_t to_port = 0;    // the input
    float label_position = 0;     // fraction of the route; 0 or less: the middle
    std::uint8_t orthogonal = 0;
    std::uint8_t dashed = 0;
    std::uint8_t start_marker = 0;
    std::uint8_t end_marker = 0;
};

enum class BendOrientation : std::uint8_t {
    horizontal = 0, // the bend segment is horizontal and moves up and down
    vertical = 1,   // it is vertical and moves left and right
    none = 2,
};

struct EdgeRoute {
    std::vector<Point> points;
    Point bend_start, bend_end; // the middle segment of an orthogonal route
    BendOrientation bend = BendOrientation::none;
};

struct EdgeLabelBox {
    bool present = false;
    float x = 0, y = 0, width = 0, height = 0; // screen
    float font_size = 0;
};

// Curves are sampled into at most this many points.
inline constexpr std::size_t kMaxCurvePoints = 96;
inline constexpr std::size_t kMinCurvePoints = 13;

EdgeRoute route_edge(float zoom, Point pan_origin, const EdgeGeometry& edge, const PortGeometry& output,
                     const PortGeometry& input);

// A cubic curve leaving `a` along `da` and entering `b` against `db`.
std::vector<Point> bezier_route(Point a, Point da, Point b, Point db, float zoom);

EdgeLabelBox edge_label_box(Ctx& ctx, float zoom, const EdgeGeometry& edge, std::span<const Point> polyline);

float polyline_length(std::span<const Point> polyline);
// The point at arc length s: s below 0 counts as 0, past the end is the last point.
Point point_at_length(std::span<const Point> polyline, float s);
// Points at growing lengths along a polyline, found in one pass over it
// rather than from its start each time (a dashed edge asks for two points
// per dash).
class PolylineWalk {
public:
    explicit PolylineWalk(std::span<const Point> line) : line_(line) {}
    // The point point_at_length gives; `s` is never smaller than the last.
    Point at(float s);

private:
    std::span<const Point> line_;
    std::size_t next_ = 1;  // the segment that ends at the last point
    float passed_ = 0;      // the length of the segments before it
};
// Arc length from the start to the point of the polyline nearest to p.
float nearest_arc_length(std::span<const Point> polyline, Point p);
std::vector<Point> sub_polyline(std::span<const Point> polyline, float start, float end);
// Smallest distance from p to a segment; for picking edges.
float polyline_distance(std::span<const Point> polyline, Point p);

} // namespace quorl
