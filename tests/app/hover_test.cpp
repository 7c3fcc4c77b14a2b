#include "app/hover.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr core::Rect button{10, 10, 40, 20};

struct Step {
    bool animating = false;
    std::optional<core::Rect> dirty;
};

Step step(app::HoverTable& table, std::int32_t x, std::int32_t y, float dt, bool outside = false) {
    Step s;
    app::update_hover_animations(table, x, y, outside, dt, s.animating, s.dirty);
    return s;
}

TEST(Hover, a_hovered_widget_fades_in_over_a_fifth_of_a_second) {
    app::HoverTable table{{7, {button, {}}}};
    Step s = step(table, 20, 15, 0.1f);
    EXPECT_TRUE(s.animating);
    EXPECT_EQ(s.dirty, button);
    EXPECT_NEAR(app::hover_value(table.at(7)), 0.5f, 1e-4f);  // the curve is symmetric about its middle
    s = step(table, 20, 15, 0.1f);
    EXPECT_FALSE(s.animating);
    EXPECT_FLOAT_EQ(app::hover_value(table.at(7)), 1.0f);
    // At rest while hovered: it stays, needs no frames, and its area still repaints.
    s = step(table, 20, 15, 0.1f);
    EXPECT_FALSE(s.animating);
    EXPECT_EQ(s.dirty, button);
    ASSERT_TRUE(table.contains(7));
}

TEST(Hover, leaving_halfway_fades_back_from_the_value_reached_in_its_share_of_the_time) {
    app::HoverTable table{{7, {button, {}}}};
    step(table, 20, 15, 0.1f);
    Step s = step(table, 200, 15, 0.05f);
    const app::HoverAnimation& entry = table.at(7);
    EXPECT_NEAR(entry.fade.from, 0.5f, 1e-4f);
    EXPECT_EQ(entry.fade.to, 0.0f);
    EXPECT_NEAR(entry.fade.duration, 0.1f, 1e-5f);
    EXPECT_TRUE(s.animating);
    EXPECT_NEAR(app::hover_value(entry), 0.25f, 1e-4f);
    s = step(table, 200, 15, 0.05f);
    EXPECT_FALSE(s.animating);
    EXPECT_TRUE(table.empty());  // back at rest at 0: no more frames for it
    EXPECT_EQ(s.dirty, button);  // but its last fade step is painted
}

TEST(Hover, a_pointer_outside_the_window_hovers_nothing) {
    app::HoverTable table{{1, {button, {}}}, {2, {{100, 0, 10, 10}, {}}}};
    Step s = step(table, 20, 15, 0.1f, true);
    EXPECT_FALSE(s.animating);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(s.dirty, (core::Rect{10, 0, 100, 30}));  // both entries' areas joined
}

TEST(Hover, a_clock_that_goes_back_does_not_run_a_fade_backwards) {
    app::HoverTable table{{7, {button, {}}}};
    step(table, 20, 15, 0.1f);
    step(table, 20, 15, -5.0f);
    EXPECT_NEAR(app::hover_value(table.at(7)), 0.5f, 1e-4f);
    step(table, 20, 15, std::nanf(""));
    EXPECT_NEAR(app::hover_value(table.at(7)), 0.5f, 1e-4f);
}

TEST(Hover, damage_covers_the_last_drawn_area_and_every_part) {
    const std::vector<core::Rect> parts = {{50, 50, 10, 10}, {0, 80, 5, 5}};
    EXPECT_EQ(app::damage_rect(core::Rect{20, 20, 10, 10}, parts), (core::Rect{0, 20, 60, 65}));
    EXPECT_EQ(app::damage_rect(std::nullopt, parts), (core::Rect{0, 50, 60, 35}));
    EXPECT_EQ(app::damage_rect(core::Rect{1, 2, 3, 4}, {}), (core::Rect{1, 2, 3, 4}));
    EXPECT_EQ(app::damage_rect(std::nullopt, {}), std::nullopt);
}

}  // namespace
