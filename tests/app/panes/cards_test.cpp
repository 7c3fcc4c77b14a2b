#include "app/panes/cards.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

using app::CardInputs;
using core::Rect;

namespace {

CardInputs panes(std::size_t n, std::optional<std::size_t> focused = 0) {
    CardInputs in;
    in.view_panes.resize(n);
    std::iota(in.view_panes.begin(), in.view_panes.end(), std::size_t{0});
    in.focused = focused;
    return in;
}

const core::Rect content{8, 48, 1001, 600};  // odd width less the 8-pixel gap: 993

}  // namespace

TEST(PaneCards, content_area_and_text_area_follow_the_scale) {
    EXPECT_EQ(app::content_rect(1280, 800, 1), (core::Rect{8, 48, 1264, 744}));
    EXPECT_EQ(app::content_rect(1280, 800, 1.5f), (core::Rect{12, 72, 1256, 716}));
    EXPECT_EQ(app::content_rect(-5, -5, 1), (core::Rect{8, 48, -16, -56}));
    EXPECT_EQ(app::card_text_area({0, 0, 500, 300}, 1), (core::Rect{25, 66, 450, 209}));
    // The panes' area below what sits under the top bar: nothing, the
    // "Terminals" bar's row (12 + 36 units and the margin), or a space's
    // frame with its 42-unit header strip and doubled margins.
    struct Case {
        float scale;
        app::TopBand band;
        core::Rect area;
    };
    const Case cases[] = {
        {1, app::TopBand::none, {8, 48, 984, 644}},
        {1, app::TopBand::terminals_bar, {8, 104, 984, 588}},
        {1, app::TopBand::space_header, {16, 98, 968, 586}},
        {2, app::TopBand::terminals_bar, {16, 208, 968, 476}},
        {2, app::TopBand::space_header, {32, 196, 936, 472}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::pane_area(1000, 700, c.scale, c.band), c.area) << c.scale;
    EXPECT_EQ(app::space_header_strip(1000, 700, 1), (core::Rect{9, 49, 982, 41})) << "one pixel inside the frame";
    EXPECT_EQ(app::space_header_strip(1000, 700, 2), (core::Rect{17, 97, 966, 83}));
    EXPECT_EQ(app::px(std::numeric_limits<float>::quiet_NaN(), 1), 0);
    EXPECT_EQ(app::px(1e20f, 1), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(app::px(2.5f, 1), 3);
}

TEST(PaneCards, tiles_by_the_number_of_panes_on_screen) {
    auto one = app::pane_cards(panes(1), content);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].card, content);

    // The halving remainder goes to the right-hand card.
    auto two = app::pane_cards(panes(2), content);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].card, (core::Rect{8, 48, 496, 600}));
    EXPECT_EQ(two[1].card, (core::Rect{512, 48, 497, 600}));

    CardInputs three = panes(3);
    three.four_per_screen = true;
    auto cards = app::pane_cards(three, content);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].card, (core::Rect{8, 48, 496, 296}));
    EXPECT_EQ(cards[1].card, (core::Rect{512, 48, 497, 296}));
    EXPECT_EQ(cards[2].card, (core::Rect{8, 352, 1001, 296}));

    three.view_panes.push_back(3);
    cards = app::pane_cards(three, content);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[3].card, (core::Rect{512, 352, 497, 296}));
    EXPECT_EQ(cards[3].pane, 3u);
}

TEST(PaneCards, the_page_follows_the_focused_pane) {
    auto cards = app::pane_cards(panes(5, 4), content);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].pane, 4u);
    EXPECT_EQ(cards[0].card, content);

    // A focused pane outside the view shows the first page.
    cards = app::pane_cards(panes(5, 9), content);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].pane, 0u);

    CardInputs canvas = panes(3);
    canvas.canvas_layout = true;
    EXPECT_TRUE(app::pane_cards(canvas, content).empty());
}

TEST(PaneCards, slider_columns_keep_the_focused_pane_on_screen) {
    CardInputs in = panes(2);
    in.slider_paging = true;
    EXPECT_FALSE(app::slider_geometry(in, content));

    in = panes(3, 2);
    in.slider_paging = true;
    auto g = app::slider_geometry(in, content);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->columns, 3u);
    EXPECT_EQ(g->first, 1u);
    EXPECT_EQ(g->strip, (core::Rect{8, 622, 1001, 26}));
    auto cards = app::pane_cards(in, content);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].pane, 1u);
    EXPECT_EQ(cards[1].pane, 2u);
    EXPECT_EQ(cards[1].card, (core::Rect{512, 48, 497, 574}));

    // Position 7 of 4 columns is clamped to 2, then the focus in column 0 wins.
    in = panes(4, 0);
    in.slider_paging = true;
    in.slider_position = 7;
    EXPECT_EQ(app::slider_geometry(in, content)->first, 0u);
    in.focused = std::nullopt;
    EXPECT_EQ(app::slider_geometry(in, content)->first, 2u);

    // Four per screen stacks two panes per column; the last column may hold one.
    in = panes(5, 4);
    in.slider_paging = true;
    in.four_per_screen = true;
    g = app::slider_geometry(in, content);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->columns, 3u);
    EXPECT_EQ(g->first, 1u);
    cards = app::pane_cards(in, content);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].pane, 2u);
    EXPECT_EQ(cards[1].pane, 3u);
    EXPECT_EQ(cards[2].pane, 4u);
    EXPECT_EQ(cards[2].card.h, 574);
}

TEST(PaneCards, fitted_grid_needs_two_columns_and_one_row) {
    struct Case {
        core::Rect text;
        std::int32_t cw, ch;
        std::optional<app::GridSize> grid;
    };
    const Case cases[] = {
        {{0, 0, 800, 480}, 8, 16, app::GridSize{100, 30}},
        {{0, 0, 807, 495}, 8, 16, app::GridSize{100, 30}},
        {{0, 0, 16, 16}, 8, 16, app::GridSize{2, 1}},
        {{0, 0, 15, 400}, 8, 16, std::nullopt},
        {{0, 0, 400, 15}, 8, 16, std::nullopt},
        {{0, 0, 400, 400}, 0, 16, std::nullopt},
        {{0, 0, 400, 400}, 8, 0, std::nullopt},
        {{0, 0, -40, 400}, 8, 16, std::nullopt},
        {{0, 0, 400, 400}, std::numeric_limits<std::int32_t>::max(), 16, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(app::fitted_grid(c.text, c.cw, c.ch), c.grid) << c.text.w << "x" << c.text.h;
}

TEST(PaneCards, scrollbar_thumb_follows_the_scroll_position) {
    // Track length 260: a card of 42 + 260 + 3 pixels.
    const core::Rect card{100, 50, 400, 305};
    EXPECT_FALSE(app::card_scrollbar(card, 0, 30, 0, 1)) << "no scrollback, no scrollbar";
    auto live = app::card_scrollbar(card, 100, 30, 0, 1);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->track, (core::Rect{487, 93, 12, 260}));
    EXPECT_EQ(live->thumb.h, 60);
    EXPECT_EQ(live->thumb.y + live->thumb.h, live->track.y + live->track.h) << "at the bottom on the live screen";
    auto back = app::card_scrollbar(card, 100, 30, 100, 1);
    EXPECT_EQ(back->thumb.y, back->track.y) << "at the top scrolled fully back";
    EXPECT_EQ(app::card_scrollbar(card, 100, 30, 500, 1)->thumb, back->thumb);
    // A long scrollback keeps the thumb at its least length.
    EXPECT_EQ(app::card_scrollbar(card, 100000, 30, 0, 1)->thumb.h, 14);

    // Dragging the thumb back to where it is gives the same position.
    auto half = app::card_scrollbar(card, 100, 30, 50, 1);
    EXPECT_NEAR(app::scroll_for_thumb(*half, 100, half->thumb.y + 5, 5), 50, 0.5);
    EXPECT_EQ(app::scroll_for_thumb(*half, 100, -1000, 0), 100);
    EXPECT_EQ(app::scroll_for_thumb(*half, 100, 5000, 0), 0);
    // A thumb as long as its track has nowhere to go: the live screen.
    app::Scrollbar full = *half;
    full.thumb.h = full.track.h;
    EXPECT_EQ(app::scroll_for_thumb(full, 100, full.track.y, 0), 0);
    EXPECT_EQ(app::scroll_for_thumb(*half, 0, half->track.y, 0), 0) << "nothing to scroll back";
    // A card too short for its header at scale 2 has no scrollbar at all.
    EXPECT_FALSE(app::card_scrollbar({10, 10, 400, 46}, 10, 24, 5, 2));
}
