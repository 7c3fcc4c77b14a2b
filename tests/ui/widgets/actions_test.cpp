// Action buttons morphing between faces, and split buttons with their menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ui/widgets/actions.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

struct Morph {
    Ctx ctx;
    ActionButtonState st;
    ActionFace a, b;
    float blend = 0, progress = 0;
    bool target_b = false;
    bool held_down = false;
    Morph() {
        ctx.window_width = 400;
        ctx.window_height = 200;
        a.label = "Save";
        b.label = "Saved to the project folder";
        a.content = b.content = rgba(255, 255, 255);
        a.background = b.background = rgba(0, 0, 200);
    }
    const Node* node() const {
        for (const Node& n : ctx.nodes)
            if (n.id == 77) return &n;
        return nullptr;
    }
    int faces() const {
        const Node* n = node();
        int count = 0;
        for (std::int32_t c = n->first_child; c >= 0; c = ctx.nodes[c].next_sibling) ++count;
        return count;
    }
    void frame() {
        begin_frame(ctx, kDt);
        Response r;
        r.held = held_down;
        action_button(ctx, 77, st, r, a, b, blend, target_b, 0, progress);
        end_frame(ctx);
    }
};

TEST(ActionButton, width_springs_past_the_new_face_and_settles) {
    Morph m;
    m.frame();
    m.frame();
    m.frame();
    float narrow = face_width(m.ctx, m.a, 0), wide = face_width(m.ctx, m.b, 0);
    ASSERT_LT(narrow, wide);
    EXPECT_FLOAT_EQ(m.st.width, narrow);
    m.target_b = true;
    float widest = 0;
    for (int i = 0; i < 240; ++i) {
        m.frame();
        widest = std::max(widest, m.st.width);
    }
    EXPECT_GT(widest, wide) << "the spring overshoots a little";
    EXPECT_LT(widest, wide + 0.2f * (wide - narrow));
    EXPECT_FLOAT_EQ(m.st.width, wide);
}

TEST(ActionButton, faces_press_progress_and_minimum_width) {
    Morph m;
    m.ctx.theme.motion_scale = 0;
    struct Case {
        float blend;
        int faces;
    };
    for (Case c : {Case{0, 1}, Case{0.0005f, 1}, Case{0.5f, 2}, Case{0.9995f, 1}, Case{1, 1}}) {
        m.blend = c.blend;
        m.frame();
        EXPECT_EQ(m.faces(), c.faces) << c.blend;
    }

    m.held_down = true;
    m.frame();
    EXPECT_FLOAT_EQ(m.node()->scale, 0.97f);
    m.held_down = false;
    m.frame();
    EXPECT_FLOAT_EQ(m.node()->scale, 1.0f);

    EXPECT_LT(m.node()->paint_callback, 0) << "no progress line at 0";
    m.progress = 1;
    m.frame();
    EXPECT_GE(m.node()->paint_callback, 0);

    Morph empty;
    empty.a = ActionFace{};
    empty.b = ActionFace{};
    empty.frame();
    float h = action_height(empty.ctx, 0, 255);
    EXPECT_GT(h, face_width(empty.ctx, empty.a, 0));
    EXPECT_FLOAT_EQ(empty.node()->w, h);
}

TEST(ActionButton, a_spinning_face_keeps_the_window_repainting) {
    Morph m;
    m.ctx.theme.motion_scale = 0;
    m.a.icon = kSpinFace;
    m.frame();
    m.frame();
    EXPECT_TRUE(m.ctx.repaint_requested);
}

struct Split {
    Ctx ctx;
    std::vector<std::string_view> items{"Run tests", "Run lint", "Deploy"};
    std::int32_t result = -1;
    Split() {
        ctx.window_width = 500;
        ctx.window_height = 400;
        ctx.theme.motion_scale = 0;
    }
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 20;
        column(ctx, page);
        result = split_button(ctx, "Build", items, {});
        end_container(ctx);
        end_frame(ctx);
    }
    std::uint32_t group() const { return id_from_label(ctx, "Build") ^ kSplitGroupKey; }
    std::uint32_t popup() const { return id_from_label(ctx, "Build") ^ kSplitPopupKey; }
    void click_at(float x, float y, std::int32_t* seen) {
        mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1);
        mouse_button(ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
        frame();
        mouse_button(ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        frame();
        if (seen) *seen = result;
        frame();
    }
};

TEST(SplitButton, main_part_and_menu_items_report_their_numbers) {
    Split s;
    s.frame();
    s.frame();
    Rect g = rect_of(s.ctx, s.group());
    ASSERT_GT(g.width, 0);
    std::int32_t seen = -1;
    s.click_at(g.x + 10, g.y + g.height / 2, &seen);
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(popup_open(s.ctx, s.popup()));

    s.click_at(g.x + g.width - 5, g.y + g.height / 2, nullptr);
    ASSERT_TRUE(popup_open(s.ctx, s.popup()));
    key_press(s.ctx, kKeyDown, 0);
    s.frame();
    key_press(s.ctx, kKeyDown, 0);
    s.frame();
    key_press(s.ctx, kKeyEnter, 0);
    s.frame();
    EXPECT_EQ(s.result, 2) << "the second item";
    s.frame();
    EXPECT_FALSE(popup_open(s.ctx, s.popup()));
    EXPECT_EQ(s.result, -1);
}

TEST(SplitButton, down_opens_only_with_keyboard_focus_on_the_chevron) {
    Split s;
    s.frame();
    s.frame();
    key_press(s.ctx, kKeyDown, 0);
    s.frame();
    EXPECT_FALSE(popup_open(s.ctx, s.popup()));
    key_press(s.ctx, kKeyTab, 0); // the main button
    s.frame();
    key_press(s.ctx, kKeyDown, 0);
    s.frame();
    EXPECT_FALSE(popup_open(s.ctx, s.popup()));
    key_press(s.ctx, kKeyTab, 0); // the chevron
    s.frame();
    key_press(s.ctx, kKeyDown, 0);
    s.frame();
    EXPECT_TRUE(popup_open(s.ctx, s.popup()));
}

} // namespace
} // namespace quorl
