// Thinking blocks and their folding body: titles, opening and closing with
// the thinking phase until the user chooses, and an inert body while it
// folds away.
#include <gtest/gtest.h>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/fold.h"
#include "ui/widgets/labels.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(Thinking, titles) {
    struct Case {
        float seconds;
        bool thinking;
        const char* title;
    } cases[] = {{0.4f, false, "Thought for a moment"}, {1.0f, false, "Thought for 1s"}, {12.2f, false, "Thought for 12s"},
                 {0, true, "Thinking"},                 {3, true, "Thinking for 3s"}};
    for (const Case& c : cases) EXPECT_EQ(thinking_title(c.seconds, c.thinking), c.title);
}

struct Block {
    bool thinking = false;
    bool body_visible = false;
    int link_clicks = 0;
    void operator()(Ctx& ctx) {
        ThinkingOptions o;
        o.thinking = thinking;
        body_visible = thinking_block(ctx, "reasoning", o);
        if (body_visible) {
            if (link(ctx, "a link inside")) ++link_clicks;
            end_thinking_block(ctx);
        }
        label(ctx, "after");
    }
};

TEST(Thinking, opens_while_thinking_and_closes_after_until_clicked) {
    Block b;
    b.thinking = true;
    WidgetScreen s(std::ref(b));
    s.ctx.theme.motion_scale = 0;
    s.frame();
    EXPECT_TRUE(b.body_visible); // created while thinking: open
    b.thinking = false;
    s.frames(2);
    EXPECT_FALSE(b.body_visible); // thinking ended: folded away
    b.thinking = true;
    s.frames(2);
    EXPECT_TRUE(b.body_visible);
    // A click while thinking closes it for good.
    Rect header = rect_of(s.ctx, id_from_label(s.ctx, "reasoning"));
    s.click_centre(header);
    s.frame();
    EXPECT_FALSE(b.body_visible);
    b.thinking = false;
    s.frames(2);
    b.thinking = true;
    s.frames(2);
    EXPECT_FALSE(b.body_visible);
    EXPECT_EQ(s.ctx.parent_stack.size(), 0u); // balanced after the frame
}

TEST(Thinking, created_after_thinking_starts_closed) {
    Block b;
    WidgetScreen s(std::ref(b));
    s.frame();
    EXPECT_FALSE(b.body_visible);
    EXPECT_NE(s.text_node("Thought for a moment"), nullptr);
}

TEST(Thinking, folding_body_is_inert_and_shrinks_from_its_measured_height) {
    Block b;
    b.thinking = true;
    WidgetScreen s(std::ref(b));
    s.frames(3);
    Rect inside = testing::rect(*s.text_node("a link inside"));
    std::uint32_t content = id_from_label(s.ctx, "reasoning") ^ kFoldContentKey;
    float full = rect_of(s.ctx, content).height;
    ASSERT_GT(full, 0);
    b.thinking = false; // starts folding away
    s.frame();
    s.move(inside.x + 2, inside.y + inside.height / 2);
    EXPECT_TRUE(b.body_visible); // still drawn while it folds
    mouse_button(s.ctx, 0, true, std::int32_t(inside.x + 2), std::int32_t(inside.y + inside.height / 2), 1);
    s.frame();
    mouse_button(s.ctx, 0, false, std::int32_t(inside.x + 2), std::int32_t(inside.y + inside.height / 2), 1);
    s.frame();
    EXPECT_EQ(b.link_clicks, 0);
    EXPECT_EQ(s.ctx.disabled_depth, 0);
    for (int i = 0; i < 60; ++i) s.frame();
    EXPECT_FALSE(b.body_visible);
}

TEST(Chevron, points_down_at_zero_and_up_at_pi) {
    for (float angle : {0.0f, 3.14159265f}) {
        std::int32_t node = -1;
        WidgetScreen s([&](Ctx& ctx) { node = chevron(ctx, angle, 16, hex(0x00ff00)); });
        s.frame();
        const Node& n = s.ctx.nodes[node];
        float cy = n.y + n.h / 2, sum_y = 0, count = 0;
        // Pointing down, the two arms lie above the centre and the tip below:
        // the stroke's weight is above the centre at 0 and below it at π.
        for (const DrawVertex& v : s.ctx.draw.vertices)
            if (v.colour == hex(0x00ff00)) {
                sum_y += v.pos[1];
                ++count;
            }
        ASSERT_GT(count, 0);
        EXPECT_EQ(sum_y / count < cy, angle == 0.0f);
    }
}

} // namespace
} // namespace quorl
