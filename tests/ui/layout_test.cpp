// Layout nodes, styles and the solver, on small trees without fonts unless a
// case needs text.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/fonts_builtin.h"
#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

struct Tree {
    Ctx ctx{CtxConfig{false, true, 0}};
    Tree(float w = 400, float h = 300) {
        ctx.window_width = w;
        ctx.window_height = h;
        begin_frame(ctx, 0.016f);
    }
    Node& node(std::int32_t i) { return ctx.nodes[i]; }
    std::int32_t box(Size w, Size h) {
        std::int32_t n = new_node(ctx, 0);
        node(n).width = w;
        node(n).height = h;
        return n;
    }
    std::int32_t open(Style s) {
        open_node(ctx, s);
        return ctx.last_node;
    }
    void solve() { end_frame(ctx); }
};

TEST(Style, padding_precedence_and_border_fallback) {
    Tree t;
    Style s;
    s.padding = 8;
    s.padding_x = 12;
    s.padding_left = 4;
    s.border_width = 1;
    std::int32_t a = t.open(s);
    end_container(t.ctx);
    s.padding_override[kTop] = 0.0f;
    std::int32_t b = t.open(s);
    end_container(t.ctx);
    const Node& na = t.node(a);
    EXPECT_EQ(na.padding[kTop], 8);
    EXPECT_EQ(na.padding[kRight], 12);
    EXPECT_EQ(na.padding[kBottom], 8);
    EXPECT_EQ(na.padding[kLeft], 4);
    EXPECT_EQ(t.node(b).padding[kTop], 0);
    EXPECT_EQ(na.border_colour, t.ctx.theme.palette[kBorder]);

    Style marked;
    marked.background = theme_marker(kAccent);
    marked.border_colour = theme_marker(35); // past the palette: transparent
    std::int32_t c = t.open(marked);
    end_container(t.ctx);
    EXPECT_EQ(t.node(c).background, t.ctx.theme.palette[kAccent]);
    EXPECT_EQ(t.node(c).border_colour, 0u);
}

TEST(Solver, fill_children_share_by_weight_and_respect_maximum) {
    for (bool capped : {false, true}) {
        Tree t;
        Style r;
        r.width = fixed(400);
        t.open([&] { r.direction = Direction::Row; return r; }());
        std::int32_t a = t.box(fill(1), fixed(10));
        std::int32_t b = t.box(fill(1), fixed(10));
        std::int32_t c = t.box(fill(2), fixed(10));
        if (capped) t.node(a).max_w = 50;
        end_container(t.ctx);
        t.solve();
        EXPECT_FLOAT_EQ(t.node(a).w, capped ? 50 : 100);
        EXPECT_NEAR(t.node(b).w, capped ? 116.667f : 100, 0.01f);
        EXPECT_NEAR(t.node(c).w, capped ? 233.333f : 200, 0.01f);
        EXPECT_NEAR(t.node(c).x, capped ? 166.667f : 200, 0.01f);
    }
}

TEST(Solver, row_shrinks_fit_children_by_their_room_above_minimum) {
    Tree t;
    Style r;
    r.width = fixed(200);
    r.direction = Direction::Row;
    t.open(r);
    // Each child: a fixed inner box, so preferred 100 / minimum by min_w.
    std::int32_t a = t.box(fit(), fixed(10));
    t.node(a).width_hint = 100;
    std::int32_t b = t.box(fit(), fixed(10));
    t.node(b).width_hint = 130;
    t.node(b).min_w = 130; // already at its minimum: keeps it
    end_container(t.ctx);
    t.solve();
    EXPECT_FLOAT_EQ(t.node(b).w, 130);
    EXPECT_FLOAT_EQ(t.node(a).w, 70);
}

TEST(Solver, scrolling_row_never_shrinks) {
    Tree t;
    Style r;
    r.width = fixed(100);
    r.height = fixed(20);
    r.scroll_x = true;
    r.label = "strip";
    t.open([&] { r.direction = Direction::Row; return r; }());
    std::int32_t a = t.box(fixed(80), fixed(10));
    std::int32_t b = t.box(fit(), fixed(10));
    t.node(b).width_hint = 80;
    end_container(t.ctx);
    t.solve();
    EXPECT_FLOAT_EQ(t.node(a).w, 80);
    EXPECT_FLOAT_EQ(t.node(b).w, 80);
    EXPECT_FLOAT_EQ(state<ScrollState>(t.ctx, id_from_label(t.ctx, "strip")).content_width, 160);
}

TEST(Solver, wrap_row_breaks_where_the_line_would_overflow) {
    Tree t;
    Style r;
    r.width = fixed(100);
    r.gap = 10;
    r.wrap = true;
    r.direction = Direction::Row;
    std::int32_t row_node = t.open(r);
    std::int32_t a = t.box(fixed(60), fixed(20));
    std::int32_t b = t.box(fixed(30), fixed(10));
    std::int32_t c = t.box(fixed(30), fixed(10));
    end_container(t.ctx);
    t.solve();
    EXPECT_TRUE(t.node(a).flags & kLineStart);
    EXPECT_FALSE(t.node(b).flags & kLineStart);
    EXPECT_TRUE(t.node(c).flags & kLineStart);
    EXPECT_FLOAT_EQ(t.node(b).x, 70);
    EXPECT_FLOAT_EQ(t.node(b).y, 5); // centred in the 20-high line
    EXPECT_FLOAT_EQ(t.node(c).x, 0);
    EXPECT_FLOAT_EQ(t.node(c).y, 30);
    EXPECT_FLOAT_EQ(t.node(row_node).h, 40);
}

TEST(Solver, justify_and_align) {
    // Boxes of 10x10 in a column 100 high: one box, or three.
    struct Case {
        Justify justify;
        std::vector<float> ys;
    };
    const Case cases[] = {
        {Justify::SpaceBetween, {0}},
        {Justify::Center, {45}},
        {Justify::End, {90}},
        {Justify::SpaceAround, {45}},
        {Justify::Start, {0, 10, 20}},
        {Justify::SpaceBetween, {0, 45, 90}},  // the last flush with the end
        {Justify::Center, {35, 45, 55}},
        {Justify::End, {70, 80, 90}},
        {Justify::SpaceAround, {70.0f / 6, 45, 90 - 70.0f / 6}},  // half a share at each end
    };
    for (const Case& c : cases) {
        Tree t;
        Style col;
        col.height = fixed(100);
        col.width = fixed(50);
        col.justify = c.justify;
        col.align = Align::Center;
        t.open(col);
        std::vector<std::int32_t> boxes;
        for (std::size_t i = 0; i < c.ys.size(); ++i) boxes.push_back(t.box(fixed(10), fixed(10)));
        end_container(t.ctx);
        t.solve();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FLOAT_EQ(t.node(boxes[i]).y, c.ys[i]) << int(c.justify) << " box " << i << " of " << boxes.size();
            EXPECT_FLOAT_EQ(t.node(boxes[i]).x, 20);
        }
    }
}

TEST(Solver, stack_places_each_child_by_align_and_justify) {
    struct Case {
        Align align;
        Justify justify;
        float x, y;
    };
    const Case cases[] = {
        {Align::Start, Justify::Start, 0, 0},
        {Align::Center, Justify::Center, 40, 40},
        {Align::End, Justify::End, 80, 80},
        {Align::Start, Justify::End, 0, 80},
        {Align::End, Justify::Start, 80, 0},
    };
    for (const Case& c : cases) {
        Tree t;
        Style s;
        s.width = fixed(100);
        s.height = fixed(100);
        s.direction = Direction::Stack;
        s.align = c.align;
        s.justify = c.justify;
        t.open(s);
        std::int32_t under = t.box(fixed(20), fixed(20));
        std::int32_t over = t.box(fixed(20), fixed(20));
        end_container(t.ctx);
        t.solve();
        for (std::int32_t child : {under, over}) {  // stacked: both in the same place
            EXPECT_FLOAT_EQ(t.node(child).x, c.x) << int(c.align) << "/" << int(c.justify);
            EXPECT_FLOAT_EQ(t.node(child).y, c.y) << int(c.align) << "/" << int(c.justify);
        }
    }
}

TEST(Solver, spacer_separator_and_percent) {
    Tree t;
    Style r;
    r.width = fixed(200);
    r.height = fixed(40);
    r.padding = 5;
    r.direction = Direction::Row;
    t.open(r);
    std::int32_t sep = separator(t.ctx);
    std::int32_t pct = t.box(percent(50), percent(50));
    end_container(t.ctx);
    Style col;
    col.width = fixed(100);
    t.open(col);
    std::int32_t sp = spacer(t.ctx, 10);
    end_container(t.ctx);
    t.solve();
    EXPECT_FLOAT_EQ(t.node(sep).w, 1);
    EXPECT_FLOAT_EQ(t.node(sep).h, 30);
    EXPECT_FLOAT_EQ(t.node(pct).w, 95); // of the inner width 190
    EXPECT_FLOAT_EQ(t.node(pct).h, 15);
    EXPECT_FLOAT_EQ(t.node(sp).h, 10);
    EXPECT_FLOAT_EQ(t.node(sp).w, 0);
}

TEST(Solver, grid_and_stack) {
    Tree t;
    Style g;
    g.width = fixed(230);
    g.gap = 10;
    g.grid_cell_width = 50;
    g.direction = Direction::Grid;
    t.open(g);
    std::vector<std::int32_t> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(t.box(fit(), fixed(i == 1 ? 30 : 20)));
    end_container(t.ctx);
    Style s;
    s.width = fixed(100);
    s.height = fixed(100);
    s.direction = Direction::Stack;
    s.align = Align::End;
    s.justify = Justify::Center;
    t.open(s);
    std::int32_t st = t.box(fixed(20), fixed(20));
    end_container(t.ctx);
    t.solve();
    // floor((10 + 230) / 60) = 4 columns of 50.
    EXPECT_EQ(t.node(1).computed_columns, 4u);
    EXPECT_FLOAT_EQ(t.node(cells[0]).w, 50);
    EXPECT_FLOAT_EQ(t.node(cells[3]).x, 180);
    EXPECT_FLOAT_EQ(t.node(cells[4]).x, 0);
    EXPECT_FLOAT_EQ(t.node(cells[4]).y, 40); // first row as high as its tallest
    EXPECT_FLOAT_EQ(t.node(st).x, 80);
    EXPECT_FLOAT_EQ(t.node(st).y, t.node(cells[4]).y + 20 + 40);
}

TEST(Solver, absolute_box_is_outside_the_flow) {
    Tree t;
    Style c;
    c.width = fixed(100);
    c.padding = 10;
    t.open(c);
    std::int32_t flow = t.box(fixed(30), fixed(30));
    std::int32_t abs = absolute_box(t.ctx, 0, 5, 7, 12, 12);
    end_container(t.ctx);
    t.solve();
    EXPECT_FLOAT_EQ(t.node(flow).y, 10);
    EXPECT_FLOAT_EQ(t.node(abs).x, 5);
    EXPECT_FLOAT_EQ(t.node(abs).y, 7);
    EXPECT_FLOAT_EQ(t.node(abs).w, 12);
}

TEST(Solver, scroll_offset_snaps_back_when_content_shrinks) {
    Tree t(200, 100);
    std::uint32_t id = id_from_label(t.ctx, "list");
    ScrollState& st = state<ScrollState>(t.ctx, id);
    st.content_height = 1000;
    st.viewport_height = 100;
    st.offset_y = st.target_y = 500;
    t.ctx.theme.motion_scale = 0;
    Style s;
    s.label = "list";
    s.scroll_y = true;
    s.height = fixed(100);
    s.width = fixed(100);
    std::int32_t list = t.open(s);
    std::int32_t item = t.box(fixed(10), fixed(300));
    end_container(t.ctx);
    t.solve();
    EXPECT_FLOAT_EQ(t.node(list).scroll_y, 200);
    EXPECT_FLOAT_EQ(t.node(item).y + t.node(item).h, 100); // last content at the bottom edge
    EXPECT_FLOAT_EQ(state<ScrollState>(t.ctx, id).offset_y, 200);
    EXPECT_FLOAT_EQ(state<ScrollState>(t.ctx, id).target_y, 200);
}

TEST(Solver, text_minimums) {
    Tree t;
    std::int32_t font = add_font(t.ctx, [] {
        std::span<const std::uint8_t> b = builtin_fonts::inter_regular_ttf();
        return std::vector<std::uint8_t>(b.begin(), b.end());
    }());
    ASSERT_GE(font, 16);
    std::int32_t plain = text(t.ctx, "A rather long label for a button", font, 13, 0, false);
    std::int32_t wrapped = text(t.ctx, "short extraordinarily", font, 13, 0, true);
    std::int32_t empty = text(t.ctx, "", font, 13, 0, false);
    t.solve();
    EXPECT_FLOAT_EQ(t.node(plain).measured_min_w, 32.5f);
    float word = text_width(t.ctx, font, 13, "extraordinarily", false);
    EXPECT_FLOAT_EQ(t.node(wrapped).measured_min_w, std::ceil(word * 4) / 4);
    EXPECT_FLOAT_EQ(t.node(empty).h, 13 * 1.45f);
    EXPECT_EQ(t.node(empty).line_count, 1u);
}

} // namespace
} // namespace quorl
