/*
 * Steps the card animations by hand, with frame times passed in as seconds, and checks where
 * fades, scrolling and selection drags stand afterwards. Most tests build an App with
 * window_with_panes, change its state, then advance single frames with animate_panes or let
 * run_until_still bring it to rest. The flag app.screen.animating ties these together: a test
 * raises it to ask for frames, and animate_panes is expected to clear it once nothing moves.
 */
#include "app/animate.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/route.h"
#include "term/vt.h"

namespace {

using Clock = std::chrono::steady_clock;

// An App with a window of cards and panes that run no program.
app::App window_with_panes(std::size_t count) {
    app::App app;
    app.screen.frame_width = 1280;
    app.screen.frame_height = 800;
    app.terminals.pane_fonts.current.pane =
        std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
    for (std::size_t i = 0; i < count; ++i) {
        app::Pane pane;
        // Ids start at 20 so that they differ from the list indexes; after a removal the ids tell
        // which pane is gone.
        pane.id = 20 + i;
        pane.grid = term::new_terminal(80, 24);
        app.terminals.panes.push_back(std::move(pane));
    }
    return app;
}

// Frames 16 ms apart until nothing moves (at most two seconds of them).
int run_until_still(app::App& app) {
    int frames = 0;
    // Without this the loop would not run at all on an App at rest. If the animation never settles
    // the result is 120, so a caller that cares must check the count.
    app.screen.animating = true;
    while (app.screen.animating && frames < 120) {
        app::animate_panes(app, 0.016f);
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(Animation, the_first_frame_after_a_rest_moves_nothing_and_a_late_one_moves_a_little) {
    app::App app;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(app::frame_step(app, start), 0);
    app.screen.animating = true;
    EXPECT_NEAR(app::frame_step(app, start + std::chrono::milliseconds(16)), 0.016f, 1e-4f);
    // The gap since the last frame is 2.984 seconds, which would make a fade jump to its end, so
    // the step is capped.
    EXPECT_EQ(app::frame_step(app, start + std::chrono::seconds(3)), app::longest_frame_step);
    app.screen.animating = false;
    EXPECT_EQ(app::frame_step(app, start + std::chrono::seconds(4)), 0);
}

TEST(Animation, a_closed_card_fades_out_and_then_leaves_the_list) {
    app::App app = window_with_panes(3);
    run_until_still(app);  // the cards have appeared
    app.terminals.focused = 1;
    app.settings.choices[8] = 2;  // close: "quit"
    app::close_pane(app, 1);
    // close_pane only marks the pane; animate_panes erases it when the fade is over. Indexes
    // therefore stay valid between the two.
    ASSERT_EQ(app.terminals.panes.size(), 3u) << "it stays while it fades";
    EXPECT_TRUE(app.terminals.panes[1].closing);
    EXPECT_NE(app.terminals.focused, 1u) << "the focus has moved on";
    EXPECT_FALSE(app.window.last_terminal_closed);
    app::close_pane(app, 1);  // a second close of a closing pane does nothing
    EXPECT_EQ(app.terminals.panes.size(), 3u);

    app.screen.animating = true;
    std::optional<core::Rect> moved = app::animate_panes(app, 0.05f);
    EXPECT_TRUE(moved) << "the fading card is repainted";
    EXPECT_EQ(app.terminals.panes.size(), 3u);
    const int frames = run_until_still(app);
    EXPECT_LT(frames, 20);
    ASSERT_EQ(app.terminals.panes.size(), 2u);
    EXPECT_EQ(app.terminals.panes[0].id, 20u);
    EXPECT_EQ(app.terminals.panes[1].id, 22u);

    // Two cards closed together both go.
    app::close_pane(app, 0);
    // Index 1 still means pane 22 here, because pane 20 is only marked as closing and has not left
    // the list.
    app::close_pane(app, 1);
    EXPECT_TRUE(app.window.last_terminal_closed) << "the project's last terminal ran the close action";
    run_until_still(app);
    EXPECT_TRUE(app.terminals.panes.empty()) << "with close set to quit no replacement starts";
}

TEST(Animation, the_focused_card_lights_up_and_the_wheel_glides) {
    app::App app = window_with_panes(2);
    for (int i = 0; i < 200; ++i) term::vt_parse(app.terminals.panes[0].grid, "line\r\n");
    app.terminals.focused = 0;
    run_until_still(app);
    EXPECT_EQ(app::tween_value(app.terminals.panes[0].focus_tween), 1);
    EXPECT_EQ(app::tween_value(app.terminals.panes[1].focus_tween), 0);

    app.terminals.focused = 1;
    app.screen.animating = true;
    app::animate_panes(app, 0.1f);
    EXPECT_NEAR(app::tween_value(app.terminals.panes[0].focus_tween), 0.5f, 1e-4f) << "half way after half a fade";
    run_until_still(app);

    // Wheel rows set the target at once; the drawn position follows it.
    app::Pane& pane = app.terminals.panes[0];
    pane.scroll_target = 30;
    // Both values are set together because the target follows the grid when they differ, as the
    // end of this test shows.
    pane.grid.view_offset = 30;
    app.screen.animating = true;
    app::animate_panes(app, 0.016f);
    EXPECT_GT(pane.scroll, 0);
    EXPECT_LT(pane.scroll, 30);
    run_until_still(app);
    EXPECT_EQ(pane.scroll, 30);

    // The terminal moved by itself: the target follows the grid.
    pane.grid.view_offset = 0;
    run_until_still(app);
    EXPECT_EQ(pane.scroll_target, 0);
    EXPECT_EQ(pane.scroll, 0);
}

TEST(Animation, a_selection_dragged_past_the_edge_scrolls_faster_further_away) {
    // The speed is 8 rows a second plus 16 for each cell of distance, capped at 200: ten cells
    // give 8 + 160 = 168, and twenty would give 328.
    const struct {
        float cells_away;
        float rows_per_second;
    } cases[] = {{0, 8}, {10, 168}, {20, 200}, {1000, 200}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(app::selection_scroll_speed(c.cells_away * 18, 18), c.rows_per_second) << c.cells_away;

    app::App app = window_with_panes(1);
    for (int i = 0; i < 200; ++i) term::vt_parse(app.terminals.panes[0].grid, "line\r\n");
    app.terminals.panes[0].selection = app::CellSelection{190, 0, 190, 3};
    app.pointer.selecting = app.terminals.panes[0].id;
    app.pointer.x = 300;
    app.pointer.y = 0;  // above the grid
    app.screen.animating = true;
    app::animate_panes(app, 0.05f);
    EXPECT_GT(app.terminals.panes[0].grid.view_offset, 0u);
    EXPECT_EQ(app.terminals.panes[0].scroll, app.terminals.panes[0].scroll_target) << "no gliding while dragging";
    EXPECT_TRUE(app.screen.animating);
}
