// The small paint callbacks, painted in a headless frame: where their shapes
// land in the draw lists.
#include "space/tasks/painters.h"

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

TEST(SmallPainters, TreeBranchPerChildPlace) {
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
        const Rect r = paint_once(screen, tasks::paint_tree_branch(c.first, c.last), 200, 30);
        const quorl::Colour colour = screen.ctx.theme.palette[tasks::kBranchPaletteEntry];
        const float middle = r.y + r.height / 2;
        std::vector<Box> boxes = boxes_in(screen.ctx, colour);
        ASSERT_EQ(boxes.size(), 2u) << c.first << c.last;

        const Box& line = boxes[0];
        EXPECT_FLOAT_EQ(line.half_w * 2, tasks::kBranchStroke);
        EXPECT_NEAR(line.cx, r.x + 16, 0.5f);  // the painter may move a thin stroke onto the pixel grid
        EXPECT_FLOAT_EQ(line.cy - line.half_h, r.y - c.top_above) << c.first << c.last;
        EXPECT_FLOAT_EQ(line.cy + line.half_h, c.to_row_end ? r.y + r.height : middle - 8) << c.first << c.last;
        EXPECT_FLOAT_EQ(line.radius, 0.75f);

        const Box& stub = boxes[1];
        EXPECT_FLOAT_EQ(stub.cx - stub.half_w, r.x + 24);
        EXPECT_FLOAT_EQ(stub.cx + stub.half_w, r.x + 28);
        EXPECT_NEAR(stub.cy, middle, 0.5f);
        EXPECT_FLOAT_EQ(stub.half_h * 2, tasks::kBranchStroke);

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

TEST(SmallPainters, InsetBoxAndDots) {
    WidgetScreen screen([](Ctx&) {});
    const quorl::Colour colour = quorl::hex(0x2FB8C4);
    Rect r = paint_once(screen, tasks::paint_inset_box(colour), 40, 20);
    std::vector<Box> boxes = boxes_in(screen.ctx, colour);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].cx - boxes[0].half_w, r.x + 1);
    EXPECT_FLOAT_EQ(boxes[0].cy - boxes[0].half_h, r.y + 1);
    EXPECT_FLOAT_EQ(boxes[0].half_w * 2, r.width - 2);
    EXPECT_FLOAT_EQ(boxes[0].half_h * 2, r.height - 2);
    EXPECT_FLOAT_EQ(boxes[0].radius, 3);

    // Dots are centred exactly, half pixels included, on odd-sized rectangles.
    struct Dot {
        quorl::PaintFn paint;
        quorl::Colour colour;
        float radius;
    };
    const Dot dots[] = {
        {tasks::paint_small_dot(), screen.ctx.theme.palette[tasks::kSmallDotPaletteEntry], 3.5f},
        {tasks::paint_dot(colour), colour, 4},
    };
    for (const Dot& d : dots) {
        r = paint_once(screen, d.paint, 9, 7);
        boxes = boxes_in(screen.ctx, d.colour);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FLOAT_EQ(boxes[0].cx, r.x + 4.5f);
        EXPECT_FLOAT_EQ(boxes[0].cy, r.y + 3.5f);
        EXPECT_FLOAT_EQ(boxes[0].half_w, d.radius);
        EXPECT_FLOAT_EQ(boxes[0].radius, d.radius);
    }
}

TEST(SmallPainters, AgentAvatarIsDrawnIdle) {
    const agents::AvatarLook working = 0xE8794A | agents::kLookShapeB | agents::kLookBob | agents::kLookEyesOpen;
    WidgetScreen screen([](Ctx&) {});
    const quorl::PaintFn paint = tasks::paint_agent_avatar(working);
    const Rect r = paint_once(screen, paint, 36, 27);
    const std::size_t drawn = screen.ctx.draw.vertices.size();

    // The same frame without the painter leaves just the sprite's boxes out.
    WidgetScreen empty([](Ctx&) {});
    paint_once(empty, [](Ctx&, std::int32_t) {}, 36, 27);
    const auto idle = agents::sprite_boxes(r, 0xE8794A | agents::kLookShapeB, 1, false);
    EXPECT_EQ(drawn - empty.ctx.draw.vertices.size(), idle.size() * 4);
    const auto busy = agents::sprite_boxes(r, working, 1, false);
    ASSERT_FALSE(idle.empty());
    // A bobbing sprite sits elsewhere; the painted one is the idle sprite.
    EXPECT_NE(busy.front().rect, idle.front().rect);
    const std::vector<Box> body = boxes_in(screen.ctx, quorl::hex(idle.front().colour));
    ASSERT_FALSE(body.empty());
    bool found = false;
    for (const Box& b : body)
        found = found || (std::abs(b.cx - b.half_w - idle.front().rect.x) < 0.01f &&
                          std::abs(b.cy - b.half_h - idle.front().rect.y) < 0.01f);
    EXPECT_TRUE(found);
}

}  // namespace
