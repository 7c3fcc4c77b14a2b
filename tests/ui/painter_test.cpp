// The painter's draw lists: batching, clipping, quads, lines and colours.
#include <gtest/gtest.h>

#include <vector>

#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

// Opens a frame and never ends it, so a test can read the draw lists after each call as they
// stand. Tests that count from zero take a new Paint. The lists are live: a reference to a vertex
// should not be used after the next draw call, which may grow the list and move it.
struct Paint {
    Ctx ctx{CtxConfig{false, true, 0}};
    Paint() { begin_frame(ctx, 0.016f); }
    const DrawLists& lists() const { return ctx.draw; }
};

TEST(Painter, batches_split_on_clip_and_reuse_empty_ones) {
    Paint p;
    fill_rect(p.ctx, {0, 0, 10, 10}, {}, hex(0xff0000));
    fill_rect(p.ctx, {20, 0, 10, 10}, {}, hex(0xff0000));
    ASSERT_EQ(p.lists().batches.size(), 1u);
    // Two quads of six indices each share one batch because clip and texture are the same.
    EXPECT_EQ(p.lists().batches[0].index_count, 12u);
    push_clip(p.ctx, {0, 0, 50, 50});
    fill_rect(p.ctx, {0, 0, 10, 10}, {}, hex(0xff0000));
    ASSERT_EQ(p.lists().batches.size(), 2u);
    EXPECT_EQ(p.lists().batches[1].first_index, 12u);
    pop_clip(p.ctx);

    // An empty batch left by a clip that drew nothing is taken over.
    Paint q;
    push_clip(q.ctx, {0, 0, 50, 50});
    // Reserving nothing opens a batch under the small clip without putting any indices in it.
    reserve(q.ctx, 0, 0);
    pop_clip(q.ctx);
    fill_rect(q.ctx, {0, 0, 10, 10}, {}, hex(0xff0000));
    ASSERT_EQ(q.lists().batches.size(), 1u);
    // The reused batch must take the current clip, the 800 wide window; with the old one the quad
    // would be cut at 50.
    EXPECT_FLOAT_EQ(q.lists().batches[0].clip[2], 800);

    // A blur batch ends the run: the next quad opens a new batch.
    blur_region(q.ctx, {0, 0, 100, 100}, 8, 4);
    fill_rect(q.ctx, {0, 0, 10, 10}, {}, hex(0xff0000));
    // Quad, blur, quad. If the last quad joined the first batch, it would be drawn before the blur
    // instead of over it.
    ASSERT_EQ(q.lists().batches.size(), 3u);
    EXPECT_FLOAT_EQ(q.lists().batches[1].param[0], 8);
    EXPECT_EQ(q.lists().batches[1].index_count, 0u);
}

TEST(Painter, culling_and_clip_stack_limits) {
    Paint p;
    push_clip(p.ctx, {0, 0, 100, 100});
    fill_rect(p.ctx, {200, 200, 10, 10}, {}, hex(0xff0000));
    EXPECT_TRUE(p.lists().vertices.empty());
    // Spans 95 to 105 across the clip's edge at 100. A quad that is partly visible is kept whole,
    // with all four vertices, and the cutting is left to the batch's clip.
    fill_rect(p.ctx, {95, 95, 10, 10}, {}, hex(0xff0000));
    EXPECT_EQ(p.lists().vertices.size(), 4u);
    pop_clip(p.ctx);

    // The stack holds 64 entries with the window's own clip at the bottom, so 63 of these 70 fit.
    // The 70 pops are more than the entries stored, yet the window's clip has to survive them.
    for (int i = 0; i < 70; ++i) push_clip(p.ctx, {float(i), 0, 500, 500});
    EXPECT_EQ(p.ctx.clip_stack.size(), 64u);
    for (int i = 0; i < 70; ++i) pop_clip(p.ctx);
    ASSERT_EQ(p.ctx.clip_stack.size(), 1u);
    EXPECT_FLOAT_EQ(p.ctx.clip_stack[0].width, 800);
}

TEST(Painter, quads_carry_the_shape) {
    Paint p;
    // Set after the frame has begun, as the scale is applied when a shape is drawn. The rectangle
    // becomes 40 by 20 pixels, with half sizes 20 and 10.
    p.ctx.ui_scale = 2;
    fill_rect(p.ctx, {10, 10, 20, 10}, Radii::all(50), hex(0x00ff00));
    const DrawVertex& v = p.lists().vertices[0];
    EXPECT_FLOAT_EQ(v.pos[0], 19); // (10 - 0) * 2, less a pixel of margin
    EXPECT_FLOAT_EQ(v.half[0], 20);
    EXPECT_FLOAT_EQ(v.half[1], 10);
    EXPECT_FLOAT_EQ(v.radii[0], 10); // limited to the shorter half side
    EXPECT_FLOAT_EQ(v.params[1], 1);
    // Measured from the centre of the shape: half the width, 20, plus the pixel of margin.
    EXPECT_FLOAT_EQ(v.local[0], -21);

    shadow_rect(p.ctx, {10, 10, 20, 10}, Radii::all(50), 4, 0, 0, 2, rgba(0, 0, 0, 60));
    const DrawVertex& s = p.lists().vertices[4];
    EXPECT_FLOAT_EQ(s.params[0], 4);         // sigma = blur / 2 x scale
    EXPECT_FLOAT_EQ(s.radii[0], 100);        // not limited
    EXPECT_FLOAT_EQ(s.local[0], -20 - 12);   // three sigmas of margin
    // The same field is 1 for the filled rectangle above, so it tells the two kinds of quad apart.
    EXPECT_FLOAT_EQ(s.params[1], 2);

    bordered_rect(p.ctx, {0, 0, 10, 10}, {}, 0, hex(0x0000ff), 0.25f);
    // 0.25 units at scale 2 is half a pixel, which is raised to 1.
    EXPECT_FLOAT_EQ(p.lists().vertices[8].params[0], 1); // at least a pixel
    EXPECT_EQ(p.lists().vertices[8].border_colour, hex(0x0000ff));
}

TEST(Painter, markers_opacity_and_tints) {
    Paint p;
    fill_rect(p.ctx, {0, 0, 10, 10}, {}, 0x001DC522u);
    ASSERT_EQ(p.lists().vertices.size(), 4u);
    // The marker's low byte is the palette index: 0x22 is 34.
    EXPECT_EQ(p.lists().vertices[0].colour, p.ctx.theme.palette[34]);
    fill_rect(p.ctx, {0, 0, 10, 10}, {}, 0x001DC523u);
    // This marker stands for no colour in a fill, so the count stays at 4. As an image tint, like
    // 0 below, it means untinted, and the image is drawn with opaque white.
    EXPECT_EQ(p.lists().vertices.size(), 4u);

    image(p.ctx, 7, {0, 0, 10, 10}, {0, 0, 1, 1}, {}, 0x001DC523u);
    EXPECT_EQ(p.lists().vertices.back().colour, 0xFFFFFFFFu);
    image(p.ctx, 7, {0, 0, 10, 10}, {0, 0, 1, 1}, {}, 0);
    EXPECT_EQ(p.lists().vertices.back().colour, 0xFFFFFFFFu);
    EXPECT_EQ(p.lists().batches.back().texture, 7u);

    push_layer(p.ctx, 1, 0, 0, 0.5f);
    fill_rect(p.ctx, {0, 0, 10, 10}, {}, hex(0x336699));
    pop_layer(p.ctx);
    // Half of 255 is 127.5, rounded up. The opacity goes into the vertex as it is written, so it
    // still shows after the layer is popped.
    EXPECT_EQ(alpha_of(p.lists().vertices.back().colour), 128);
}

TEST(Painter, polyline_and_arc_vertex_counts) {
    Paint p;
    std::vector<Point> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    polyline(p.ctx, pts, 2, hex(0), true);
    // Each point makes a row of four vertices and each pair of neighbouring rows takes 18 indices.
    // Closed, four points give 4 rows and 4 joins. Open, a cap adds a row at either end, giving 6
    // rows and 5 joins.
    EXPECT_EQ(p.lists().vertices.size(), 16u);
    EXPECT_EQ(p.lists().indices.size(), 72u);
    Paint q;
    polyline(q.ctx, pts, 2, hex(0), false);
    EXPECT_EQ(q.lists().vertices.size(), 4u * 6);
    EXPECT_EQ(q.lists().indices.size(), 18u * 5);

    // Hairline: one pixel wide at half the alpha.
    Paint h;
    polyline(h.ctx, std::vector<Point>{{0, 0}, {10, 0}}, 0.5f, hex(0, 200), false);
    // A width of 0.5 is drawn as 1 with the alpha scaled to match, 200 x 0.5 = 100, so the edge
    // lies half a pixel from the line.
    EXPECT_EQ(alpha_of(h.lists().vertices[1].colour), 100);
    EXPECT_FLOAT_EQ(h.lists().vertices[1].pos[1], -0.5f);

    Paint full, partial;
    arc(full.ctx, 50, 50, 20, 0, 6.2831855f, 2, hex(0));
    arc(partial.ctx, 50, 50, 20, 0, 6.2831855f * 359 / 360, 2, hex(0));
    // The row count is taken from the result, so the checks hold for any number of steps along the
    // arc. One degree short of a full turn is enough to leave it open.
    std::size_t n_full = full.lists().vertices.size() / 4;
    std::size_t n_partial = partial.lists().vertices.size() / 4;
    EXPECT_EQ(full.lists().indices.size(), 18 * n_full);           // closed, no caps
    EXPECT_EQ(partial.lists().indices.size(), 18 * (n_partial - 1)); // open, with caps

    Paint poly;
    fill_polygon(poly.ctx, std::vector<Point>{{0, 0}, {10, 0}, {5, 8}}, hex(0));
    // Two vertices per corner. The indices, 9n - 6, are 3(n - 2) for the inside plus 6 for each
    // edge: 3 + 18 = 21 for a triangle.
    EXPECT_EQ(poly.lists().vertices.size(), 6u);
    EXPECT_EQ(poly.lists().indices.size(), 9u * 3 - 6);
}

TEST(Painter, check_mark_draws_part_of_a_leg) {
    Paint p;
    check_mark(p.ctx, {0, 0, 100, 100}, 0.0005f, 2, hex(0));
    EXPECT_TRUE(p.lists().vertices.empty());
    // The first leg is the shorter (about 28 of 84 units): half the length
    // reaches into the second leg, three points.
    check_mark(p.ctx, {0, 0, 100, 100}, 0.5f, 2, hex(0));
    // Three points and two caps make five rows.
    EXPECT_EQ(p.lists().vertices.size(), 4u * 5);
    Paint q;
    check_mark(q.ctx, {0, 0, 100, 100}, 0.2f, 2, hex(0));
    // 0.2 of 84 is about 17 units, still within the first leg: two points and two caps.
    EXPECT_EQ(q.lists().vertices.size(), 4u * 4);
}

TEST(Painter, mesh_resolves_colours) {
    Paint p;
    const MeshVertex v[3] = {{0, 0, theme_marker(kText)}, {10, 0, theme_marker(kText)}, {0, 10, hex(0x00ff00)}};
    const std::uint32_t idx[3] = {0, 1, 2};
    // Puts four vertices in the list first, so the mesh's own indices have to be shifted: its
    // index 2 must come out as 6.
    fill_rect(p.ctx, {0, 0, 1, 1}, {}, hex(0));
    mesh(p.ctx, v, idx);
    ASSERT_EQ(p.lists().vertices.size(), 7u);
    EXPECT_EQ(p.lists().vertices[4].colour, p.ctx.theme.palette[kText]);
    EXPECT_EQ(p.lists().vertices[6].colour, hex(0x00ff00));
    EXPECT_EQ(p.lists().indices.back(), 6u);
}

} // namespace
} // namespace quorl
