// Scroll areas in headless frames: the wheel, content that cannot scroll,
// the thumb and its track, the bar's fading, ids and edge colours.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/labels.h"
#include "ui/scroll.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

// A labelled area of fixed height holding rows of 20 units.
struct List {
    int rows = 40;
    float height = 200;
    void operator()(Ctx& ctx) const {
        ScrollAreaOptions o;
        o.id_label = "list";
        o.height = height;
        o.height_kind = 2;
        o.width_kind = 1;
        scroll_area(ctx, o);
        for (int i = 0; i < rows; ++i) {
            Style r;
            r.height = fixed(20);
            r.width = fill();
            row(ctx, r);
            label(ctx, "Row " + std::to_string(i));
            end_container(ctx);
        }
        end_container(ctx);
    }
};

ScrollState& list_state(WidgetScreen& s) { return state<ScrollState>(s.ctx, id_from_label(s.ctx, "list")); }

TEST(Scroll, one_wheel_step_moves_the_target_44_and_the_offset_eases) {
    WidgetScreen s(List{});
    s.frames(2);
    Rect r = rect_of(s.ctx, id_from_label(s.ctx, "list"));
    EXPECT_FLOAT_EQ(r.height, 200);
    s.move(r.x + 50, r.y + 50);
    mouse_wheel(s.ctx, 0, -1);
    s.frame();
    ScrollState& st = list_state(s);
    float first_offset = st.offset_y;
    for (int i = 0; i < 240; ++i) s.frame();  // the notch's fling slows down over about 3 s
    EXPECT_NEAR(st.target_y, 44, 0.5f);
    EXPECT_LT(first_offset, st.target_y); // eased, not jumped
    EXPECT_FLOAT_EQ(st.offset_y, st.target_y);
    const Node* row0 = s.text_node("Row 0");
    ASSERT_NE(row0, nullptr);
    EXPECT_NEAR(s.ctx.nodes[row0->parent].y, r.y - st.offset_y, 0.01f);
}

TEST(Scroll, short_content_stays_put_yet_takes_the_wheel) {
    WidgetScreen s(List{3, 100});
    s.frames(2);
    Rect r = rect_of(s.ctx, id_from_label(s.ctx, "list"));
    s.move(r.x + 20, r.y + 20);
    for (int i = 0; i < 3; ++i) {
        mouse_wheel(s.ctx, 0, -1);
        s.frame();
        EXPECT_EQ(s.ctx.scroll_target, id_from_label(s.ctx, "list"));
        EXPECT_EQ(s.ctx.scroll_dy, 0); // consumed by the container
    }
    s.frames(60);
    EXPECT_EQ(list_state(s).target_y, 0);
    EXPECT_EQ(list_state(s).offset_y, 0);
    EXPECT_GT(list_state(s).last_scroll, 0);
}

TEST(Scroll, track_press_centres_the_thumb_at_once_and_drag_follows) {
    WidgetScreen s(List{400, 200});
    s.ctx.theme.motion_scale = 1;
    s.frames(2);
    Rect r = rect_of(s.ctx, id_from_label(s.ctx, "list"));
    ScrollState& st = list_state(s);
    float max_y = st.content_height - st.viewport_height;
    ASSERT_GT(max_y, 0);
    // 200² / 8000 is below the minimum: the thumb is 28 long, travel 166.
    float x = r.x + r.width - 4, y = r.y + 100;
    mouse_move(s.ctx, std::int32_t(x), std::int32_t(y), 1);
    s.frames(2);
    mouse_button(s.ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
    s.frame();
    float expected = (100 - 3 - 14) / 166.0f * max_y;
    EXPECT_NEAR(st.offset_y, expected, 0.5f);
    EXPECT_EQ(st.offset_y, st.target_y); // no easing while dragging
    EXPECT_TRUE(st.bar_dragging);
    mouse_move(s.ctx, std::int32_t(x), std::int32_t(y + 40), 1);
    s.frame();
    EXPECT_NEAR(st.offset_y, (140 - 3 - 14) / 166.0f * max_y, 0.5f);
    mouse_button(s.ctx, 0, false, std::int32_t(x), std::int32_t(y + 40), 1);
    s.frame();
    EXPECT_FALSE(st.bar_dragging);
}

TEST(Scroll, bar_fades_after_the_last_scroll_unless_the_thumb_is_hovered) {
    for (bool on_thumb : {false, true}) {
        WidgetScreen s(List{});
        s.frames(2);
        Rect r = rect_of(s.ctx, id_from_label(s.ctx, "list"));
        s.move(r.x + 50, r.y + 10);
        mouse_wheel(s.ctx, 0, -1);
        s.frame();
        ScrollState& st = list_state(s);
        EXPECT_GT(st.last_scroll, 0);
        if (on_thumb) mouse_move(s.ctx, std::int32_t(r.x + r.width - 4), std::int32_t(r.y + 10), 1);
        // The notch's fling runs out first; the linger counts from its last movement.
        for (int i = 0; i < 400 && s.ctx.wheel_smoother_y.fling_active; ++i) s.frame();
        EXPECT_FALSE(s.ctx.wheel_smoother_y.fling_active);
        for (int i = 0; i < 30; ++i) s.frame(); // 0.5 s
        EXPECT_FLOAT_EQ(st.bar_visibility, 1);
        if (!on_thumb) {
            // The frame clock wakes the window when the linger runs out.
            double left = kScrollBarLinger - (s.ctx.time - st.last_scroll);
            EXPECT_NEAR(s.ctx.repaint_delay, left + 0.01, 0.001);
        }
        for (int i = 0; i < 90; ++i) s.frame(); // 1.5 s more
        if (on_thumb) {
            EXPECT_TRUE(st.bar_hovered);
            EXPECT_FLOAT_EQ(st.bar_visibility, 1);
        } else {
            EXPECT_LT(st.bar_visibility, 0.01f);
        }
    }
}

TEST(Scroll, unlabelled_areas_and_children_get_ids_from_their_place) {
    std::uint32_t a = 0, b = 0, child_a = 0, child_b = 0;
    WidgetScreen s([&](Ctx& ctx) {
        scroll_area(ctx, {});
        a = ctx.nodes[ctx.last_node].id;
        child_a = auto_child_id(ctx, 7);
        label(ctx, "x");
        child_b = auto_child_id(ctx, 7);
        end_container(ctx);
        label(ctx, "between");
        scroll_area(ctx, {});
        b = ctx.nodes[ctx.last_node].id;
        end_container(ctx);
    });
    s.frame();
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(child_a, child_b);
    EXPECT_NE(child_a, 0u);
}

TEST(Scroll, edge_colour_from_option_or_nearest_opaque_backdrop) {
    struct Case {
        bool edges;
        Colour option;
        Colour panel;
        Colour expected_rgb;
        std::uint8_t expected_alpha;
    } cases[] = {
        {false, 0, hex(0x123456), 0, 0},
        {true, hex(0xff0000), hex(0x123456), 0x0000ff, 255},
        {true, 0, hex(0x123456), 0x563412, 255},
        {true, 0, hex(0x123456, 128), 0xffffff, 0}, // checked against bg below
    };
    for (const Case& c : cases) {
        WidgetScreen s([&](Ctx& ctx) {
            Style panel;
            panel.background = c.panel;
            column(ctx, panel);
            ScrollAreaOptions o;
            o.id_label = "area";
            o.edges = c.edges;
            o.edge_colour = c.option;
            scroll_area(ctx, o);
            end_container(ctx);
            end_container(ctx);
        });
        s.frame();
        const ScrollState& st = state<ScrollState>(s.ctx, id_from_label(s.ctx, "area"));
        if (alpha_of(c.panel) != 255) {
            EXPECT_EQ(st.fade_rgb, s.ctx.theme.palette[kBg] & 0xFFFFFFu);
            EXPECT_EQ(st.fade_alpha, 255);
            continue;
        }
        EXPECT_EQ(st.fade_rgb, c.expected_rgb);
        EXPECT_EQ(st.fade_alpha, c.expected_alpha);
    }
}

} // namespace
} // namespace quorl
