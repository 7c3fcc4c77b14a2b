// Scroll areas in headless frames: the wheel, content that cannot scroll,
// the thumb and its track, the bar's fading, ids and edge colours.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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


// A scrolling column of 100 one-line rows, "Row 0" to "Row 99", each 20
// units high (one row 40), shaped as bare text rows, as text rows inside
// containers with ids, or as clickable canvases.
enum class RowShape { Bare, Boxed, Clickable };
struct LongList {
    RowShape shape = RowShape::Bare;
    int taller_row = -1;
    float gap = 0;
    void operator()(Ctx& ctx) const {
        Style list;
        list.label = "long";
        list.scroll_y = true;
        list.width = fill();
        list.height = fixed(200);
        list.gap = gap;
        column(ctx, list);
        for (int i = 0; i < 100; ++i) {
            std::string name = "Row " + std::to_string(i);
            float height = i == taller_row ? 40 : 20;
            if (shape == RowShape::Clickable) {
                canvas(ctx, id_from_label(ctx, name), fill(), fixed(height), {}, false);
                continue;
            }
            if (shape == RowShape::Boxed) {
                Style box;
                box.label = name;
                column(ctx, box);
            }
            std::int32_t node = text(ctx, name, kFontRegular, 10, theme_marker(kText), false);
            node_at(ctx, node).line_height = height / 10;
            if (shape == RowShape::Boxed) end_container(ctx);
        }
        end_container(ctx);
    }
};

ScrollState& long_state(WidgetScreen& s) { return state<ScrollState>(s.ctx, id_from_label(s.ctx, "long")); }

// Shows the list at an offset, settled, and returns the offset it took.
float show_at(WidgetScreen& s, float offset) {
    s.frame();
    ScrollState& st = long_state(s);
    st.offset_y = st.target_y = offset;
    s.frame();
    return long_state(s).offset_y;
}

// The rows whose rectangles overlap the viewport [offset, offset + 200),
// from the row heights alone.
std::vector<int> rows_in_view(float offset, int taller_row, float gap) {
    std::vector<int> rows;
    float top = 0;
    for (int i = 0; i < 100; ++i) {
        float height = i == taller_row ? 40 : 20;
        if (top < offset + 200 && top + height > offset) rows.push_back(i);
        top += height + gap;
    }
    return rows;
}

// The rows the frame drew glyphs for, each row's glyph quads checked to lie
// in its text's rectangle and to be all of its glyphs; -1 for a quad that
// lies in no row.
std::vector<int> rows_drawn(const WidgetScreen& s) {
    std::map<int, int> quads;
    const auto& v = s.ctx.draw.vertices;
    const float scale = s.ctx.ui_scale;
    for (std::size_t at = 0; at + 3 < v.size(); at += 4) {
        if (v[at].params[1] != float(DrawKind::Textured)) continue;
        float cy = (v[at].pos[1] + v[at + 2].pos[1]) / 2 / scale;
        int row = -1;
        for (int i = 0; i < 100 && row < 0; ++i) {
            const Node* n = s.text_node("Row " + std::to_string(i));
            if (n && cy >= n->y && cy < n->y + n->h) row = i;
        }
        ++quads[row];
    }
    std::vector<int> rows;
    for (auto [row, count] : quads) {
        rows.push_back(row);
        if (row >= 0) {
            EXPECT_EQ(count, int(("Row " + std::to_string(row)).size()) - 1) << "row " << row;
        }
    }
    return rows;
}

TEST(Scroll, a_long_list_scrolled_to_the_middle_and_the_end_draws_the_rows_in_view) {
    struct Case {
        RowShape shape;
        float offset;
        int taller_row;
        float gap;
        float shown_offset;
    } cases[] = {
        {RowShape::Bare, 1000, -1, 0, 1000},     {RowShape::Boxed, 1000, -1, 0, 1000},
        {RowShape::Bare, 1010, -1, 0, 1010},     {RowShape::Boxed, 1010, -1, 0, 1010},
        {RowShape::Bare, 1e6f, -1, 0, 1800},     {RowShape::Boxed, 1e6f, -1, 0, 1800},
        {RowShape::Bare, 1000, 5, 0, 1000},      {RowShape::Boxed, 1000, 5, 0, 1000},
        {RowShape::Bare, 1e6f, 5, 0, 1820},      {RowShape::Bare, 990, -1, 3, 990},
        {RowShape::Bare, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " taller " << c.taller_row << " gap " << c.gap
                                        << (c.shape == RowShape::Boxed ? " boxed" : " bare"));
        WidgetScreen s(LongList{c.shape, c.taller_row, c.gap});
        EXPECT_FLOAT_EQ(show_at(s, c.offset), c.shown_offset);
        const ScrollState& st = long_state(s);
        EXPECT_FLOAT_EQ(st.content_height, 2000 + (c.taller_row >= 0 ? 20 : 0) + 99 * c.gap);
        EXPECT_FLOAT_EQ(st.viewport_height, 200);
        EXPECT_EQ(rows_drawn(s), rows_in_view(c.shown_offset, c.taller_row, c.gap));
    }
}

TEST(Scroll, a_row_that_grows_above_the_view_moves_the_rows_shown_below_it) {
    int taller = -1;
    WidgetScreen s([&](Ctx& ctx) { LongList{RowShape::Bare, taller}(ctx); });
    EXPECT_FLOAT_EQ(show_at(s, 1000), 1000);
    EXPECT_EQ(rows_drawn(s), rows_in_view(1000, -1, 0));
    taller = 5;
    s.frame();
    EXPECT_FLOAT_EQ(long_state(s).content_height, 2020);
    EXPECT_EQ(rows_drawn(s), rows_in_view(1000, 5, 0));
    EXPECT_EQ(rows_drawn(s).front(), 49);
}

TEST(Scroll, the_rows_of_a_long_list_in_view_take_the_pointer_and_no_others) {
    WidgetScreen s(LongList{RowShape::Clickable});
    ASSERT_FLOAT_EQ(show_at(s, 1010), 1010);
    Rect area = rect_of(s.ctx, id_from_label(s.ctx, "long"));
    std::vector<int> hit_rows;
    for (const HitRect& h : s.ctx.hits) {
        for (int i = 0; i < 100; ++i)
            if (h.id == id_from_label(s.ctx, "Row " + std::to_string(i))) hit_rows.push_back(i);
    }
    EXPECT_EQ(hit_rows, rows_in_view(1010, -1, 0));
    // Rows 50 to 60 are in view, the first and last cut by its edges.
    const struct {
        float y;
        int row;
    } points[] = {{area.y + 1, 50}, {area.y + 100, 55}, {area.y + 199, 60}};
    for (const auto& p : points) {
        s.move(area.x + 20, p.y);
        EXPECT_EQ(s.ctx.hovered_id, id_from_label(s.ctx, "Row " + std::to_string(p.row))) << "at y " << p.y;
    }
}

} // namespace
} // namespace quorl
