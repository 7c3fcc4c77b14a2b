/*
 * Checks the board of terminal cards at two levels. The first tests call the pure geometry with
 * literal numbers: board units become window pixels through pan, scale and zoom, and pointer
 * positions are mapped back the same way. The later ones drive an App through the Window helper or
 * board_beside_the_chat, feeding it presses, moves, releases and time steps, then reading the
 * nodes, the pan and the card rectangles. A drag must run press, move, release, since the press
 * records what the later calls measure from. Controls in a header can be found only after a frame
 * has registered their input regions.
 */
#include "app/board/board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/canvaslayout.h"
#include "app/app.h"
#include "app/frame.h"
#include "app/layout.h"
#include "app/panes/cards.h"
#include "app/panes/input.h"
#include "app/board/minimap.h"
#include "app/hosts/spaces.h"
#include "app/hosts/tasks.h"
#include "app/uilayer.h"
#include "app/viewframe.h"
#include "term/vt.h"

using app::BoardView;
using core::Rect;

namespace {

// The default size, 560 by 360, is also what a new card gets on the board, as the Window tests
// below expect.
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

TEST(Board, cards_follow_the_pan_zoom_and_scale) {
    struct Case {
        core::CanvasNode node;
        BoardView view;
        core::Rect rect;
    };
    // A view is pan x, pan y, scale, zoom. The content area starts at (8, 48) times the scale, and
    // a card lies at that origin plus (place - pan) * scale * zoom. In the second case x is 8 +
    // (100 - 40) = 68 and y is 48 + (50 + 10) = 108. The folded case shows that the header band
    // keeps its 42 pixels at zoom 0.5 while the width halves.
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

TEST(Board, a_window_point_maps_back_to_the_board_point_under_it) {
    const BoardView view{120, -40, 1.5f, 1.25f};
    const core::CanvasNode node = node_at(300, 200);
    const core::Rect r = app::board_card_rect(node, view);
    const app::BoardPoint p = app::board_point(r.x, r.y, view);
    // One unit is 1.5 * 1.25 = 1.875 pixels here. The card's x comes to 12 + 180 * 1.875 = 349.5,
    // so fitting it to a whole pixel moves the point by about a quarter of a unit, which the
    // tolerance allows.
    EXPECT_NEAR(p.x, 300, 0.5f);
    EXPECT_NEAR(p.y, 200, 0.5f);
}

TEST(Board, a_dragged_card_snaps_to_eight_units_and_stays_on_the_board) {
    // Snapping goes to the nearest multiple of eight, not downwards: 113 is closest to 112, and 3
    // is closest to 0.
    app::BoardPoint place = app::dragged_card_place({113, 3}, 0, 0);
    EXPECT_EQ(place.x, 112);
    EXPECT_EQ(place.y, 0);
    place = app::dragged_card_place({13, 0}, 0, 0);
    EXPECT_EQ(place.x, 16) << "13 units snap to 16";
    place = app::dragged_card_place({5e7f, -5e7f}, 0, 0);
    EXPECT_EQ(place.x, app::board_limit);
    EXPECT_EQ(place.y, -app::board_limit);
    // A NaN compares false with both limits, so an ordinary clamp could let it through and spoil
    // the positions computed from it. It becomes 0 instead.
    EXPECT_EQ(app::clamp_board(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Board, dragging_the_board_pans_it_the_other_way_and_stops_at_the_limit) {
    // The drag holds the pointer at the press, (500, 400), and the pan at that moment, (10, 20).
    // The new pan is measured from these, not added up move by move: y is 20 + (400 - 450) / 0.5 =
    // -80.
    const app::CanvasBoard::PanDrag drag{500, 400, 10, 20};
    app::BoardPoint pan = app::panned_by_drag(drag, 400, 450, {10, 20, 1, 0.5f});
    EXPECT_EQ(pan.x, 210) << "100 pixels at zoom 0.5 are 200 units";
    EXPECT_EQ(pan.y, -80);
    // 500 minus the smallest 32-bit integer does not fit in 32 bits, so the distance has to be
    // taken in a wider type before the limit is applied.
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
    for (const Case& c : cases) {
        // The factor is the depth into a 40-pixel band divided by 40, worked out for x and y
        // separately. At x = 28 it is (48 - 28) / 40 = 0.5, negative for left. A pointer outside
        // the window would give more than 1 and is held at 1.
        const app::BoardPoint f = app::edge_pan_factor(c.x, c.y, app::content_rect(1000, 800, 1), 1);
        EXPECT_FLOAT_EQ(f.x, c.fx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(f.y, c.fy) << c.x << "," << c.y;
    }
}

TEST(Board, a_header_band_is_given_only_when_whole_and_uncovered) {
    const core::Rect content{8, 48, 1000, 700};
    auto card = [](core::Rect r) { return app::PaneCard{r, 0, {}}; };
    // The second card covers the first one's header; the third lies partly
    // above the content area.
    const std::vector<app::PaneCard> cards{card({8, 48, 500, 300}), card({40, 80, 500, 300}),
                                           card({600, 30, 300, 300}), card({600, 400, 300, 42})};
    EXPECT_FALSE(app::card_header_band(cards, 0, content, 1));
    // Later cards lie on top of earlier ones, so card 1 keeps its header although it overlaps card
    // 0. The band sits inside a one-pixel border: 500 - 2 = 498 wide and 42 - 1 = 41 high.
    EXPECT_EQ(app::card_header_band(cards, 1, content, 1), (core::Rect{41, 81, 498, 41}));
    EXPECT_FALSE(app::card_header_band(cards, 2, content, 1));
    EXPECT_EQ(app::card_header_band(cards, 3, content, 1), (core::Rect{601, 401, 298, 41})) << "a folded card keeps its band";
    // Index 4 is past the end of the list and must give no band instead of reading beyond it.
    EXPECT_FALSE(app::card_header_band(cards, 4, content, 1));
}

TEST(Board, the_session_keeps_the_layout_and_pan_beside_the_keys_it_does_not_know) {
    app::App app;
    core::WorkspaceSession session;
    // This stands for a key the program does not interpret. It has to survive saving, so
    // save_board may replace its own entry in canvas_extra but must not rebuild the list.
    session.canvas_extra.push_back({std::string("grid_size"), core::Json::number(std::int64_t{16})});
    app.terminals.board.shown = true;
    app.terminals.board.pan_x = 120;
    app.terminals.board.pan_y = -64;
    app::save_board(app.terminals, session);
    app::save_board(app.terminals, session);  // saved twice: one layout key
    ASSERT_EQ(session.canvas_extra.size(), 2u);
    EXPECT_EQ(session.pan_x, 120);

    app::App later;
    app::restore_board(later, session);
    EXPECT_TRUE(later.terminals.board.shown);
    EXPECT_EQ(later.terminals.board.pan_x, 120);
    EXPECT_EQ(later.terminals.board.pan_y, -64);

    later.terminals.board.shown = false;
    // The session still holds the layout key from the earlier saves. Saving the grid has to remove
    // it, or the next restore would bring the board back.
    app::save_board(later.terminals, session);
    ASSERT_EQ(session.canvas_extra.size(), 1u) << "the grid writes no layout key";
    EXPECT_EQ(std::string_view(session.canvas_extra[0].key), "grid_size");
    app::App again;
    app::restore_board(again, session);
    EXPECT_FALSE(again.terminals.board.shown);
}

namespace {

using Clock = std::chrono::steady_clock;

// An App with the views' layer but no window, one project pane and frames
// run by hand.
struct Window {
    // The App's state is reached directly by the tests; now is the only clock the layer's frames
    // see.
    app::App app;
    Clock::time_point now = Clock::now();

    Window() {
        app.ui.view = app::new_main_view_state(plat::WindowHandle{});
        app.screen.frame_width = 1000;
        app.screen.frame_height = 700;
        app.project.open.emplace();
        app::Pane pane;
        pane.id = 7;
        pane.title = "build";
        pane.custom_title = true;
        app.terminals.panes.push_back(std::move(pane));
    }
    void frame() {
        app.screen.frame.assign(static_cast<std::size_t>(app.screen.frame_width * app.screen.frame_height), 0);
        // Time advances by a fixed 20 ms per frame, so the layer's timing does not depend on how
        // fast the test runs.
        now += std::chrono::milliseconds(20);
        // An ASSERT returns from the function it is in, so a failure here ends frame() but not the
        // test that called it.
        ASSERT_TRUE(app::run_ui_layer(app, now));
    }
    // The layer's input regions inside a card's header band, left to right.
    std::vector<core::Rect> header_controls(const core::Rect& band) {
        std::vector<core::Rect> out;
        // Only regions wholly inside the band count, and empty ones are skipped. The result is
        // sorted by x, so callers can take the first or the last control without relying on the
        // order in which the layer registered them.
        for (const core::Rect& r : app.ui.overlay.input_regions)
            if (r.w > 0 && r.y >= band.y && r.y + r.h <= band.y + band.h && r.x >= band.x && r.x + r.w <= band.x + band.w)
                out.push_back(r);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        return out;
    }
    // Sends a whole click at the middle of a control. Each event is followed by a frame, so the
    // layer handles the move, the press and the release one after another. The last argument of
    // ui_layer_button is false for the press and true for the release.
    void click(const core::Rect& r) {
        const std::int32_t x = r.x + r.w / 2, y = r.y + r.h / 2;
        app.pointer.x = x;
        app.pointer.y = y;
        EXPECT_TRUE(app::ui_layer_pointer_move(app, x, y)) << "the control is the layer's";
        frame();
        EXPECT_TRUE(app::ui_layer_button(app, 0, false));
        frame();
        EXPECT_TRUE(app::ui_layer_button(app, 0, true));
        frame();
    }
    std::optional<core::Rect> band() {
        const auto cards = app::app_pane_cards(app);
        const auto bands = app::views_header_bands(app, cards);
        // There are two ways to get nothing: no cards at all, or a first card whose header is
        // covered or cut off. Callers must test the result before using it.
        return bands.empty() ? std::nullopt : bands[0];
    }
};

}  // namespace

TEST(Board, a_grid_panel_header_is_drawn_by_the_views_and_its_close_closes_the_pane) {
    Window w;
    w.frame();
    const auto band = w.band();
    ASSERT_TRUE(band);
    // A single grid card fills the content area, 984 by 644 at (8, 48), and the border takes one
    // pixel from each side of its band.
    EXPECT_EQ(*band, (core::Rect{9, 49, 982, 41}));
    const auto controls = w.header_controls(*band);
    ASSERT_GE(controls.size(), 3u) << "folder, notes, Clear and Close claim their parts of the band";
    EXPECT_FALSE(app::ui_layer_pointer_move(w.app, 600, 300)) << "the terminal below stays the pane's";
    // Close is the rightmost control, hence the last one after sorting.
    w.click(controls.back());
    // The pane is still in the list at this point because a closed card fades out first, so the
    // flag is checked and not the size.
    EXPECT_TRUE(w.app.terminals.panes[0].closing) << "Close closed the terminal";
}

TEST(Board, a_canvas_card_folds_to_its_header_and_opens_again) {
    Window w;
    app::set_board_layout(w.app, true);
    ASSERT_TRUE(app::board_shown(w.app));
    w.frame();
    ASSERT_EQ(app::app_pane_cards(w.app).at(0).card, (core::Rect{8, 48, 560, 360}));
    const auto band = w.band();
    ASSERT_TRUE(band);
    auto controls = w.header_controls(*band);
    ASSERT_GE(controls.size(), 3u) << "collapse, folder and close";
    w.click(controls.front());
    ASSERT_EQ(w.app.project.nodes.size(), 1u);
    // The node's state flips at once, while the height drawn follows later. The frames run by
    // click do not advance the fold; only board_fold_step does, which is why the card is still 360
    // high below.
    EXPECT_TRUE(w.app.project.nodes[0].node.collapsed);
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card.h, 360) << "it folds from where it was";
    EXPECT_TRUE(app::board_fold_step(w.app, 0.1f));
    const std::int32_t halfway = app::app_pane_cards(w.app).at(0).card.h;
    EXPECT_GT(halfway, 42);
    EXPECT_LT(halfway, 360);
    // Together with the first step this makes 0.3 seconds, enough to finish the fold, so the next
    // step reports that nothing is moving.
    app::board_fold_step(w.app, 0.2f);
    EXPECT_FALSE(app::board_fold_step(w.app, 0.1f)) << "the fold has ended";
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card.h, 42) << "only the header band is left";
    w.frame();
    // The controls are looked up again because the regions found earlier belong to the unfolded
    // card. Collapse is the leftmost control in both states.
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
    // The layer did not claim this point, so the press goes to the board. Two presses at the same
    // place in quick succession count as a double press; the release between them keeps the first
    // from turning into a drag.
    EXPECT_TRUE(app::board_press(w.app, 400, 68));
    EXPECT_TRUE(app::board_release(w.app));
    EXPECT_FALSE(w.app.ui.overlay.space.rename.name) << "one press only picks the card up";
    EXPECT_TRUE(app::board_press(w.app, 400, 68));
    app::board_release(w.app);
    ASSERT_TRUE(w.app.ui.overlay.space.rename.name);
    EXPECT_EQ(*w.app.ui.overlay.space.rename.name, "build");
    for (int i = 0; i < 3; ++i) w.frame();  // the field takes the keyboard
    w.app.terminals.modifiers.control = true;  // Ctrl A: the whole name is typed over
    EXPECT_TRUE(app::ui_layer_key(w.app, std::string("a")));
    w.app.terminals.modifiers.control = false;
    w.frame();
    // The selected name is replaced by this text, spaces included. They are removed only when
    // Enter commits the rename.
    EXPECT_TRUE(app::ui_layer_key(w.app, std::string(" api  ")));
    EXPECT_TRUE(app::ui_layer_key(w.app, plat::KeyCode::Enter));
    w.frame();
    w.frame();
    EXPECT_FALSE(w.app.ui.overlay.space.rename.name) << "Enter ends the rename";
    EXPECT_TRUE(w.app.terminals.panes[0].custom_title);
    EXPECT_EQ(w.app.terminals.panes[0].title, "api") << "trimmed";
}

TEST(Board, the_board_pans_by_dragging_its_empty_part) {
    Window w;
    app::set_board_layout(w.app, true);
    w.frame();
    // The card covers x 8 to 567 and y 48 to 407. Below the header band the board must turn the
    // press down, so that the terminal can have it.
    EXPECT_FALSE(app::board_press(w.app, 300, 300)) << "inside a card's terminal the press is the pane's";
    // Clear of the card and of the minimap in the bottom right corner.
    EXPECT_TRUE(app::board_press(w.app, 700, 450));
    EXPECT_TRUE(app::board_pointer_move(w.app, 600, 400));
    EXPECT_TRUE(app::board_release(w.app));
    // Moving the pointer 100 left and 50 up adds the same amounts to the pan at zoom 1, so the
    // content follows the hand.
    EXPECT_EQ(w.app.terminals.board.pan_x, 100);
    EXPECT_EQ(w.app.terminals.board.pan_y, 50);
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card.x, 8 - 100);
}

TEST(Board, a_card_dragged_into_the_edge_band_pans_the_board_under_it) {
    Window w;
    app::set_board_layout(w.app, true);
    w.frame();
    EXPECT_TRUE(app::board_press(w.app, 300, 60));
    // board_edge_pan is given no position, so the App's own pointer must be set as well as the
    // arguments of board_pointer_move.
    w.app.pointer.x = 990;
    w.app.pointer.y = 300;
    EXPECT_TRUE(app::board_pointer_move(w.app, 990, 300));
    ASSERT_EQ(w.app.project.nodes.size(), 1u);
    const float before = w.app.project.nodes[0].node.x;
    EXPECT_TRUE(app::board_edge_pan(w.app, 0)) << "no time passed: nothing moves, the next frame will";
    EXPECT_EQ(w.app.terminals.board.pan_x, 0);
    EXPECT_TRUE(app::board_edge_pan(w.app, 0.05f));
    EXPECT_GT(w.app.terminals.board.pan_x, 0);
    // At x = 990 the pointer is 38 pixels into the 40-pixel band, a factor of 0.95, so 0.05
    // seconds pan by slightly less than the full 45 units.
    EXPECT_LE(w.app.terminals.board.pan_x, 45.0f) << "900 units a second at most";
    EXPECT_GT(w.app.project.nodes[0].node.x, before) << "the card stays under the pointer";
    app::board_release(w.app);
    EXPECT_FALSE(app::board_edge_pan(w.app, 0.05f));
}

TEST(Board, a_cards_working_badge_goes_off_once_its_agent_is_quiet) {
    Window w;
    app::set_board_layout(w.app, true);
    app::Pane& pane = w.app.terminals.panes[0];
    pane.agent = app::AgentCode::ClaudeCode;
    const auto now = Clock::now();
    // The frame input is built anew on each call, so changes made to the pane in between show up.
    // EXPECT is used because an ASSERT cannot return from a lambda that yields a value.
    auto activity = [&] {
        const views::FrameInput in = app::frame_input(w.app);
        EXPECT_TRUE(in.space && in.space->cards.size() == 1);
        return in.space && !in.space->cards.empty() ? in.space->cards[0].activity : views::Activity::none;
    };
    pane.last_output = now - std::chrono::milliseconds(500);
    EXPECT_EQ(activity(), views::Activity::working) << "output half a second ago";
    const auto next = app::next_card_activity_change(w.app, now);
    ASSERT_TRUE(next);
    // The change is counted from the last output, not from the time of asking: it lies 1520 ms
    // after now, since 500 ms have already passed.
    EXPECT_EQ(*next, pane.last_output + std::chrono::milliseconds(2020)) << "the badge is drawn again when it goes off";

    pane.last_output = now - std::chrono::seconds(3);
    EXPECT_EQ(activity(), views::Activity::idle);
    EXPECT_FALSE(app::next_card_activity_change(w.app, now)) << "nothing left to wait for";
    // Attention outranks idleness: the output is still three seconds old, yet the badge changes to
    // waiting.
    pane.attention = true;
    EXPECT_EQ(activity(), views::Activity::waiting);
    pane.agent = app::AgentCode::None;
    pane.attention = false;
    EXPECT_EQ(activity(), views::Activity::none) << "a plain shell shows no badge";
}

TEST(Board, a_resized_card_is_one_to_four_natural_cards_wide_snapped_to_eight_and_keeps_its_aspect) {
    using app::ResizeHandle;
    // A 90 x 28 terminal of 8 x 17 pixel cells with 24 units of padding and the 42-unit header.
    const app::CardSize natural = app::natural_card_size(8, 17, 1);
    // The width is 90 * 8 + 2 * 24 + 2 = 770 and the height is 28 * 17 + 42 + 2 * 24 + 1 = 567,
    // the last terms being the border. At scale 2 the padding and header double but the border
    // does not, and the sum is divided by 2 to get back to board units.
    EXPECT_EQ(natural, (app::CardSize{770, 567}));
    EXPECT_EQ(app::natural_card_size(8, 17, 2), (app::CardSize{(720 + 96 + 2) / 2.0f, (476 + 84 + 96 + 1) / 2.0f}));
    struct Case {
        app::CardSize press;
        app::BoardPoint moved;
        ResizeHandle handle;
        float width;
    };
    // The width follows from a ratio to the natural size, held between 1 and 4 and then snapped to
    // eight. In the fourth case the height gives (567 + 284) / 567, about 1.5, so the width is
    // about 1155 and snaps to 1152. The natural 770 is not a multiple of eight, so the smallest
    // width is 776 and not 768.
    const Case cases[] = {
        {natural, {13, 0}, ResizeHandle::corner, 784},           // 783 snapped to 8
        {natural, {-1000, -1000}, ResizeHandle::corner, 776},    // never below the natural width rounded up to 8
        {natural, {10000, 0}, ResizeHandle::corner, 3080},       // nor past four natural widths
        {natural, {0, 284}, ResizeHandle::corner, 1152},         // the larger ratio: the height's 1.5
        {natural, {500, 0}, ResizeHandle::bottom, 776},          // the bottom edge follows the height only
        {natural, {0, 567}, ResizeHandle::bottom, 1544},         // twice the height: 1540 snapped
        {natural, {0, 500}, ResizeHandle::right, 776},           // the right edge follows the width only
        {natural, {385, 0}, ResizeHandle::right, 1152},          // 1155 snapped
        {{560, 360}, {0, 0}, ResizeHandle::corner, 776},         // a card smaller than natural grows to it
    };
    for (const Case& c : cases) {
        const app::CardSize size = app::resized_card(natural, c.press, c.moved, c.handle);
        EXPECT_EQ(size.w, c.width) << c.moved.x << "," << c.moved.y;
        // The height is derived from the snapped width. Snapping both separately would bend the
        // aspect a little with each resize.
        EXPECT_NEAR(size.h / size.w, natural.h / natural.w, 1e-5f) << "the natural aspect";
    }
    // A natural size of zero would mean dividing by zero when the ratio is taken, so the pressed
    // size is returned unchanged.
    const app::CardSize kept = app::resized_card({0, 0}, {560, 360}, {100, 100}, ResizeHandle::corner);
    EXPECT_EQ(kept, (app::CardSize{560, 360})) << "no font yet: the card keeps its size";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(app::resized_card(natural, natural, {nan, nan}, ResizeHandle::corner).w, 776) << "a NaN gives the natural size";
}

TEST(Board, a_cards_resize_handles_lie_along_its_right_and_bottom_edges) {
    using app::ResizeHandle;
    const core::Rect card{100, 100, 400, 300};  // right edge 499, bottom 399
    struct Case {
        std::int32_t x, y;
        std::optional<ResizeHandle> handle;
    };
    // The handles are six pixels deep, so 494 is the first column of the right one. The corner
    // reaches further along both edges than that and wins over them: (490, 396) lies in the bottom
    // strip and (497, 390) in the right one, yet both give the corner.
    const Case cases[] = {
        {499, 250, ResizeHandle::right},  {494, 250, ResizeHandle::right},  {493, 250, std::nullopt},
        {300, 399, ResizeHandle::bottom}, {300, 394, ResizeHandle::bottom}, {300, 393, std::nullopt},
        {499, 399, ResizeHandle::corner}, {490, 396, ResizeHandle::corner}, {497, 390, ResizeHandle::corner},
        {499, 120, std::nullopt},  // the header's end is the header's
        {500, 250, std::nullopt},  // outside the card
    };
    for (const Case& c : cases) EXPECT_EQ(app::resize_handle_at(card, false, c.x, c.y, 1), c.handle) << c.x << "," << c.y;
    EXPECT_FALSE(app::resize_handle_at(card, true, 499, 399, 1)) << "a folded card has no handles";
    // At scale 2 the strip is twelve pixels deep and starts at 488, so 490 is now inside it.
    EXPECT_EQ(app::resize_handle_at(card, false, 490, 250, 2), ResizeHandle::right) << "twice as deep at scale 2";
}

TEST(Board, zooming_keeps_the_board_point_under_the_pointer) {
    const BoardView view{0, 0, 1, 1};
    const app::BoardPoint before = app::board_point(408, 348, view);
    EXPECT_EQ(before.x, 400);
    EXPECT_EQ(before.y, 300);
    for (const float zoom : {2.0f, 0.5f, 0.1f, 1.25f}) {
        // The pan that holds the point still is 400 - 400 / zoom in x: 200 at zoom 2 and -400 at
        // zoom 0.5. Each pass starts from the same view, so rounding errors do not add up.
        const app::BoardPoint pan = app::pan_keeping_point(view, zoom, 408, 348);
        const app::BoardPoint after = app::board_point(408, 348, {pan.x, pan.y, 1, zoom});
        EXPECT_NEAR(after.x, 400, 0.01f) << zoom;
        EXPECT_NEAR(after.y, 300, 0.01f) << zoom;
    }
    // Without the limit the pan would grow by 992 - 496 = 496 units here, past the edge of the
    // board.
    const app::BoardPoint far = app::pan_keeping_point({app::board_limit, 0, 1, 1}, 2, 1000, 48);
    EXPECT_EQ(far.x, app::board_limit) << "the pan stays on the board";
}

TEST(Board, the_zoom_steps_stop_at_the_tables_ends_and_are_saved_with_the_pan) {
    Window w;
    app::set_board_layout(w.app, true);
    // Steps run from 0 to 15, and a number outside is moved to the nearer end, so callers may add
    // or subtract without checking.
    app::set_zoom_step(w.app, 40);
    EXPECT_EQ(w.app.terminals.zoom_step, 15);
    app::set_zoom_step(w.app, -3);
    EXPECT_EQ(w.app.terminals.zoom_step, 0);
    app::set_zoom_step(w.app, 13);
    core::WorkspaceSession session;
    app::save_board(w.app.terminals, session);
    EXPECT_EQ(session.zoom, 1.5f);

    struct Case {
        float saved;
        std::uint8_t step;
    };
    // The session holds the zoom factor and not the step, so restoring has to look the step up.
    // Factors beyond the table, such as 40 and 0.01, end at its last and first step.
    const Case cases[] = {{1.5f, 13}, {1.3f, 12}, {40, 15}, {0.01f, 0}, {1, 10}};
    for (const Case& c : cases) {
        app::App later;
        session.zoom = c.saved;
        app::restore_board(later, session);
        EXPECT_EQ(later.terminals.zoom_step, c.step) << c.saved;
    }
}

TEST(Board, ctrl_wheel_zooms_the_board_a_step_a_notch_about_the_pointer) {
    Window w;
    app::set_board_layout(w.app, true);
    w.app.pointer.x = 408;
    w.app.pointer.y = 348;
    EXPECT_TRUE(app::board_wheel_zoom(w.app, 0.5f));
    EXPECT_EQ(w.app.terminals.zoom_step, 10) << "half a notch is kept for the next";
    // The two halves add up to one whole notch, which moves one step from 10, the step of zoom 1.
    EXPECT_TRUE(app::board_wheel_zoom(w.app, 0.5f));
    EXPECT_EQ(w.app.terminals.zoom_step, 11);
    const app::BoardPoint p = app::board_point(408, 348, app::board_view(w.app));
    EXPECT_NEAR(p.x, 400, 0.01f);
    EXPECT_NEAR(p.y, 300, 0.01f);
    EXPECT_TRUE(app::board_wheel_zoom(w.app, -2));
    EXPECT_EQ(w.app.terminals.zoom_step, 9);
    // The pointer's board point (400, 300) stays put, so the card's left edge is at 408 - 400 *
    // 0.9 = 48 and its top at 348 - 300 * 0.9 = 78.
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card, (core::Rect{48, 78, 504, 324})) << "the card at 0.9 about (408, 348)";
    app::set_board_layout(w.app, false);
    EXPECT_FALSE(app::board_wheel_zoom(w.app, 1)) << "the grid's wheel scrolls the terminal";
}

TEST(Board, dragging_a_cards_corner_resizes_it_and_the_terminal_follows_on_release) {
    Window w;
    // The natural card size is worked out from these cell sizes. Left at zero, the resize below
    // would keep the card as it is.
    w.app.terminals.pane_fonts.base_cell_width = 8;
    w.app.terminals.pane_fonts.base_cell_height = 17;
    app::set_board_layout(w.app, true);
    w.frame();
    const core::Rect card = app::app_pane_cards(w.app).at(0).card;
    ASSERT_EQ(card, (core::Rect{8, 48, 560, 360}));
    EXPECT_EQ(app::board_cursor(w.app, 567, 407), app::cursor::nwse);
    EXPECT_EQ(app::board_cursor(w.app, 567, 200), app::cursor::west_east);
    EXPECT_FALSE(app::board_cursor(w.app, 300, 200));
    // This is the last pixel of the card, 8 + 560 - 1 and 48 + 360 - 1, which lies in the corner
    // handle.
    ASSERT_TRUE(app::board_press(w.app, 567, 407));
    EXPECT_TRUE(app::board_pointer_move(w.app, 567 + 385 + 216, 407));
    ASSERT_EQ(w.app.project.nodes.size(), 1u);
    EXPECT_EQ(w.app.project.nodes[0].node.w, 1160) << "(560 + 601) / 770 natural widths, snapped";
    EXPECT_NEAR(w.app.project.nodes[0].node.h, 567.0f * 1160 / 770, 0.01f);
    // The flag is cleared after the move, so finding it set afterwards proves that the release
    // asked for the new fit.
    w.app.terminals.layout_changed = false;
    EXPECT_TRUE(app::board_release(w.app));
    EXPECT_TRUE(w.app.terminals.layout_changed) << "the terminal is fitted to its new card";
    const std::vector<app::PaneCard> fit = app::board_fit_cards(w.app);
    ASSERT_EQ(fit.size(), 1u);
    EXPECT_EQ(fit[0].card.w, 1160);
    app::set_zoom_step(w.app, 5);
    EXPECT_EQ(app::board_fit_cards(w.app).at(0).card.w, 1160) << "the terminal is fitted at zoom 1, whatever the zoom";
}

TEST(Board, a_spaces_terminals_sit_in_its_frame_under_the_grid_header) {
    Window w;
    w.app.views.open.spaces.push_back({std::nullopt, "docs", "/tmp", 3, false});
    w.app.views.open.space_view = true;
    w.app.views.open.active_space = 3;
    // The pane belongs to the view whose space number it carries; this has to match active_space
    // for its card to be shown.
    w.app.terminals.panes[0].group.space = 3;
    views::FrameInput in = app::frame_input(w.app);
    ASSERT_TRUE(in.space);
    EXPECT_EQ(in.space->grid_header.rect.y, 49);
    EXPECT_EQ(in.space->grid_header.rect.h, 41);
    // can_add is 1 while there is room, 0 when the space is full and 2 when there is no grid
    // header at all.
    EXPECT_EQ(in.space->grid_header.can_add, 1) << "one terminal of four";
    EXPECT_EQ(in.space->grid_header.layout, 0);
    // The frame takes the whole content area, 984 by 644 at (8, 48). Its header uses 42 pixels and
    // a gap of 8 surrounds the card: y is 48 + 42 + 8 = 98 and the height is 644 - 42 - 16 = 586.
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card, (core::Rect{16, 98, 968, 586}));
    for (int i = 0; i < 3; ++i) {
        app::Pane more;
        more.id = 20 + static_cast<std::uint64_t>(i);
        more.group.space = 3;
        w.app.terminals.panes.push_back(std::move(more));
    }
    EXPECT_EQ(app::frame_input(w.app).space->grid_header.can_add, 0) << "the space holds four";
    w.frame();

    views::set_space_layout(w.app.views.open, true, app::spaces_host(w.app));
    EXPECT_TRUE(app::app_pane_cards(w.app).empty());
    in = app::frame_input(w.app);
    ASSERT_TRUE(in.space);
    EXPECT_EQ(in.space->empty_kind, 2) << "the board's notice while a space's Canvas is picked";
    EXPECT_EQ(in.space->grid_header.layout, 1);

    views::switch_view(w.app.views.open, false, std::nullopt, app::spaces_host(w.app));
    app::Pane project_pane;
    project_pane.id = 30;
    w.app.terminals.panes.push_back(std::move(project_pane));
    in = app::frame_input(w.app);
    ASSERT_TRUE(in.space);
    EXPECT_EQ(in.space->grid_header.can_add, 2) << "the project's view has no grid header";
    // The four panes of the space are still in the list, but only the new pane without a space
    // counts here, so it gets the full content area.
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card, (core::Rect{8, 48, 984, 644}));
}

TEST(Board, the_terminals_bar_has_its_own_row_above_the_cards) {
    Window w;
    w.app.tasks.work.project = "/tmp/demo";
    w.app.tasks.page.page.full_page = true;
    // The bar appears only when this holds, so the test stops here if it does not; the row heights
    // below would mean nothing.
    ASSERT_TRUE(tasks::terminals_page_shown(w.app.tasks.page, w.app.tasks.work, app::project_in_view(w.app)));
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card.y, 104) << "48 + 12 + 36 + 8";
    app::set_board_layout(w.app, true);
    EXPECT_EQ(app::app_pane_cards(w.app).at(0).card.y, 104) << "the board begins below it too";
    const app::BoardPoint origin = app::board_point(8, 104, app::board_view(w.app));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
}

TEST(Board, the_minimap_holds_every_card_and_a_press_there_centres_the_view_on_that_point) {
    // Two cards 1000 units apart fit a 200 x 130 frame with an 8-pixel margin.
    const std::vector<quorl::Rect> cards{{0, 0, 500, 300}, {1000, 200, 500, 300}};
    const core::Rect frame{700, 500, 200, 130};
    const auto map = app::minimap_layout(cards, {0, 0, 984, 644}, frame, 8);
    ASSERT_TRUE(map);
    // The cards span 1500 by 500 units and the frame has 184 by 114 pixels inside its margins. 184
    // / 1500 is smaller than 114 / 500, and the smaller scale is taken so that both directions
    // fit.
    EXPECT_NEAR(map->scale, 184.0f / 1500, 1e-6f) << "the width is the tighter fit";
    ASSERT_EQ(map->cards.size(), 2u);
    EXPECT_NEAR(map->cards[0].x, 708, 1);
    EXPECT_NEAR(map->cards[1].x + map->cards[1].w, 892, 1) << "the right card ends at the margin";
    EXPECT_GE(map->cards[0].y, 508);
    EXPECT_LE(map->cards[1].y + map->cards[1].h, 622);
    EXPECT_NEAR(map->view.x, 708, 1) << "the part on screen starts at the board's origin";
    // A press at the minimap point of board point (1250, 350) puts it in the middle.
    const auto x = static_cast<std::int32_t>(700 + (1250 - map->origin_x) * map->scale);
    const auto y = static_cast<std::int32_t>(500 + (350 - map->origin_y) * map->scale);
    const app::BoardPoint pan = app::minimap_pan(*map, x, y, 984, 644);
    // Half of the 984-unit view is 492, so the pan plus that is the centre. The press was cut to
    // whole pixels, and one minimap pixel is about eight units, hence the tolerance.
    EXPECT_NEAR(pan.x + 492, 1250, 1 / map->scale);
    EXPECT_NEAR(pan.y + 322, 350, 1 / map->scale);
    EXPECT_FALSE(app::minimap_layout({}, {}, frame, 8)) << "no cards, no minimap";
    EXPECT_FALSE(app::minimap_layout(cards, {}, {0, 0, 10, 10}, 8)) << "no room, no minimap";
}

TEST(Board, a_drag_on_the_minimap_moves_the_view_and_is_no_card_drag) {
    Window w;
    app::set_board_layout(w.app, true);
    const auto map = app::board_minimap(w.app);
    ASSERT_TRUE(map);
    // The board ends at (992, 692), so the corner is 992 - 12 - 200 = 780 and 692 - 12 - 130 =
    // 550.
    EXPECT_EQ(map->frame, (core::Rect{780, 550, 200, 130})) << "12 units in from the board's bottom right";
    const std::int32_t x = map->frame.x + map->frame.w - 10, y = map->frame.y + map->frame.h / 2;
    ASSERT_TRUE(app::board_press(w.app, x, y));
    // The minimap lies over the board, so it has to be asked first; otherwise the same press could
    // pick up a card beneath it.
    EXPECT_FALSE(w.app.terminals.board.card_drag);
    const float pan_x = w.app.terminals.board.pan_x;
    EXPECT_NE(pan_x, 0);
    EXPECT_TRUE(app::board_pointer_move(w.app, x - 20, y));
    EXPECT_LT(w.app.terminals.board.pan_x, pan_x) << "the view follows the pointer left";
    EXPECT_TRUE(app::board_release(w.app));
    EXPECT_FALSE(w.app.terminals.board.minimap_drag);
    w.app.screen.frame_width = 500;
    // At a frame width of 500 the board is 500 - 16 = 484 units wide.
    EXPECT_FALSE(app::board_minimap(w.app)) << "a board under 520 units wide has none";
}

namespace {

// A 1000 x 700 window painting a board of one card, with the Manager chat
// open at its right and no views' layer over the panes.
app::App board_beside_the_chat(float card_x) {
    app::App app;
    app.settings.palettes = core::builtin_palettes();
    app.screen.frame_width = 1000;
    app.screen.frame_height = 700;
    app.terminals.pane_fonts.current.pane =
        std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
    app.project.open = core::new_workspace("/nowhere/shop");
    app::Pane pane;
    pane.id = 7;
    pane.grid = term::new_terminal(80, 24);
    app.terminals.panes.push_back(std::move(pane));
    app::set_board_layout(app, true);
    // This is a reference to the node kept in the project, so writing to it moves the card itself,
    // without the snapping a drag would apply.
    core::CanvasNode& node = app::pane_node(app.project, 7);
    node.x = card_x;
    node.y = 0;
    app.manager.chats.resize(1);
    app.manager.chats[0].shown = true;
    return app;
}

}  // namespace

TEST(Board, the_board_ends_at_the_chat_and_its_right_edge_band_lies_left_of_it) {
    app::App app = board_beside_the_chat(0);
    const auto chat = app::manager_chat_rect(app);
    ASSERT_TRUE(chat);
    const core::Rect area = app::board_area(app);
    EXPECT_EQ(area.x + area.w, chat->x - 8) << "the board stops a gap before the chat";
    // Just left of the chat the pointer is deep in the right-hand band.
    const std::int32_t x = area.x + area.w - 10;
    // Ten pixels from the edge is 30 into the band of 40, which gives 0.75. The band is measured
    // from the board's area; taken from the window's edge it would lie under the chat.
    EXPECT_FLOAT_EQ(app::edge_pan_factor(x, 300, area, 1).x, 0.75f);
    EXPECT_FLOAT_EQ(app::edge_pan_factor(area.x + area.w - 60, 300, area, 1).x, 0) << "clear of the band";

    // A card dragged there pans the board under it.
    EXPECT_TRUE(app::board_press(app, 300, 60));
    app.pointer.x = x;
    app.pointer.y = 300;
    EXPECT_TRUE(app::board_pointer_move(app, x, 300));
    EXPECT_TRUE(app::board_edge_pan(app, 0.05f));
    EXPECT_GT(app.terminals.board.pan_x, 0);
    app::board_release(app);
}

TEST(Board, a_card_is_drawn_cut_to_the_board_never_under_the_chat) {
    app::App over = board_beside_the_chat(400);  // the card reaches under the chat's column
    // The two windows differ only in where the card is. This one lies far off to the left, so its
    // frame shows how the chat looks with no card near it.
    app::App away = board_beside_the_chat(-5000);
    const auto chat = app::manager_chat_rect(over);
    ASSERT_TRUE(chat);
    // The card has to reach past the chat's left edge, or the comparison below would pass without
    // testing the cut.
    ASSERT_GT(app::app_pane_cards(over).at(0).card.x + app::app_pane_cards(over).at(0).card.w, chat->x);
    app::paint_frame(over);
    app::paint_frame(away);
    const core::Rect area = app::board_area(over);
    std::size_t differing_inside = 0;
    for (std::int32_t y = chat->y; y < chat->y + chat->h; y += 3) {
        // The scan starts at the board's end and not at the chat, so the gap between them is
        // covered too. Checking every third pixel in both directions keeps the loop short.
        for (std::int32_t x = area.x + area.w; x < chat->x + chat->w; x += 3) {
            const std::size_t i = static_cast<std::size_t>(y) * 1000 + static_cast<std::size_t>(x);
            ASSERT_EQ(over.screen.frame[i], away.screen.frame[i]) << "the card is drawn at " << x << "," << y;
        }
    }
    const core::Rect card = app::app_pane_cards(over).at(0).card;
    for (std::int32_t y = card.y; y < card.y + card.h; ++y)
        for (std::int32_t x = card.x; x < area.x + area.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 1000 + static_cast<std::size_t>(x);
            // Counting differences on the board side guards against an empty result: two frames
            // without any card would also agree in the chat's column.
            if (over.screen.frame[i] != away.screen.frame[i]) ++differing_inside;
        }
    EXPECT_GT(differing_inside, 0u) << "left of the chat the card is drawn";
}
