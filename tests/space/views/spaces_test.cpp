/*
 * Checks that remembering a focused pane switches to its space's view, or to the project's when it
 * has no space, and keeps its id on the matching side.
 */
#include "space/views/spaces.h"

#include <gtest/gtest.h>

TEST(Spaces, a_focused_pane_shows_its_view) {
    views::SpacesState views;
    views.spaces.push_back({std::nullopt, "s", "/s", 3, false});
    views::SpacePane pane;
    pane.id = 11;
    pane.space = 3;
    views::remember_focused_pane(views, pane);
    EXPECT_TRUE(views.space_view);
    EXPECT_EQ(views.active_space, 3u);
    EXPECT_EQ(views.spaces[0].remembered_pane, 11u);
    pane.space.reset();
    pane.id = 12;
    views::remember_focused_pane(views, pane);
    EXPECT_FALSE(views.space_view);
    EXPECT_EQ(views.project_remembered_pane, 12u);
}
