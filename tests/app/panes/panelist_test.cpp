#include "app/panes/panelist.h"

#include <gtest/gtest.h>

TEST(PaneList, nearest_pane_prefers_the_group_then_distance_then_the_lower_index) {
    const std::vector<app::PaneStanding> panes = {
        {false, std::nullopt}, {false, std::nullopt}, {true, std::nullopt}, {false, std::nullopt}, {false, 7}};
    // Neighbours 1 and 3 of pane 2 are equally near: the lower index wins.
    EXPECT_EQ(app::nearest_pane(panes, 2, 0, panes.size(), std::nullopt).index, 1u);
    // A pane of the same group further away beats a closer one of another.
    EXPECT_EQ(app::nearest_pane(panes, 3, 0, panes.size(), 7).index, 4u);
    EXPECT_EQ(app::nearest_pane(panes, 4, 0, 4, 7).index, 3u);
    // A closing pane is never chosen; nothing beats a given best.
    const app::PaneRating best{false, 0, 9};
    EXPECT_EQ(app::nearest_pane(panes, 2, 0, panes.size(), std::nullopt, best), best);
    EXPECT_EQ(app::nearest_pane(panes, 2, 2, 3, std::nullopt).index, SIZE_MAX);
}
