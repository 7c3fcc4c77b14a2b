#include "app/panes/panelist.h"

#include <gtest/gtest.h>

using Numbers = std::vector<std::uint64_t>;

TEST(PaneList, restored_panes_get_distinct_terminal_numbers) {
    struct Case {
        Numbers saved, want;
    };
    const Case cases[] = {
        {{3, 3, 0, 30}, {3, 1, 2, 4}},
        {{2, 1}, {2, 1}},
        {{0, 1}, {2, 1}},
        {{}, {}},
        {{24, 25, 24}, {24, 1, 2}},
        {{0, 0, 0}, {1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::assign_terminal_numbers(c.saved), c.want);
}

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

    std::vector<std::size_t> shown = {0, 2, 4, 9};
    app::keep_live_panes(shown, panes);
    EXPECT_EQ(shown, (std::vector<std::size_t>{0, 4}));
}

TEST(PaneList, tab_rows_follow_the_tiles_and_mark_the_current_and_waiting_panes) {
    const std::vector<app::PaneTile> tiles = {{"api", 4}, {"web", 2}, {"gone", 9}};
    // Two records of pane 2: attention on either one marks its row.
    const std::vector<app::PaneMark> panes = {{2, false}, {4, false}, {2, true}};
    const std::vector<app::TabRow> want = {
        {"api", 4, true, false, false}, {"web", 2, false, true, false}, {"gone", 9, false, false, false}};
    EXPECT_EQ(app::tab_rows(tiles, panes, 4), want);

    for (const app::TabRow& row : app::tab_rows(tiles, panes, std::nullopt)) EXPECT_FALSE(row.current);
    EXPECT_TRUE(app::tab_rows({}, panes, 4).empty());
}
