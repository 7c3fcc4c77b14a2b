// The share bar's segment geometry, share texts, hover over bar and legend,
// clicks and its grow-in, in headless frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
