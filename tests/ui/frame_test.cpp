// A whole headless frame: nested rows and columns, wrapped text, a scroll
// container and clickable boxes, driven through the input operations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/quorl.h"

namespace quorl {
namespace {

struct Clicks {
    int first = 0, second = 0;
    bool first_focused = false, second_focused = false;
};

// Declares the test screen: a header row with two buttons, a wrapped
// paragraph, and a scroll area of 40 fixed rows.
void build(Ctx& ctx, Clicks& clicks) {
    Style page;
    page.padding = 10;
    page.gap = 8;
    page.width = fill();
    page.height = fill();
    column(ctx, page);

    Style header;
    header.gap = 6;
    header.width = fill();
    row(ctx, header);
    for (int i = 0; i < 2; ++i) {
        Style button;
        button.label = i == 0 ? std::string_view("First##button") : std::string_view("Second##button");
        button.width = fixed(100);
        button.height = fixed(30);
        button.background = theme_marker(kSurface);
        std::uint32_t id = open_node(ctx, button);
        ctx.nodes[ctx.last_node].flags |= kClick;
        Response r = interact(ctx, id, kFocusable);
        text(ctx, visible_label(*button.label), kFontRegular, 13, theme_marker(kText), false);
        end_container(ctx);
        if (r.clicked) (i == 0 ? clicks.first : clicks.second)++;
        (i == 0 ? clicks.first_focused : clicks.second_focused) = r.focused;
    }
    end_container(ctx);

    text(ctx, "The quick brown fox jumps over the lazy dog and keeps on running past the river bank.",
         kFontRegular, 13, theme_marker(kText), true);

    Style list;
    list.label = "list";
    list.scroll_y = true;
    list.width = fill();
    list.height = fill();
    list.gap = 2;
    column(ctx, list);
    for (int i = 0; i < 40; ++i) {
        Style item;
        item.width = fill();
        item.height = fixed(20);
        row(ctx, item);
        text(ctx, "Row " + std::to_string(i), kFontRegular, 13, theme_marker(kText), false);
        end_container(ctx);
    }
    end_container(ctx);
    end_container(ctx);
}

struct Harness {
    Ctx ctx;
    Clicks clicks;
    Harness() {
        ctx.window_width = 300;
        ctx.window_height = 400;
    }
    void frame() {
        begin_frame(ctx, 1.0f / 60);
        build(ctx, clicks);
        end_frame(ctx);
    }
};

const Node* find_text(const Ctx& ctx, std::string_view t) {
    for (const Node& n : ctx.nodes)
        if ((n.flags & kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == t) return &n;
    return nullptr;
}

TEST(Frame, places_nested_rows_columns_and_scrolling_content) {
    Harness h;
    h.frame();
    const Ctx& ctx = h.ctx;

    std::uint32_t first = id_from_label(ctx, "First##button");
    std::uint32_t second = id_from_label(ctx, "Second##button");
    EXPECT_EQ(rect_of(ctx, first), (Rect{10, 10, 100, 30}));
    EXPECT_EQ(rect_of(ctx, second), (Rect{116, 10, 100, 30}));

    // The paragraph wraps at the inner width of 280 into several lines.
    const Node* paragraph = find_text(ctx, "The quick brown fox jumps over the lazy dog and keeps on running past the river bank.");
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->x, 10);
    EXPECT_EQ(paragraph->y, 48);
    EXPECT_EQ(paragraph->w, 280);
    EXPECT_GE(paragraph->line_count, 2u);
    EXPECT_FLOAT_EQ(paragraph->h, float(paragraph->line_count) * 13 * 1.45f);
    for (std::uint32_t i = 0; i < paragraph->lines_count; ++i)
        EXPECT_LE(ctx.wrapped_lines[paragraph->lines_first + i].width, 280.5f);

    // The list takes the rest of the height; its content overflows.
    Rect list = rect_of(ctx, id_from_label(ctx, "list"));
    EXPECT_EQ(list.x, 10);
    EXPECT_FLOAT_EQ(list.y, paragraph->y + paragraph->h + 8);
    EXPECT_FLOAT_EQ(list.y + list.height, 390);
    const ScrollState& scroll = state<ScrollState>(h.ctx, id_from_label(ctx, "list"));
    EXPECT_FLOAT_EQ(scroll.content_height, 40 * 20 + 39 * 2);
    EXPECT_FLOAT_EQ(scroll.viewport_height, list.height);

    // Hit rectangles: the two buttons, the list and its scroll bar strip.
    ASSERT_EQ(ctx.hits.size(), 4u);
    EXPECT_EQ(ctx.hits[0].id, first);
    EXPECT_EQ(ctx.hits[1].id, second);
    EXPECT_EQ(ctx.hits[2].id, id_from_label(ctx, "list"));
    EXPECT_EQ(ctx.hits[3].id, id_from_label(ctx, "list") ^ kScrollBarKey);
    EXPECT_FLOAT_EQ(ctx.hits[3].x, 290 - 12);

    // Draw lists: two button backgrounds, and glyph quads for the visible
    // text only; every quad is 4 vertices and 6 indices.
    EXPECT_EQ(ctx.draw.vertices.size() % 4, 0u);
    EXPECT_EQ(ctx.draw.indices.size(), ctx.draw.vertices.size() / 4 * 6);
    ASSERT_FALSE(ctx.draw.batches.empty());
    std::uint32_t indexed = 0;
    for (const Batch& b : ctx.draw.batches) indexed += b.index_count;
    EXPECT_EQ(indexed, ctx.draw.indices.size());
}

TEST(Frame, draw_list_counts_follow_what_is_visible) {
    Harness h;
    h.frame();
    // Rows below the list's bottom edge are culled: the glyph count is that
    // of the visible rows, which changes nothing when hidden rows change.
    std::size_t vertices = h.ctx.draw.vertices.size();
    std::size_t batches = h.ctx.draw.batches.size();
    // Batches: root clip for buttons, header text and paragraph, the list's
    // clip for its rows.
    EXPECT_EQ(batches, 2u);
    const Batch& list_batch = h.ctx.draw.batches[1];
    Rect list = rect_of(h.ctx, id_from_label(h.ctx, "list"));
    EXPECT_FLOAT_EQ(list_batch.clip[1], std::floor(list.y));
    EXPECT_FLOAT_EQ(list_batch.clip[3], std::ceil(list.y + list.height) - std::floor(list.y));
    h.frame();
    EXPECT_EQ(h.ctx.draw.vertices.size(), vertices);
}

TEST(Frame, draw_lists_of_a_small_screen) {
    Ctx ctx;
    begin_frame(ctx, 0.016f);
    Style panel;
    panel.padding = 4;
    panel.background = theme_marker(kSurface);
    panel.border_width = 1;
    panel.elevation = 2; // two shadow layers in the light theme
    column(ctx, panel);
    text(ctx, "ab c", kFontRegular, 13, theme_marker(kText), false);
    Style clipped;
    clipped.clip = true;
    clipped.width = fixed(50);
    clipped.height = fixed(20);
    clipped.background = hex(0x00ff00);
    column(ctx, clipped);
    text(ctx, "x", kFontRegular, 13, theme_marker(kText), false);
    end_container(ctx);
    end_container(ctx);
    end_frame(ctx);
    // Shadows 2, panel 1, glyphs a b c 3; clipped box 1 and its glyph 1.
    EXPECT_EQ(ctx.draw.vertices.size(), 8u * 4);
    EXPECT_EQ(ctx.draw.indices.size(), 8u * 6);
    // The clipped box's glyph opens a second batch.
    ASSERT_EQ(ctx.draw.batches.size(), 2u);
    EXPECT_EQ(ctx.draw.batches[0].index_count, 7u * 6);
    EXPECT_EQ(ctx.draw.batches[1].first_index, 7u * 6);
    EXPECT_EQ(ctx.draw.vertices[0].params[1], 2.0f);
    EXPECT_EQ(ctx.draw.vertices[8].colour, ctx.theme.palette[kSurface]);
    EXPECT_EQ(ctx.draw.vertices[12].params[1], 0.0f);
}

TEST(Frame, click_and_tab_move_focus) {
    Harness h;
    h.frame();
    // Press and release over the second button.
    mouse_move(h.ctx, 150, 20, 1);
    h.frame();
    mouse_button(h.ctx, 0, true, 150, 20, 1);
    h.frame();
    EXPECT_EQ(h.clicks.second, 0);
    EXPECT_TRUE(h.clicks.second_focused);
    mouse_button(h.ctx, 0, false, 150, 20, 1);
    h.frame();
    EXPECT_EQ(h.clicks.second, 1);
    EXPECT_EQ(h.clicks.first, 0);

    // Tab wraps from the last focusable to the first.
    key_press(h.ctx, kKeyTab, 0);
    h.frame();
    EXPECT_TRUE(h.clicks.first_focused);
    EXPECT_FALSE(h.clicks.second_focused);
    EXPECT_TRUE(h.ctx.focus_visible);
    // Enter activates the focused button.
    key_press(h.ctx, kKeyEnter, 0);
    h.frame();
    EXPECT_EQ(h.clicks.first, 1);
    // Shift+Tab goes back to the second.
    key_press(h.ctx, kKeyTab, kShift);
    h.frame();
    EXPECT_TRUE(h.clicks.second_focused);
}

TEST(Frame, wheel_scrolls_the_list_under_the_pointer) {
    Harness h;
    h.frame();
    Rect list = rect_of(h.ctx, id_from_label(h.ctx, "list"));
    mouse_move(h.ctx, 50, std::int32_t(list.y + 10), 1);
    h.frame();
    mouse_wheel(h.ctx, 0, -3); // three steps down: a fling that slows down over about 3.4 s
    for (int i = 0; i < 240; ++i) h.frame();
    const Node* row0 = find_text(h.ctx, "Row 0");
    ASSERT_NE(row0, nullptr);
    Rect now = rect_of(h.ctx, id_from_label(h.ctx, "list"));
    EXPECT_EQ(now, list);
    // 3 x 44 units; the label sits centred in its 20-unit row.
    EXPECT_FLOAT_EQ(row0->y, list.y - 132 + (20 - 13 * 1.45f) / 2);
    EXPECT_FALSE(h.ctx.repaint_requested);
}

TEST(Frame, dragging_the_scroll_thumb_moves_the_list) {
    Harness h;
    h.ctx.theme.motion_scale = 0;
    h.frame();
    Rect list = rect_of(h.ctx, id_from_label(h.ctx, "list"));
    // The thumb starts at the top of the track, 3 units in.
    std::int32_t x = std::int32_t(list.x + list.width - 5), y = std::int32_t(list.y + 10);
    mouse_move(h.ctx, x, y, 1);
    h.frame();
    h.frame();
    mouse_button(h.ctx, 0, true, x, y, 1);
    h.frame();
    mouse_move(h.ctx, x, y + 2000, 1); // far below: the end of the list
    h.frame();
    const ScrollState& st = state<ScrollState>(h.ctx, id_from_label(h.ctx, "list"));
    EXPECT_TRUE(st.bar_dragging);
    EXPECT_FLOAT_EQ(st.offset_y, st.content_height - st.viewport_height);
    mouse_button(h.ctx, 0, false, x, y + 2000, 1);
    h.frame();
    h.frame();
    EXPECT_FALSE(st.bar_dragging);
    const Node* last = find_text(h.ctx, "Row 39");
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->y + last->h, list.y + list.height - (20 - 13 * 1.45f) / 2, 1.0f);
}

TEST(Frame, ui_scale_maps_logical_units_to_pixels) {
    Harness h;
    h.ctx.ui_scale = 2;
    h.frame();
    EXPECT_EQ(h.ctx.pixel_width, 600u);
    EXPECT_EQ(h.ctx.pixel_height, 800u);
    // Hit rectangles stay logical; the first button's quad is in pixels.
    EXPECT_EQ(h.ctx.hits[0].x, 10);
    EXPECT_EQ(h.ctx.hits[0].width, 100);
    const DrawVertex& corner = h.ctx.draw.vertices[0];
    EXPECT_FLOAT_EQ(corner.pos[0], 20 - 1);
    EXPECT_FLOAT_EQ(corner.half[0], 100);
    EXPECT_FLOAT_EQ(h.ctx.draw.batches[0].clip[2], 600);
}

} // namespace
} // namespace quorl
