#include "ui/widgets/edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using quorl::Point;
using quorl::PortGeometry;

PortGeometry port(float x, float y, float dx, float dy) {
    PortGeometry p;
    p.x = x;
    p.y = y;
    p.dir_x = dx;
    p.dir_y = dy;
    return p;
}

TEST(EdgeRoute, AlignedPortsGiveAStraightLine) {
    quorl::EdgeGeometry edge;
    // Right-facing output, left-facing input at the same y, even to the left.
    for (float input_x : {300.0f, -300.0f}) {
        auto route = quorl::route_edge(2, {10, 20}, edge, port(0, 50, 1, 0), port(input_x, 50.3f, -1, 0));
        ASSERT_EQ(route.points.size(), 2u);
        EXPECT_FLOAT_EQ(route.points[0].x, 10);
        EXPECT_FLOAT_EQ(route.points[0].y, 120);
        EXPECT_FLOAT_EQ(route.points[1].x, input_x * 2 + 10);
        EXPECT_EQ(route.bend, quorl::BendOrientation::none);
    }
    auto vertical = quorl::route_edge(1, {}, edge, port(5, 0, 0, 1), port(5.4f, 100, 0, -1));
    EXPECT_EQ(vertical.points.size(), 2u);
}

TEST(EdgeRoute, CurveSampleCountFollowsDistance) {
    auto far = quorl::bezier_route({0, 0}, {1, 0}, {1000, 0}, {-1, 0}, 1);
    EXPECT_EQ(far.size(), quorl::kMaxCurvePoints);
    auto near = quorl::bezier_route({0, 0}, {1, 0}, {20, 0}, {-1, 0}, 1);
    EXPECT_EQ(near.size(), quorl::kMinCurvePoints);
    EXPECT_FLOAT_EQ(near.front().x, 0);
    EXPECT_FLOAT_EQ(near.back().x, 20);
    // (200 + 2 * 100) / 5 = 80 segments.
    EXPECT_EQ(quorl::bezier_route({0, 0}, {1, 0}, {200, 0}, {-1, 0}, 1).size(), 81u);
}

TEST(EdgeRoute, InputBehindOutputSwingsWider) {
    // Both facing right, the input to the left and lower: the curve bulges
    // out to the right of the output by the handle length.
    auto max_x = [](const std::vector<Point>& pts) {
        float m = -1e9f;
        for (Point p : pts) m = std::max(m, p.x);
        return m;
    };
    auto small_offset = quorl::bezier_route({0, 0}, {1, 0}, {-100, 40}, {1, 0}, 1);
    auto large_offset = quorl::bezier_route({0, 0}, {1, 0}, {-100, 400}, {1, 0}, 1);
    EXPECT_GT(max_x(large_offset), max_x(small_offset) + 10);
    // Beyond a point the handle stays at 160 x zoom: x no longer depends on
    // the vertical offset.
    auto huge = quorl::bezier_route({0, 0}, {1, 0}, {-100, 10000}, {1, 0}, 1);
    auto huger = quorl::bezier_route({0, 0}, {1, 0}, {-100, 20000}, {1, 0}, 1);
    EXPECT_FLOAT_EQ(max_x(huge), max_x(huger));
    EXPECT_GT(max_x(huge), max_x(large_offset));
    auto huge_zoomed = quorl::bezier_route({0, 0}, {1, 0}, {-100, 20000}, {1, 0}, 2);
    EXPECT_GT(max_x(huge_zoomed), max_x(huge) + 50);
}

TEST(EdgeRoute, OrthogonalRoutesRoundTheirCorners) {
    quorl::EdgeGeometry edge;
    edge.orthogonal = 1;
    auto route = quorl::route_edge(1, {}, edge, port(0, 0, 1, 0), port(200, 100, -1, 0));
    EXPECT_EQ(route.bend, quorl::BendOrientation::vertical);
    EXPECT_FLOAT_EQ(route.bend_start.x, 100);
    EXPECT_FLOAT_EQ(route.bend_start.y, 0);
    EXPECT_FLOAT_EQ(route.bend_end.y, 100);
    // F, 4 corners of 5 points each, T.
    ASSERT_EQ(route.points.size(), 22u);
    // The corner at P1 = (14, 0) next to F: segment 14 long, radius 7; the
    // corner at (100, 0) has radius 8 (the cap at zoom 1).
    EXPECT_NEAR(route.points[1].x, 7, 1e-4);
    EXPECT_NEAR(route.points[6].x, 92, 1e-4);
    EXPECT_NEAR(route.points[10].y, 8, 1e-4);

    // A bend placed by the user, in graph units from the pan origin.
    edge.has_bend = 1;
    edge.bend_position = 50;
    auto bent = quorl::route_edge(2, {10, 0}, edge, port(0, 0, 1, 0), port(100, 100, -1, 0));
    EXPECT_FLOAT_EQ(bent.bend_start.x, 110);

    // Vertical ports: the bend segment is horizontal.
    edge.has_bend = 0;
    auto down = quorl::route_edge(1, {}, edge, port(0, 0, 0, 1), port(100, 200, 0, -1));
    EXPECT_EQ(down.bend, quorl::BendOrientation::horizontal);
    EXPECT_FLOAT_EQ(down.bend_start.y, 100);

    // Mixed orientations have no bend segment.
    auto mixed = quorl::route_edge(1, {}, edge, port(0, 0, 0, 1), port(100, 200, -1, 0));
    EXPECT_EQ(mixed.bend, quorl::BendOrientation::none);
    EXPECT_FLOAT_EQ(mixed.points.front().y, 0);
    EXPECT_FLOAT_EQ(mixed.points.back().x, 100);
}

TEST(EdgeRoute, CornersNextToTinySegmentsStaySharp) {
    quorl::EdgeGeometry edge;
    edge.orthogonal = 1;
    // Ports 1 pixel apart vertically: the bend segment is 1 long, so the two
    // corners around it keep their points.
    auto route = quorl::route_edge(1, {}, edge, port(0, 0, 1, 0), port(200, 1, -1, 0));
    bool has_sharp_corner = false;
    for (Point p : route.points) has_sharp_corner |= (p.x == 100 && p.y == 0);
    EXPECT_TRUE(has_sharp_corner);
}

// A walk along the line gives the points that point_at_length gives, over a
// zero-length segment, at a segment's end and past the last point.
TEST(Polyline, AWalkGivesThePointsAtGrowingLengths) {
    std::vector<Point> l{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {4, 18}};
    quorl::PolylineWalk walk(l);
    for (float s : {-2.0f, 0.0f, 3.5f, 10.0f, 10.0f, 14.0f, 20.0f, 24.5f, 30.0f, 99.0f}) {
        const Point want = quorl::point_at_length(l, s), got = walk.at(s);
        EXPECT_NEAR(got.x, want.x, 1e-4f) << s;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << s;
    }
    std::vector<Point> none;
    EXPECT_FLOAT_EQ(quorl::PolylineWalk(none).at(5).x, 0);
}

TEST(Polyline, LengthsAndNearestPoints) {
    std::vector<Point> l{{0, 0}, {10, 0}, {10, 0}, {10, 10}};
    EXPECT_FLOAT_EQ(quorl::polyline_length(l), 20);
    EXPECT_FLOAT_EQ(quorl::point_at_length(l, 15).y, 5);
    EXPECT_FLOAT_EQ(quorl::point_at_length(l, 99).y, 10);
    EXPECT_FLOAT_EQ(quorl::point_at_length(l, -5).x, 0);
    EXPECT_FLOAT_EQ(quorl::nearest_arc_length(l, {12, 4}), 14);
    EXPECT_FLOAT_EQ(quorl::nearest_arc_length(l, {-3, 1}), 0);
    EXPECT_FLOAT_EQ(quorl::polyline_distance(l, {12, 4}), 2);
    std::vector<Point> one{{5, 5}};
    EXPECT_FLOAT_EQ(quorl::nearest_arc_length(one, {9, 9}), 0);

    auto sub = quorl::sub_polyline(l, 5, 15);
    // Both copies of the repeated vertex lie strictly inside the range.
    ASSERT_EQ(sub.size(), 4u);
    EXPECT_FLOAT_EQ(sub[0].x, 5);
    EXPECT_FLOAT_EQ(sub[1].x, 10);
    EXPECT_FLOAT_EQ(sub[2].y, 0);
    EXPECT_FLOAT_EQ(sub[3].y, 5);
    EXPECT_EQ(quorl::sub_polyline(l, 10, 10).size(), 2u);
}

TEST(EdgeLabel, BoxSizeAndPlace) {
    quorl::Ctx ctx;
    quorl::EdgeGeometry edge;
    std::vector<Point> line{{0, 0}, {200, 0}};
    EXPECT_FALSE(quorl::edge_label_box(ctx, 1, edge, line).present);

    edge.label = "flows";
    EXPECT_FALSE(quorl::edge_label_box(ctx, 0.3f, edge, line).present); // 3.6 px text

    auto box = quorl::edge_label_box(ctx, 1, edge, line);
    ASSERT_TRUE(box.present);
    EXPECT_FLOAT_EQ(box.font_size, 12);
    const float text = quorl::text_width(ctx, quorl::kFontRegular, 12, "flows", false);
    EXPECT_GT(text, 0);
    EXPECT_FLOAT_EQ(box.width, text + 14);
    EXPECT_FLOAT_EQ(box.x + box.width / 2, 100);
    EXPECT_FLOAT_EQ(box.y + box.height / 2, 0);

    edge.label_position = 0.25f;
    edge.label = "a\nwider line";
    auto moved = quorl::edge_label_box(ctx, 2, edge, line);
    EXPECT_FLOAT_EQ(moved.x + moved.width / 2, 50);
    EXPECT_FLOAT_EQ(moved.width, quorl::text_width(ctx, quorl::kFontRegular, 24, "wider line", false) + 28);
}

} // namespace
