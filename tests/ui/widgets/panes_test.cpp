// Toggle groups, split panes and image boxes in headless frames.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ui/widgets/panes.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

struct Toggles {
    Ctx ctx;
    std::vector<std::string_view> labels{"Info", "Warn", "Error"};
    std::array<bool, 3> selected{true, false, false};
    ToggleGroupStyle style;
    bool clicked = false;
    Toggles() {
        ctx.window_width = 500;
        ctx.window_height = 100;
        ctx.theme.motion_scale = 0;
    }
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 10;
        column(ctx, page);
        clicked = toggle_group(ctx, "levels", labels, selected, style);
        end_container(ctx);
        end_frame(ctx);
    }
    // Button nodes of the group, in order.
    std::vector<const Node*> buttons() const {
        std::vector<const Node*> out;
        std::uint32_t gid = id_from_label(ctx, "levels");
        for (const Node& g : ctx.nodes)
            if (g.id == gid)
                for (std::int32_t c = g.first_child; c >= 0; c = ctx.nodes[c].next_sibling) out.push_back(&ctx.nodes[c]);
        return out;
    }
    bool click(std::size_t i) {
        const Node* b = buttons().at(i);
        auto x = std::int32_t(b->x + b->w / 2), y = std::int32_t(b->y + b->h / 2);
        mouse_move(ctx, x, y, 1);
        mouse_button(ctx, 0, true, x, y, 1);
        frame();
        mouse_button(ctx, 0, false, x, y, 1);
        frame();
        bool result = clicked;
        frame();
        return result;
    }
};

TEST(ToggleGroup, exclusive_selects_only_the_clicked_button) {
    Toggles t;
    t.style.exclusive = true;
    t.frame();
    t.frame();
    EXPECT_TRUE(t.click(1));
    EXPECT_EQ(t.selected, (std::array<bool, 3>{false, true, false}));
    EXPECT_TRUE(t.click(1));
    EXPECT_EQ(t.selected, (std::array<bool, 3>{false, true, false}));
}

TEST(ToggleGroup, independent_buttons_flip) {
    Toggles t;
    t.frame();
    t.frame();
    t.click(0);
    t.click(2);
    EXPECT_EQ(t.selected, (std::array<bool, 3>{false, false, true}));

    Toggles follow;
    follow.labels = {"Follow"};
    follow.frame();
    follow.frame();
    std::array<bool, 3> before = follow.selected;
    follow.click(0);
    EXPECT_NE(follow.selected[0], before[0]) << "one button is an on/off switch";
}

TEST(ToggleGroup, arrows_move_focus_and_stop_at_the_ends) {
    Toggles t;
    t.frame();
    key_press(t.ctx, kKeyTab, 0);
    t.frame();
    std::vector<const Node*> b = t.buttons();
    ASSERT_EQ(t.ctx.focused_id, b[0]->id);
    key_press(t.ctx, kKeyLeft, 0);
    t.frame();
    t.frame();
    EXPECT_EQ(t.ctx.focused_id, t.buttons()[0]->id);
    for (int i = 0; i < 4; ++i) {
        key_press(t.ctx, kKeyRight, 0);
        t.frame();
        t.frame();
    }
    EXPECT_EQ(t.ctx.focused_id, t.buttons()[2]->id);
}

TEST(ToggleGroup, icon_only_squares_only_buttons_with_icons) {
    Toggles t;
    std::vector<std::string_view> icons{"\xEE\x83\xB9"};
    t.style.icons = icons;
    t.style.icon_only = true;
    t.frame();
    t.frame();
    auto b = t.buttons();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_FLOAT_EQ(b[0]->w, b[0]->h);
    EXPECT_GT(b[1]->w, b[1]->h) << "a button without an icon keeps its label";
}

struct Split {
    Ctx ctx;
    float ratio = 0.3f;
    SplitOptions options;
    Split(float width) {
        ctx.window_width = width;
        ctx.window_height = 300;
        ctx.theme.motion_scale = 0;
    }
    std::int32_t first_pane = -1, second_pane = -1;
    void frame() {
        begin_frame(ctx, kDt);
        begin_split(ctx, "split", ratio, options);
        first_pane = ctx.parent_stack.back();
        split_next(ctx);
        second_pane = ctx.parent_stack.back();
        end_split(ctx);
        end_frame(ctx);
    }
    void drag_to(float x, float y) {
        std::uint32_t id = id_from_label(ctx, "split");
        Rect handle = rect_of(ctx, id ^ kSplitHandleKey);
        float hx = handle.x + handle.width / 2, hy = handle.y + handle.height / 2;
        mouse_move(ctx, std::int32_t(hx), std::int32_t(hy), 1);
        frame();
        mouse_button(ctx, 0, true, std::int32_t(hx), std::int32_t(hy), 1);
        frame();
        mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1);
        frame();
        mouse_button(ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        frame();
    }
};

TEST(SplitPane, dragging_respects_both_minimums) {
    struct Case {
        float width, min_first, min_second, x, ratio;
    };
    const Case cases[] = {
        {1000, 120, 120, 50, 0.12f},
        {1000, 120, 120, 990, 0.88f},
        {1000, 120, 120, 500, 0.5f},
        {200, 150, 150, 100, 0.75f},
        {200, 150, 150, 160, 0.25f},
    };
    for (const Case& c : cases) {
        Split s(c.width);
        s.options.min_first = c.min_first;
        s.options.min_second = c.min_second;
        s.ratio = 0.5f;
        s.frame();
        s.frame();
        s.drag_to(c.x, 150);
        EXPECT_NEAR(s.ratio, c.ratio, 1e-4) << c.width << " " << c.x;
    }
}

TEST(SplitPane, panes_weigh_the_ratio_and_stacked_splits_use_y) {
    Split s(1000);
    s.frame();
    EXPECT_FLOAT_EQ(s.ctx.nodes[s.first_pane].width.value, 300);
    EXPECT_FLOAT_EQ(s.ctx.nodes[s.second_pane].width.value, 700);
    EXPECT_FLOAT_EQ(s.ctx.nodes[s.first_pane].min_w, 120);

    Split stacked(400);
    stacked.ctx.window_height = 1000;
    stacked.options.stacked = true;
    stacked.frame();
    stacked.frame();
    std::uint32_t id = id_from_label(stacked.ctx, "split");
    Rect handle = rect_of(stacked.ctx, id ^ kSplitHandleKey);
    ASSERT_GT(handle.width, 0);
    EXPECT_FLOAT_EQ(handle.height, 9);
    mouse_move(stacked.ctx, std::int32_t(handle.x + 5), std::int32_t(handle.y + 4), 1);
    stacked.frame();
    EXPECT_EQ(stacked.ctx.cursor_code, kCursorResizeY);
    stacked.drag_to(200, 50);
    EXPECT_NEAR(stacked.ratio, 0.12f, 1e-4);
}

TEST(SplitPane, end_without_begin_changes_nothing_and_the_grip_lights_on_hover) {
    Ctx ctx;
    begin_frame(ctx, kDt);
    const std::size_t open = ctx.parent_stack.size(), nodes = ctx.nodes.size();
    end_split(ctx);
    EXPECT_EQ(ctx.parent_stack.size(), open);
    EXPECT_EQ(ctx.nodes.size(), nodes);
    end_frame(ctx);

    Split s(1000);
    s.frame();
    s.frame();
    const std::uint32_t id = id_from_label(s.ctx, "split");
    const Rect handle = rect_of(s.ctx, id ^ kSplitHandleKey);
    ASSERT_FLOAT_EQ(handle.width, 9);
    auto accent_vertices = [&] {
        std::size_t n = 0;
        for (const DrawVertex& v : s.ctx.draw.vertices) n += v.colour == s.ctx.theme.palette[kAccent];
        return n;
    };
    EXPECT_EQ(accent_vertices(), 0u) << "nothing at rest";
    mouse_move(s.ctx, std::int32_t(handle.x + 4), std::int32_t(handle.y + 50), 1);
    s.frame();
    s.frame();
    EXPECT_GE(accent_vertices(), 8u) << "the line and the grip";
}

} // namespace
} // namespace quorl
