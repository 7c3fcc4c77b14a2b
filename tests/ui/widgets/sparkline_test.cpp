#include "ui/widgets/sparkline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Sparkline, MapsIntoTheMargins) {
    std::vector<float> values{0, 1};
    auto p = quorl::sparkline_points(values, 0, {0, 0, 100, 30}, 2, 0, 1);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[0].x, 2);
    EXPECT_FLOAT_EQ(p[0].y, 27);
    EXPECT_FLOAT_EQ(p[1].x, 98);
    EXPECT_FLOAT_EQ(p[1].y, 3);
}

TEST(Sparkline, FlatSeriesLiesOnTheBottomMargin) {
    std::vector<float> values{5, 5, 5};
    auto p = quorl::sparkline_points(values, 0, {10, 20, 60, 40}, 3, 5, 6);
    ASSERT_EQ(p.size(), 3u);
    for (const auto& point : p) EXPECT_FLOAT_EQ(point.y, 20 + 40 - 3);
    EXPECT_FLOAT_EQ(p[1].x, 10 + 2 + 56 / 2.0f);
}

TEST(Sparkline, RunInsideALongerSeries) {
    // The last two values of a series of five.
    std::vector<float> values{2, 4};
    auto p = quorl::sparkline_points(values, 3, {0, 0, 44, 16}, 5, 0, 4);
    EXPECT_FLOAT_EQ(p[0].x, 2 + 40 * 3 / 4.0f);
    EXPECT_FLOAT_EQ(p[1].x, 42);
    EXPECT_FLOAT_EQ(p[0].y, 3 + 0.5f * 10);
    EXPECT_FLOAT_EQ(p[1].y, 3);
    // Above the maximum maps above the top margin.
    std::vector<float> high{8};
    EXPECT_LT(quorl::sparkline_points(high, 0, {0, 0, 44, 16}, 2, 0, 4)[0].y, 3);
}

TEST(Sparkline, DegenerateInputsStayFinite) {
    std::vector<float> values{1, 1};
    for (const auto& point : quorl::sparkline_points(values, 0, {0, 0, 10, 10}, 1, 1, 1)) {
        EXPECT_TRUE(std::isfinite(point.x));
        EXPECT_TRUE(std::isfinite(point.y));
    }
}

} // namespace
