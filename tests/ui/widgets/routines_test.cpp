// Paint routines on a fixed node: what each draws from the node's
// rectangle, and what it leaves out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/routines.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

// Draws one node of the given size at (10, 10) with the routine.
WidgetScreen painted(float w, float h, PaintFn paint) {
    return WidgetScreen([w, h, paint](Ctx& ctx) {
        std::int32_t n = new_node(ctx, 0);
        ctx.nodes[n].width = fixed(w);
        ctx.nodes[n].height = fixed(h);
        set_paint(ctx, n, paint);
    });
}

// Boxes (rounded or flat quads) in a colour, as logical rectangles.
std::vector<Rect> boxes(const Ctx& ctx, Colour colour) {
    std::vector<Rect> out;
    const auto& v = ctx.draw.vertices;
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        if (v[i].colour == colour && v[i].params[1] == float(DrawKind::RoundedBox)) {
            float cx = (v[i].pos[0] + v[i + 2].pos[0]) / 2, cy = (v[i].pos[1] + v[i + 2].pos[1]) / 2;
            out.push_back({cx - v[i].half[0], cy - v[i].half[1], 2 * v[i].half[0], 2 * v[i].half[1]});
        }
    return out;
}

std::size_t flat_vertices(const Ctx& ctx) {
    std::size_t n = 0;
    for (const DrawVertex& v : ctx.draw.vertices) n += v.params[1] == float(DrawKind::Flat);
    return n;
}

TEST(Routines, divider_draws_line_and_grip_only_when_emphasised) {
    for (bool horizontal : {true, false}) {
        WidgetScreen rest = painted(100, 8, divider_paint(0, horizontal));
        rest.frame();
        EXPECT_TRUE(rest.ctx.draw.vertices.empty());

        WidgetScreen s = horizontal ? painted(100, 8, divider_paint(1, true)) : painted(8, 100, divider_paint(1, false));
        s.frame();
        std::vector<Rect> b = boxes(s.ctx, s.ctx.theme.palette[kAccent]);
        ASSERT_EQ(b.size(), 2u);
        if (horizontal) {
            EXPECT_EQ(b[0], (Rect{10, 14, 100, 1})) << "the line at 13.5 lands on a whole pixel";
            EXPECT_EQ(b[1], (Rect{44, 12, 32, 4}));
        } else {
            EXPECT_EQ(b[0], (Rect{14, 10, 1, 100})) << "the line at 13.5 lands on a whole pixel";
            EXPECT_EQ(b[1], (Rect{12, 44, 4, 32}));
        }
    }
}

TEST(Routines, canvas_drawing_is_clipped_to_the_node) {
    Rect given;
    WidgetScreen s = painted(50, 30, canvas_paint([&](Ctx& ctx, Rect r) {
        given = r;
        fill_rect(ctx, {0, 0, 400, 300}, {}, hex(0x00ff00));
    }));
    s.frame();
    EXPECT_EQ(given, (Rect{10, 10, 50, 30}));
    bool found = false;
    for (const Batch& b : s.ctx.draw.batches)
        if (b.index_count > 0) {
            found = true;
            EXPECT_FLOAT_EQ(b.clip[0], 10);
            EXPECT_FLOAT_EQ(b.clip[2], 50);
            EXPECT_FLOAT_EQ(b.clip[3], 30);
        }
    EXPECT_TRUE(found);
}

TEST(Routines, rules_do_not_clip_to_a_flat_node) {
    WidgetScreen bottom = painted(80, 0, bottom_rule_paint(hex(0xff0000)));
    bottom.frame();
    ASSERT_EQ(boxes(bottom.ctx, hex(0xff0000)).size(), 1u);
    EXPECT_EQ(boxes(bottom.ctx, hex(0xff0000))[0], (Rect{10, 9, 80, 1}));

    WidgetScreen low = painted(80, 0, markdown_rule_paint(false, hex(0xff0000)));
    low.frame();
    EXPECT_EQ(boxes(low.ctx, hex(0xff0000))[0], (Rect{10, 8, 80, 1}));

    WidgetScreen middle = painted(80, 20, markdown_rule_paint(true, hex(0xff0000)));
    middle.frame();
    // Centred at 10 + 0.52 * 20 = 20.4, drawn on the whole pixel row 20.
    EXPECT_EQ(boxes(middle.ctx, hex(0xff0000))[0], (Rect{10, 20, 80, 1}));
}

// The data grid's selection box: a bar while mixed, a check that grows with
// the checked amount.
TEST(Routines, grid_check_shows_bar_or_growing_check) {
    auto check = [](float a, float b) {
        return PaintFn([a, b](Ctx& ctx, std::int32_t node) { paint_grid_check(ctx, node_rect(ctx, node), a, b); });
    };
    struct Case {
        float a, b;
        bool bar, check;
    } cases[] = {{0.3f, 0.5f, true, false}, {0.6f, 0.5f, false, true}, {0, 0, false, false}, {1, 0, false, true}};
    for (const Case& c : cases) {
        WidgetScreen s = painted(16, 16, check(c.a, c.b));
        s.frame();
        std::size_t bars = 0;  // told by its height: its colour fades with the mixed amount
        const auto& v = s.ctx.draw.vertices;
        for (std::size_t i = 0; i + 3 < v.size(); i += 4)
            bars += v[i].params[1] == float(DrawKind::RoundedBox) && std::fabs(2 * v[i].half[1] - 1.5f) < 0.01f;
        EXPECT_EQ(bars, c.bar ? 1u : 0u) << c.a << "/" << c.b;
        EXPECT_EQ(flat_vertices(s.ctx) > 0, c.check) << c.a << "/" << c.b;
    }
    // The check is drawn to the fraction a of its length: more at 1 than at 0.6.
    WidgetScreen part = painted(16, 16, check(0.6f, 0));
    WidgetScreen full = painted(16, 16, check(1, 0));
    part.frame();
    full.frame();
    EXPECT_LE(flat_vertices(part.ctx), flat_vertices(full.ctx));
}

TEST(Routines, image_fills_the_node_with_its_tint) {
    WidgetScreen s = painted(40, 20, image_paint(9, 0));
    s.frame();
    bool found = false;
    for (const Batch& b : s.ctx.draw.batches)
        if (b.texture == 9) found = true;
    EXPECT_TRUE(found);
    for (const DrawVertex& v : s.ctx.draw.vertices) EXPECT_EQ(v.colour, rgba(255, 255, 255));
}

} // namespace
} // namespace quorl
