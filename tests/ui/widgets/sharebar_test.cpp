// The share bar's segment geometry, share texts, hover over bar and legend,
// clicks and its grow-in, in headless frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/hovercard.h"
#include "ui/widgets/sharebar.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

TEST(ShareBar, segments_share_the_width_between_gaps) {
    std::vector<ShareItem> items = {{"a", 3}, {"b", 1}, {"c", 0}};
    std::vector<Rect> s = share_segments(0, 5, 402, items, 4, 10, 1);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], (Rect{0, 5, 300, 10}));
    EXPECT_EQ(s[1], (Rect{302, 5, 100, 10}));
    EXPECT_FLOAT_EQ(s[2].width, 0);

    std::vector<Rect> empty = share_segments(0, 0, 100, items, 0, 10, 1);
    for (const Rect& r : empty) EXPECT_FLOAT_EQ(r.width, 0);
    std::vector<Rect> half = share_segments(0, 0, 402, items, 4, 10, 0.5f);
    EXPECT_FLOAT_EQ(half[0].width, 150);
    EXPECT_FLOAT_EQ(half[1].x, 151);
}

TEST(ShareBar, share_text) {
    EXPECT_EQ(share_text(1, 0), "0%");
    EXPECT_EQ(share_text(1, 4), "25%");
    EXPECT_EQ(share_text(1, 3), "33.3%");
    EXPECT_EQ(share_text(0, 5), "0%");
}

struct Screen {
    Ctx ctx;
    std::vector<ShareItem> items = {{"C++", 3}, {"Python", 1}};
    ShareBarOptions options;
    bool shown = true;
    std::int32_t clicked = -1;
    Screen() {
        ctx.window_width = 422;
        ctx.window_height = 300;
    }
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 10;
        page.width = fill();
        page.height = fill();
        column(ctx, page);
        if (shown) {
            std::int32_t r = share_bar(ctx, "langs", items, options);
            if (r >= 0) clicked = r;
        }
        end_container(ctx);
        end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    ShareBarState& st() { return state<ShareBarState>(ctx, id_from_label(ctx, "langs")); }
    void move(float x, float y) {
        mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1);
        frame();
    }
    void click(float x, float y) {
        move(x, y);
        mouse_button(ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
        frame();
        mouse_button(ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        frame();
    }
};

TEST(ShareBar, hover_follows_bar_and_legend_and_gaps_click_nothing) {
    Screen s;
    s.frames(3);
    // Bar at x 10..412: C++ 10..310, gap, Python 312..412.
    s.move(100, 14);
    EXPECT_EQ(s.st().hovered, 0);
    s.move(380, 14);
    EXPECT_EQ(s.st().hovered, 1);
    s.click(100, 14);
    EXPECT_EQ(s.clicked, 0);

    // The legend's first entry starts 14 below the bar.
    s.move(20, 10 + 10 + 14 + 10);
    EXPECT_EQ(s.st().hovered, 0);

    s.options.hide_legend = true;
    s.frames(2);
    s.move(20, 10 + 10 + 14 + 10);
    EXPECT_EQ(s.st().hovered, -1);

    // The 2-unit gap lies within a pixel of both neighbours; past the
    // bar's filled part nothing is hit.
    s.items = {{"a", 1}, {"b", 1}};
    s.frames(2);
    s.clicked = -1;
    s.click(211, 14);
    EXPECT_NE(s.clicked, -1);
    s.items = {{"a", 1}, {"b", 0}};
    s.frames(2);
    s.clicked = -1;
    s.click(411, 14);
    EXPECT_EQ(s.clicked, 0);
    s.items = {{"a", 0}, {"b", 0}};
    s.frames(2);
    s.clicked = -1;
    s.click(200, 14);
    EXPECT_EQ(s.clicked, -1);
}

// Where the last frame painted this text, if it did.
std::optional<Rect> painted(const Ctx& ctx, std::string_view text) {
    for (const PaintedText& p : ctx.painted_texts)
        if (painted_text(ctx, p) == text) return Rect{p.x, p.y, p.width, p.height};
    return std::nullopt;
}

TEST(ShareBar, hover_card_names_the_item_and_stays_inside_the_window_at_the_right_edge) {
    Screen s;
    s.frames(3);
    for (int i = 0; i < 20; ++i) s.move(405, 14);  // on Python, near the chart's right edge
    const std::optional<Rect> title = painted(s.ctx, "Python");
    const std::optional<Rect> share = painted(s.ctx, "25%");
    ASSERT_TRUE(title) << "the hover card has no title line";
    ASSERT_TRUE(share);
    EXPECT_LT(title->x + title->width, 405) << "the card did not flip left of the pointer";
    EXPECT_LE(share->x + share->width, 422) << "the card runs off the window";
    EXPECT_GT(share->y, title->y);

    for (int i = 0; i < 20; ++i) s.move(40, 14);  // on C++, near the left edge: right of the pointer
    const std::optional<Rect> left = painted(s.ctx, "C++");
    ASSERT_TRUE(left);
    EXPECT_GT(left->x, 40);
}

TEST(ShareBar, a_value_below_zero_takes_no_share_of_the_whole) {
    Screen s;
    s.items = {{"kept", 3}, {"owed", -1}};
    s.frames(3);
    for (int i = 0; i < 20; ++i) s.move(100, 14);
    EXPECT_EQ(s.st().hovered, 0);
    EXPECT_TRUE(painted(s.ctx, "100%")) << "the negative value shrank the whole";
}

TEST(ShareBar, hover_card_flips_left_near_the_right_edge_and_goes_below_near_the_top) {
    Ctx ctx;
    HoverCard card;
    card.title = "Python";
    card.rows = {{"Value", "1", 0xFF3366CCu}, {"Share", "25%", 0}};
    card.area = {10, 200, 402, 30};
    struct Case {
        float anchor_x, anchor_y;
        bool left_of_pointer, below_pointer;
    };
    for (const Case c : {Case{50, 300, false, false}, Case{405, 300, true, false}, Case{50, 214, false, true},
                         Case{405, 214, true, true}}) {
        card.anchor_x = c.anchor_x;
        card.anchor_y = c.anchor_y;
        const Rect r = hover_card_rect(ctx, card);
        const std::string at = std::to_string(c.anchor_x) + ", " + std::to_string(c.anchor_y);
        // Two rows under the title, 18 apart, with the normal density's padding of 10.
        EXPECT_FLOAT_EQ(r.height, 3 * 18 + 2 * 10 + 2) << at;
        EXPECT_FLOAT_EQ(r.x, c.left_of_pointer ? c.anchor_x - 14 - r.width : c.anchor_x + 14) << at;
        EXPECT_FLOAT_EQ(r.y, c.below_pointer ? c.anchor_y + 18 : c.anchor_y - r.height - 10) << at;
    }
}

TEST(ShareBar, grows_in_when_first_drawn) {
    Screen s;
    s.shown = false;
    s.frames(3);
    s.shown = true;
    s.frame();
    float first = s.st().grow;
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 0.5f);
    s.frames(120);
    EXPECT_FLOAT_EQ(s.st().grow, 1);
}

} // namespace
} // namespace quorl
