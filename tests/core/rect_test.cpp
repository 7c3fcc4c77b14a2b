/*
 * Pins down the rectangle arithmetic, above all where the functions treat empty rectangles
 * differently: union_rect ignores them, while join counts their corner.
 */
#include "core/rect.h"

#include <gtest/gtest.h>

#include <limits>

namespace core {
namespace {

TEST(Rect, union_skips_empty_ones_and_clamp_stays_inside_the_frame) {
    // The left edge is 0 and the top 10; right is 15 and bottom 22, hence 15 x 12.
    EXPECT_EQ(union_rect({10, 10, 5, 5}, {0, 20, 2, 2}), (Rect{0, 10, 15, 12}));
    EXPECT_EQ(union_rect({}, {3, 4, 5, 6}), (Rect{3, 4, 5, 6}));
    // Zero width alone makes a rectangle empty.
    EXPECT_EQ(union_rect({3, 4, 5, 6}, {100, 100, 0, 9}), (Rect{3, 4, 5, 6}));
    EXPECT_EQ(clamp_rect({-5, -5, 20, 20}, 10, 8), (Rect{0, 0, 10, 8}));
    EXPECT_EQ(clamp_rect({4, 2, 3, 3}, 10, 8), (Rect{4, 2, 3, 3}));
    EXPECT_EQ(clamp_rect({20, 0, 5, 5}, 10, 8), Rect{});
    EXPECT_EQ(clamp_rect({0, 0, 5, 5}, 0, 0), Rect{});
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    // x + w exceeds 32 bits here, so the right edge needs wider arithmetic before it is cut to the
    // frame.
    EXPECT_EQ(clamp_rect({big - 1, 0, big, 5}, big, 8), (Rect{big - 1, 0, 1, 5}));
}

TEST(Rect, join_counts_an_empty_corner_and_intersect_keeps_only_the_overlap) {
    EXPECT_EQ(join({10, 10, 0, 0}, {20, 20, 5, 5}), (Rect{10, 10, 15, 15}));
    EXPECT_EQ(intersect({0, 0, 10, 10}, {5, 5, 10, 10}), (Rect{5, 5, 5, 5}));
    EXPECT_TRUE(intersect({0, 0, 10, 10}, {20, 20, 5, 5}).empty());
    std::optional<Rect> into;
    // An unset optional takes the first rectangle as it is, without joining it to the origin.
    join_into(into, {1, 2, 3, 4});
    join_into(into, {0, 0, 1, 1});
    EXPECT_EQ(into, (Rect{0, 0, 4, 6}));
    EXPECT_TRUE((Rect{0, 0, 4, 4}).contains(3, 3));
    // The right and bottom edges lie outside.
    EXPECT_FALSE((Rect{0, 0, 4, 4}).contains(4, 0));
}

}  // namespace
}  // namespace core
