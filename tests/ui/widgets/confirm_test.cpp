// The confirm button's arming, confirming and disarming, and the
// stand-alone scroll bar's paging, dragging and clamping.
#include <gtest/gtest.h>

#include "ui/widgets/confirm.h"

namespace quorl {
namespace {

struct Screen {
    Ctx ctx;
    ConfirmOptions options;
    bool confirmed = false;
    int escapes_seen = 0;
    Screen() {
        ctx.window_width = 400;
        ctx.window_height = 200;
        ctx.theme.motion_scale = 0;
    }
    void frame(float dt = 1.0f / 60) {
        begin_frame(ctx, dt);
        Style page;
        page.padding = 20;
        page.gap = 10;
        row(ctx, page);
        confirmed = confirm_button(ctx, "Delete task", options);
        button(ctx, std::string_view("Other"), std::nullopt, {});
        if (ctx.key_presses[kKeyEscape]) ++escapes_seen;
        end_container(ctx);
        end_frame(ctx);
    }
    ConfirmState& st() { return state<ConfirmState>(ctx, id_from_label(ctx, "Delete task") ^ kConfirmKey); }
    bool click(std::string_view label) {
        Rect r = rect_of(ctx, id_from_label(ctx, label));
        auto x = std::int32_t(r.x + r.width / 2), y = std::int32_t(r.y + r.height / 2);
        mouse_move(ctx, x, y, 1);
        mouse_button(ctx, 0, true, x, y, 1);
        frame();
        mouse_button(ctx, 0, false, x, y, 1);
        frame();
        bool result = confirmed;
        frame();
        return result;
    }
    void wait(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) frame(0.1f);
    }
};

TEST(ConfirmButton, second_click_in_time_confirms_and_a_late_one_arms_again) {
    Screen s;
    s.frame();
    s.frame();
    EXPECT_FALSE(s.click("Delete task"));
    EXPECT_TRUE(s.st().armed);
    EXPECT_FLOAT_EQ(s.st().anim, 1) << "the armed look at once without motion";
    EXPECT_LE(s.ctx.repaint_delay, 0.05f);
    s.wait(2);
    EXPECT_TRUE(s.click("Delete task"));
    EXPECT_FALSE(s.st().armed);

    EXPECT_FALSE(s.click("Delete task"));
    s.wait(4);
    EXPECT_FALSE(s.click("Delete task")) << "the timeout disarmed it; this click arms";
    EXPECT_TRUE(s.st().armed);
}

TEST(ConfirmButton, a_press_elsewhere_or_escape_disarms) {
    Screen s;
    s.frame();
    s.frame();
    s.click("Delete task");
    ASSERT_TRUE(s.st().armed);
    s.click("Other");
    EXPECT_FALSE(s.st().armed);

    s.click("Delete task");
    ASSERT_TRUE(s.st().armed);
    int before = s.escapes_seen;
    key_press(s.ctx, kKeyEscape, 0); // the pointer still rests on the button
    s.frame();
    EXPECT_FALSE(s.st().armed);
    EXPECT_EQ(s.escapes_seen, before) << "the Escape press is consumed";

    Screen zero;
    zero.options.timeout = 0;
    zero.frame();
    zero.frame();
    zero.click("Delete task");
    zero.wait(2.8f);
    EXPECT_TRUE(zero.st().armed) << "a timeout of 0 lasts 3 s";
    zero.wait(0.4f);
    EXPECT_FALSE(zero.st().armed);
}

struct Bar {
    Ctx ctx;
    float offset = 0;
    float content = 100, viewport = 40;
    bool changed = false;
    Bar() {
        ctx.window_width = 200;
        ctx.window_height = 100;
        ctx.theme.motion_scale = 0;
    }
    void frame() {
        begin_frame(ctx, 1.0f / 60);
        ScrollbarOptions o;
        o.length = 100;
        o.length_kind = SizeKind::Fixed;
        changed = scrollbar(ctx, "bar", offset, content, viewport, o);
        end_frame(ctx);
    }
    void press_at(float y) {
        mouse_move(ctx, 5, std::int32_t(y), 1);
        mouse_button(ctx, 0, true, 5, std::int32_t(y), 1);
        frame();
    }
    void release() {
        mouse_button(ctx, 0, false, int(ctx.mouse_x), int(ctx.mouse_y), 1);
        frame();
        frame();
    }
};

TEST(Scrollbar, pages_by_the_viewport_and_clamps) {
    Bar b;
    b.frame();
    b.frame();
    ASSERT_FLOAT_EQ(rect_of(b.ctx, id_from_label(b.ctx, "bar")).height, 100);
    // thumb 38.4 at 2..40.4; a press at 80 is below it
    b.press_at(80);
    EXPECT_FLOAT_EQ(b.offset, 40);
    EXPECT_TRUE(b.changed);
    b.release();
    b.press_at(95);
    EXPECT_FLOAT_EQ(b.offset, 60);
    b.release();
    b.press_at(5); // above the thumb, now at 59.6..98
    EXPECT_FLOAT_EQ(b.offset, 20);
    b.release();

    b.offset = -5;
    b.frame();
    EXPECT_FLOAT_EQ(b.offset, 0);
}

TEST(Scrollbar, dragging_follows_the_pointer_and_stops_at_the_end) {
    Bar b;
    b.frame();
    b.frame();
    b.press_at(12); // on the thumb, 10 units into it
    EXPECT_FLOAT_EQ(b.offset, 0);
    mouse_move(b.ctx, 5, 41, 1); // 29 of the travel of 57.6
    b.frame();
    EXPECT_NEAR(b.offset, 29 / 57.6f * 60, 0.01);
    mouse_move(b.ctx, 5, 400, 1);
    b.frame();
    EXPECT_FLOAT_EQ(b.offset, 60);
    b.release();

    Bar still;
    still.content = 30; // nothing to scroll
    still.frame();
    still.frame();
    still.press_at(80);
    EXPECT_FLOAT_EQ(still.offset, 0);
    EXPECT_FALSE(still.changed);
}

} // namespace
} // namespace quorl
