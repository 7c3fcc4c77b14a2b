// The tree connector, painted in a headless frame: where its shapes land in
// the draw lists.
#include "space/services/treebranch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/drawlist.h"
#include "ui/node.h"

namespace {

using quorl::Ctx;
using quorl::DrawKind;
using quorl::DrawVertex;
using quorl::Rect;
using quorl::testing::WidgetScreen;

// One rounded box of the draw lists, in logical units (the screen's scale is 1).
struct Box {
    float cx, cy, half_w, half_h, radius;
};

bool is_kind(const DrawVertex& v, DrawKind kind) { return int(v.params[1] + 0.5f) == int(kind); }

std::vector<Box> boxes_in(const Ctx& ctx, quorl::Colour colour) {
    std::vector<Box> boxes;
    const auto& vertices = ctx.draw.vertices;
    for (std::size_t i = 0; i + 3 < vertices.size();) {
        const DrawVertex& v = vertices[i];
        if (!is_kind(v, DrawKind::RoundedBox)) {
            ++i;
            continue;
        }
        if (v.colour == colour)
            boxes.push_back({v.pos[0] - v.local[0], v.pos[1] - v.local[1], v.half[0], v.half[1], v.radii[0]});
        i += 4;
    }
    return boxes;
}

std::vector<DrawVertex> lines_in(const Ctx& ctx, quorl::Colour colour) {
    std::vector<DrawVertex> found;
    for (const DrawVertex& v : ctx.draw.vertices)
        if (is_kind(v, DrawKind::Flat) && (v.colour & 0x00FFFFFFu) == (colour & 0x00FFFFFFu)) found.push_back(v);
    return found;
}

// Paints one fixed-size canvas and answers its rectangle.
Rect paint_once(WidgetScreen& screen, const quorl::PaintFn& paint, float width, float height) {
    std::uint32_t id = 0;
    screen.view = [&](Ctx& ctx) { id = quorl::canvas(ctx, 0x7A51, quorl::fixed(width), quorl::fixed(height), paint, false); };
    screen.frame();
    return quorl::rect_of(screen.ctx, id);
}

TEST(TreeBranch, TheLinesOfEachChildPlace) {
    struct Case {
        bool first, last;
        float top_above;  // how far above the row the vertical line starts
        bool to_row_end;  // else it stops where the curve begins
    };
    const Case cases[] = {
        {false, false, 4, true},
        {true, false, 10, true},
        {false, true, 4, false},
        {true, true, 10, false},
    };
    for (const Case& c : cases) {
        WidgetScreen screen([](Ctx&) {});
        const Rect r = paint_once(screen, services::paint_tree_branch(c.first, c.last), 200, 30);
        const quorl::Colour colour = screen.ctx.theme.palette[services::kBranchPaletteEntry];
        const float middle = r.y + r.height / 2;
        std::vector<Box> boxes = boxes_in(screen.ctx, colour);
        ASSERT_EQ(boxes.size(), 2u) << c.first << c.last;

        const Box& line = boxes[0];
        EXPECT_FLOAT_EQ(line.half_w * 2, services::kBranchStroke);
        EXPECT_NEAR(line.cx, r.x + 16, 0.5f);  // the painter may move a thin stroke onto the pixel grid
        EXPECT_FLOAT_EQ(line.cy - line.half_h, r.y - c.top_above) << c.first << c.last;
        EXPECT_FLOAT_EQ(line.cy + line.half_h, c.to_row_end ? r.y + r.height : middle - 8) << c.first << c.last;
        EXPECT_FLOAT_EQ(line.radius, 0.75f);

        const Box& stub = boxes[1];
        EXPECT_FLOAT_EQ(stub.cx - stub.half_w, r.x + 24);
        EXPECT_FLOAT_EQ(stub.cx + stub.half_w, r.x + 28);
        EXPECT_NEAR(stub.cy, middle, 0.5f);
        EXPECT_FLOAT_EQ(stub.half_h * 2, services::kBranchStroke);

        // The quarter circle joins them: it stays between the line and the
        // stub, below the curve's centre.
        std::vector<DrawVertex> curve = lines_in(screen.ctx, colour);
        ASSERT_FALSE(curve.empty());
        for (const DrawVertex& v : curve) {
            EXPECT_GE(v.pos[0], r.x + 16 - 2);
            EXPECT_LE(v.pos[0], r.x + 24 + 2);
            EXPECT_GE(v.pos[1], middle - 8 - 2);
            EXPECT_LE(v.pos[1], middle + 2);
        }
    }
}

}  // namespace
