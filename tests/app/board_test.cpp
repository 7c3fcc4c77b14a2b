/*
 * Checks the canvas that terminal cards lie on, first as plain arithmetic and then through a
 * running App. The early tests give positions, a view (pan, scale, zoom) or a list of cards to
 * free functions and compare the results. The later ones build a windowless App whose frames are
 * run by hand: a frame lays out the controls and publishes their input regions, and the next
 * pointer or key event is tested against those regions. So a frame must come before a header
 * control can be found or clicked, and after an event before its effect is read.
 */
#include "app/board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/app.h"
#include "app/uilayer.h"
#include "app/viewframe.h"

using app::BoardView;
using app::Rect;

namespace {

core::CanvasNode node_at(float x, float y, float w = 560, float h = 360, bool collapsed = false) {
    core::CanvasNode node;
    node.x = x;
    node.y = y;
    node.w = w;
    node.h = h;
    node.collapsed = collapsed;
    return node;
}

}  // namespace

// A card's corner is (node - pan) * scale * zoom plus a fixed origin of 8 across and 48 down,
// which grows with the scale but not with the zoom. In the second case (100 - 40) + 8 = 68 and (50
// + 10) + 48 = 108; at zoom 0.5 the fourth gives 50 + 8 = 58 and 25 + 48 = 73. A folded card's
// width follows the zoom, 560 to 280, yet its height stays at 42.
TEST(Board, cards_follow_the_pan_zoom_and_scale) {
    struct Case {
        core::CanvasNode node;
        BoardView view;
        Rect rect;
    };
    const Case cases[] = {
        {node_at(0, 0), {0, 0, 1, 1}, {8, 48, 560, 360}},
        {node_at(100, 50), {40, -10, 1, 1}, {68, 108, 560, 360}},
        {node_at(100, 50), {0, 0, 2, 1}, {216, 196, 1120, 720}},    // g and T grow with the scale too
        {node_at(100, 50), {0, 0, 1, 0.5f}, {58, 73, 280, 180}},
        {node_at(0, 0, 560, 360, true), {0, 0, 1, 0.5f}, {8, 48, 280, 42}},  // folded: its header band only
    };
    for (const Case& c : cases) EXPECT_EQ(app::board_card_rect(c.node, c.view), c.rect);
    // Half open: halfway between the band and the whole card.
    EXPECT_EQ(app::board_card_rect(node_at(0, 0), {0, 0, 1, 1}, 0.5f).h, 42 + 159);
}

// The pan, scale and zoom all differ from their neutral values, so leaving any of them out of the
// inverse shows. The card's left edge comes to 180 * 1.875 + 12 = 349.5, between two pixels; half
// a pixel is about 0.27 board units here, hence the tolerance of 0.5.
TEST(Board, a_window_point_maps_back_to_the_board_point_under_it) {
    const BoardView view{120, -40, 1.5f, 1.25f};
    const core::CanvasNode node = node_at(300, 200);
    const Rect r = app::board_card_rect(node, view);
    const app::BoardPoint p = app::board_point(r.x, r.y, view);
    EXPECT_NEAR(p.x, 300, 0.5f);
    EXPECT_NEAR(p.y, 200, 0.5f);
}

// Each coordinate goes to the nearest multiple of 8: 113 / 8 is 14.1, so 112, and 3 falls back to
// 0. Places far outside end at the limit with their sign kept.
TEST(Board, a_dragged_card_snaps_to_eight_units_and_stays_on_the_board) {
    app::BoardPoint place = app::dragged_card_place({113, 3}, 0, 0);
    EXPECT_EQ(place.x, 112);
    EXPECT_EQ(place.y, 0);
    place = app::dragged_card_place({13, 0}, 0, 0);
    EXPECT_EQ(place.x, 16) << "13 units snap to 16";
    place = app::dragged_card_place({5e7f, -5e7f}, 0, 0);
    EXPECT_EQ(place.x, app::board_limit);
    EXPECT_EQ(place.y, -app::board_limit);
    // NaN fails every ordered comparison, so a plain minimum and maximum could let it through; it
    // has to come out as 0.
    EXPECT_EQ(app::clamp_board(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Board, dragging_the_board_pans_it_the_other_way_and_stops_at_the_limit) {
    // The drag holds the pointer position and the pan from the moment of the press, and the new
    // pan is worked out from these, not from the pan in the view. Down by 50 pixels at zoom 0.5 is
    // 100 units, so 20 - 100 = -80.
    const app::CanvasBoard::PanDrag drag{500, 400, 10, 20};
    app::BoardPoint pan = app::panned_by_drag(drag, 400, 450, {10, 20, 1, 0.5f});
    EXPECT_EQ(pan.x, 210) << "100 pixels at zoom 0.5 are 200 units";
    EXPECT_EQ(pan.y, -80);
    // The distance from 500 to the smallest 32-bit integer does not fit in 32 bits, and the zoom
    // of 0.1 makes it ten times larger; the result must still be the positive limit, not a wrapped
    // value.
    pan = app::panned_by_drag(drag, std::numeric_limits<std::int32_t>::min(), 400, {0, 0, 1, 0.1f});
    EXPECT_EQ(pan.x, app::board_limit);
}

TEST(Board, the_edge_bands_pan_faster_the_deeper_the_pointer) {
    struct Case {
        std::int32_t x, y;
        float fx, fy;
    };
    // 1000 x 800 at scale 1: T 40, M 8; left band below 48, right above 952,
    // top band below 88, bottom above 752.
    const Case cases[] = {
        {500, 400, 0, 0}, {48, 88, 0, 0},   {28, 400, -0.5f, 0}, {0, 400, -1, 0}, {-300, 400, -1, 0},
        {972, 400, 0.5f, 0}, {500, 68, 0, -0.5f}, {500, 772, 0, 0.5f}, {500, 2000, 0, 1},
    };
    // The factor is the depth into the band divided by 40 and held within -1 and 1. At x = 28 it
    // is (48 - 28) / 40 = 0.5 to the left; at x = 0 the 48 / 40 is cut to 1, as it is for a
    // pointer outside the window. The band's inner edge itself, 48 or 88, gives 0.
    for (const Case& c : cases) {
        const app::BoardPoint f = app::edge_pan_factor(c.x, c.y, 1000, 800, 1);
        EXPECT_FLOAT_EQ(f.x, c.fx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(f.y, c.fy) << c.x << "," << c.y;
    }
}

// Cards later in the list lie over earlier ones. The band returned is inset by one pixel at the
// left, top and right, so a card at (40, 80) 500 wide gives (41, 81) and 498, and its height is 42
// - 1 = 41. An index past the last card gives no band.
TEST(Board, a_header_band_is_given_only_when_whole_and_uncovered) {
    const Rect content{8, 48, 1000, 700};
    auto card = [](Rect r) { return app::PaneCard{r, 0, {}}; };
    // The second card covers the first one's header; the third lies partly
    // above the content area.
    const std::vector<app::PaneCard> cards{card({8, 48, 500, 300}), card({40, 80, 500, 300}),
                                           card({600, 30, 300, 300}), card({600, 400, 300, 42})};
    EXPECT_FALSE(app::card_header_band(cards, 0, content, 1));
    EXPECT_EQ(app::card_header_band(cards, 1, content, 1), (Rect{41, 81, 498, 41}));
    EXPECT_FALSE(app::card_header_band(cards, 2, content, 1));
    EXPECT_EQ(app::card_header_band(cards, 3, content, 1), (Rect{601, 401, 298, 41})) << "a folded card keeps its band";
    EXPECT_FALSE(app::card_header_band(cards, 4, content, 1));
}

// The pan and the layout travel differently: the pan has its own session fields, while the layout
// is a key in the list that also carries foreign keys. Saving must therefore replace its own key
// and leave the others, and going back to the grid must remove it, or a restored session would
// show the board again.
TEST(Board, the_session_keeps_the_layout_and_pan_beside_the_keys_it_does_not_know) {
    app::App app;
    core::WorkspaceSession session;
    session.canvas_extra.push_back({std::string("grid_size"), core::Json::number(std::int64_t{16})});
    app.board.shown = true;
    app.board.pan_x = 120;
    app.board.pan_y = -64;
    app::save_board(app, session);
    app::save_board(app, session);  // saved twice: one layout key
    ASSERT_EQ(session.canvas_extra.size(), 2u);
    EXPECT_EQ(session.pan_x, 120);

    app::App later;
    app::restore_board(later, session);
    EXPECT_TRUE(later.board.shown);
    EXPECT_EQ(later.board.pan_x, 120);
    EXPECT_EQ(later.board.pan_y, -64);

    later.board.shown = false;
    app::save_board(later, session);
    ASSERT_EQ(session.canvas_extra.size(), 1u) << "the grid writes no layout key";
    EXPECT_EQ(std::string_view(session.canvas_extra[0].key), "grid_size");
    app::App again;
    app::restore_board(again, session);
    EXPECT_FALSE(again.board.shown);
}

namespace {

using Clock = std::chrono::steady_clock;

// An App with the views' layer but no window, one project pane and frames
// run by hand.
struct Window {
    app::App app;
    Clock::time_point now = Clock::now();

    // The pane has a fixed id and a custom title but no shell is started, so a test sees just the
    // output times and flags it sets itself.
    Window() {
        app.view = app::new_main_view_state(plat::WindowHandle{});
        app.frame_width = 1000;
        app.frame_height = 700;
        app.project.open.emplace();
        app::Pane pane;
        pane.id = 7;
        pane.title = "build";
        pane.custom_title = true;
        app.panes.push_back(std::move(pane));
    }
    // The time is advanced by 20 ms a frame instead of being read from the clock, which keeps the
    // layer's timing the same on a slow machine. A failed assertion here leaves this function
    // only, not the calling test.
    void frame() {
        app.frame.assign(static_cast<std::size_t>(app.frame_width * app.frame_height), 0);
        now += std::chrono::milliseconds(20);
        ASSERT_TRUE(app::run_ui_layer(app, now));
    }
    // The layer's input regions inside a card's header band, left to right.
    std::vector<views::PixelRect> header_controls(const Rect& band) {
        std::vector<views::PixelRect> out;
        for (const views::PixelRect& r : app.overlay.input_regions)
            if (r.w > 0 && r.y >= band.y && r.y + r.h <= band.y + band.h && r.x >= band.x && r.x + r.w <= band.x + band.w)
                out.push_back(r);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        return out;
    }
    // Move, press and release each get a frame of their own, so that the layer sees them as
    // separate states. The centre is computed before the first frame, since frames may change the
    // layout.
    void click(const views::PixelRect& r) {
        const std::int32_t x = r.x + r.w / 2, y = r.y + r.h / 2;
        app.pointer_x = x;
        app.pointer_y = y;
        EXPECT_TRUE(app::ui_layer_pointer_move(app, x, y)) << "the control is the layer's";
        frame();
        EXPECT_TRUE(app::ui_layer_button(app, 0, false));
        frame();
        EXPECT_TRUE(app::ui_layer_button(app, 0, true));
        frame();
    }
    // Gives the first pane's band, or nothing when there are no bands or that header is covered or
    // cut off.
    std::optional<Rect> band() {
        const auto cards = app::app_pane_cards(app);
        const auto bands = app::views_header_bands(app, cards);
        return bands.empty() ? std::nullopt : bands[0];
    }
};

}  // namespace

TEST(Board, a_grid_panel_header_is_drawn_by_the_views_and_its_close_closes_the_pane) {
    Window w;
    w.frame();
    const auto band = w.band();
    ASSERT_TRUE(band);
    // The grid gives its one pane the 1000 pixel frame less a margin of 8 on each side, 984; the
    // one pixel inset turns that into 982 starting at x = 9.
    EXPECT_EQ(*band, (Rect{9, 49, 982, 41}));
    const auto controls = w.header_controls(*band);
    ASSERT_GE(controls.size(), 3u) << "folder, notes, Clear and Close claim their parts of the band";
    EXPECT_FALSE(app::ui_layer_pointer_move(w.app, 600, 300)) << "the terminal below stays the pane's";
    // Close is the rightmost control. The click marks the pane as closing and leaves it in the
    // list, so index 0 is still valid below.
    w.click(controls.back());
    EXPECT_TRUE(w.app.panes[0].closing) << "Close closed the terminal";
}

TEST(Board, a_canvas_card_folds_to_its_header_and_opens_again) {
    Window w;
    app::set_board_layout(w.app, true);
    ASSERT_TRUE(app::board_shown(w.app));
    w.frame();
    ASSERT_EQ(app::app_pane_cards(w.app).at(0).card, (Rect{8, 48, 560, 360}));
    const auto band = w.band();
    ASSERT_TRUE(band);
    auto controls = w.header_controls(*band);
    ASSERT_GE(controls.size(), 3u) << "collapse, folder and close";
    w.click(controls.front());
    ASSERT_EQ(w.app.project.nodes.size(), 1u);
    // The collapsed flag changes at the click while the drawn height follows over time, so the
    // state and the picture disagree until the fold steps have run.
    EXPECT_TRUE(w.app.project.nodes[0].node.collapsed);
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card.h, 360) << "it folds from where it was";
    EXPECT_TRUE(app::board_fold_step(w.app, 0.1f));
    const std::int32_t halfway = app::app_pane_cards(w.app).at(0).card.h;
    EXPECT_GT(halfway, 42);
    EXPECT_LT(halfway, 360);
    // With the 0.1 before it this makes 0.3 seconds in all, enough to reach the end; the step
    // after it then reports that no further frames are needed.
    app::board_fold_step(w.app, 0.2f);
    EXPECT_FALSE(app::board_fold_step(w.app, 0.1f)) << "the fold has ended";
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card.h, 42) << "only the header band is left";
    w.frame();
    // The controls are collected again because the earlier positions belong to the open card.
    controls = w.header_controls(*w.band());
    ASSERT_FALSE(controls.empty());
    w.click(controls.front());
    EXPECT_FALSE(w.app.project.nodes[0].node.collapsed);
}

TEST(Board, a_double_press_on_a_card_header_renames_it_inline) {
    Window w;
    app::set_board_layout(w.app, true);
    w.frame();
    // Between the name and the folder button: no control, so the press is the board's.
    EXPECT_FALSE(app::ui_layer_pointer_move(w.app, 400, 68));
    // The two presses hit the same point of the header with no pointer movement between them. The
    // first also starts a card drag, so it must be released before the second can count as a
    // double press.
    EXPECT_TRUE(app::board_press(w.app, 400, 68));
    EXPECT_TRUE(app::board_release(w.app));
    EXPECT_FALSE(w.app.overlay.space.rename.name) << "one press only picks the card up";
    EXPECT_TRUE(app::board_press(w.app, 400, 68));
    app::board_release(w.app);
    ASSERT_TRUE(w.app.overlay.space.rename.name);
    EXPECT_EQ(*w.app.overlay.space.rename.name, "build");
    for (int i = 0; i < 3; ++i) w.frame();  // the field takes the keyboard
    w.app.modifiers.control = true;  // Ctrl A: the whole name is typed over
    EXPECT_TRUE(app::ui_layer_key(w.app, std::string("a")));
    w.app.modifiers.control = false;
    w.frame();
    EXPECT_TRUE(app::ui_layer_key(w.app, std::string(" api  ")));
    EXPECT_TRUE(app::ui_layer_key(w.app, plat::KeyCode::Enter));
    w.frame();
    w.frame();
    EXPECT_FALSE(w.app.overlay.space.rename.name) << "Enter ends the rename";
    EXPECT_TRUE(w.app.panes[0].custom_title);
    EXPECT_EQ(w.app.panes[0].title, "api") << "trimmed";
}

// The card covers x 8 to 568 and y 48 to 408, with its header ending at y 90. So (300, 300) is in
// the terminal and (800, 600) on bare board; dragging 100 left and 50 up at zoom 1 adds the same
// amounts to the pan.
TEST(Board, the_board_pans_by_dragging_its_empty_part) {
    Window w;
    app::set_board_layout(w.app, true);
    w.frame();
    EXPECT_FALSE(app::board_press(w.app, 300, 300)) << "inside a card's terminal the press is the pane's";
    EXPECT_TRUE(app::board_press(w.app, 800, 600));
    EXPECT_TRUE(app::board_pointer_move(w.app, 700, 550));
    EXPECT_TRUE(app::board_release(w.app));
    EXPECT_EQ(w.app.board.pan_x, 100);
    EXPECT_EQ(w.app.board.pan_y, 50);
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card.x, 8 - 100);
}

TEST(Board, a_card_dragged_into_the_edge_band_pans_the_board_under_it) {
    Window w;
    app::set_board_layout(w.app, true);
    w.frame();
    // This point is in the card's header, so the press picks up the card rather than the board.
    EXPECT_TRUE(app::board_press(w.app, 300, 60));
    w.app.pointer_x = 990;
    w.app.pointer_y = 300;
    EXPECT_TRUE(app::board_pointer_move(w.app, 990, 300));
    ASSERT_EQ(w.app.project.nodes.size(), 1u);
    const float before = w.app.project.nodes[0].node.x;
    EXPECT_TRUE(app::board_edge_pan(w.app, 0)) << "no time passed: nothing moves, the next frame will";
    EXPECT_EQ(w.app.board.pan_x, 0);
    // At x = 990 the pointer is 38 of 40 pixels into the right band, a factor of 0.95, so about
    // 900 * 0.05 * 0.95 = 42.75 units are panned. The card's board position has to grow along with
    // the pan, or it would slide away from the pointer.
    EXPECT_TRUE(app::board_edge_pan(w.app, 0.05f));
    EXPECT_GT(w.app.board.pan_x, 0);
    EXPECT_LE(w.app.board.pan_x, 45.0f) << "900 units a second at most";
    EXPECT_GT(w.app.project.nodes[0].node.x, before) << "the card stays under the pointer";
    app::board_release(w.app);
    EXPECT_FALSE(app::board_edge_pan(w.app, 0.05f));
}

TEST(Board, a_cards_working_badge_goes_off_once_its_agent_is_quiet) {
    Window w;
    app::set_board_layout(w.app, true);
    app::Pane& pane = w.app.panes[0];
    pane.agent = app::AgentCode::ClaudeCode;
    const auto now = Clock::now();
    // Reads the badge from the same frame input the views are drawn from. The size is checked
    // again before indexing because a failed EXPECT does not stop the lambda.
    auto activity = [&] {
        const views::FrameInput in = app::frame_input(w.app);
        EXPECT_TRUE(in.space && in.space->cards.size() == 1);
        return in.space && !in.space->cards.empty() ? in.space->cards[0].activity : views::Activity::none;
    };
    // The ages used here, half a second and three seconds, lie far from the 2020 ms mark, so a
    // slow test run does not tip the result.
    pane.last_output = now - std::chrono::milliseconds(500);
    EXPECT_EQ(activity(), views::Activity::working) << "output half a second ago";
    const auto next = app::next_card_activity_change(w.app, now);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, pane.last_output + std::chrono::milliseconds(2020)) << "the badge is drawn again when it goes off";

    pane.last_output = now - std::chrono::seconds(3);
    EXPECT_EQ(activity(), views::Activity::idle);
    EXPECT_FALSE(app::next_card_activity_change(w.app, now)) << "nothing left to wait for";
    // Attention wins over the idle state although the last output is still three seconds old.
    pane.attention = true;
    EXPECT_EQ(activity(), views::Activity::waiting);
    pane.agent = app::AgentCode::None;
    pane.attention = false;
    EXPECT_EQ(activity(), views::Activity::none) << "a plain shell shows no badge";
}
