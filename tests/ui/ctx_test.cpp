// The frame context: frame start, widget ids, the per-id state store and
// the input operations.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/quorl.h"

namespace quorl {
namespace {

Ctx bare() { return Ctx(CtxConfig{false, true, 0}); }

TEST(FrameStart, clamps_dt) {
    struct Case {
        float dt, expected;
    };
    for (Case c : {Case{-1, 0}, Case{2, 0.25f}, Case{0.01f, 0.01f}}) {
        Ctx ctx = bare();
        begin_frame(ctx, c.dt);
        EXPECT_FLOAT_EQ(ctx.dt, c.expected) << c.dt;
        EXPECT_DOUBLE_EQ(ctx.time, double(c.expected));
        EXPECT_EQ(ctx.frame, 1u);
    }
}

TEST(FrameStart, second_begin_ends_the_open_frame_and_resets_the_tree) {
    Ctx ctx = bare();
    begin_frame(ctx, 0.016f);
    row(ctx, {});
    push_id(ctx, 7);
    begin_frame(ctx, 0.016f);
    EXPECT_EQ(ctx.frame, 2u);
    EXPECT_EQ(ctx.nodes.size(), 1u); // the root only
    EXPECT_EQ(ctx.nodes[0].id, 0x0D78DB3Bu);
    EXPECT_EQ(ctx.id_count, 0);
    EXPECT_EQ(ctx.parent_stack.size(), 1u);
    ASSERT_EQ(ctx.clip_stack.size(), 1u);
    EXPECT_FLOAT_EQ(ctx.clip_stack[0].width, 800);
}

TEST(Ids, label_rules) {
    Ctx ctx = bare();
    begin_frame(ctx, 0);
    EXPECT_EQ(id_from_label(ctx, "a###x"), id_from_label(ctx, "b###x"));
    EXPECT_NE(id_from_label(ctx, "a##x"), id_from_label(ctx, "b##x"));
    EXPECT_EQ(id_from_label(ctx, "Save"), id_from_label(ctx, "Save"));
    EXPECT_EQ(visible_label("Save##2"), "Save");
    EXPECT_EQ(visible_label("Save"), "Save");

    std::uint32_t top = id_from_label(ctx, "Save");
    push_id(ctx, 1);
    std::uint32_t under_one = id_from_label(ctx, "Save");
    pop_id(ctx);
    push_id(ctx, 2);
    std::uint32_t under_two = id_from_label(ctx, "Save");
    pop_id(ctx);
    EXPECT_NE(top, under_one);
    EXPECT_NE(under_one, under_two);
    EXPECT_NE(top, 0u);
}

TEST(Ids, stack_stops_at_64) {
    Ctx ctx = bare();
    begin_frame(ctx, 0);
    for (int i = 0; i < 64; ++i) push_id(ctx, std::uint32_t(i));
    std::uint32_t at_64 = id_from_label(ctx, "x");
    push_id(ctx, 999);
    EXPECT_EQ(ctx.id_count, 64);
    EXPECT_EQ(id_from_label(ctx, "x"), at_64);
    pop_id(ctx);
    EXPECT_EQ(ctx.id_count, 63);
    std::uint32_t y = push_label_id(ctx, "y");
    EXPECT_EQ(ctx.id_count, 64);
    EXPECT_EQ(ctx.id_stack[63], y);
}

TEST(Ids, unlabelled_scroll_containers_get_distinct_stable_ids) {
    Ctx ctx = bare();
    std::uint32_t first[2] = {}, second[2] = {};
    for (int frame = 0; frame < 2; ++frame) {
        begin_frame(ctx, 0.016f);
        Style s;
        s.scroll_y = true;
        first[frame] = column(ctx, s);
        end_container(ctx);
        second[frame] = column(ctx, s);
        end_container(ctx);
        end_frame(ctx);
    }
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(second[0], second[1]);
}

TEST(StateStore, keeps_typed_objects_per_id) {
    Ctx ctx = bare();
    begin_frame(ctx, 0);
    EXPECT_EQ(state<SingleValue>(ctx, 5).v, 0u);
    state<SingleValue>(ctx, 5).v = 42;
    state<ValuePair>(ctx, 5).a = 7;
    for (int i = 0; i < 500; ++i) {
        end_frame(ctx);
        begin_frame(ctx, 0.016f);
    }
    EXPECT_EQ(state<SingleValue>(ctx, 5).v, 42u);
    EXPECT_EQ(state<ValuePair>(ctx, 5).a, 7u);
    ASSERT_EQ(ctx.memory.at(5).objects.size(), 2u);
    EXPECT_EQ(ctx.memory.at(5).objects[0].tag, state_type_tag<SingleValue>());
    // Used only through state, never placed: no rectangle.
    EXPECT_EQ(rect_of(ctx, 5), Rect{});
    EXPECT_EQ(rect_of(ctx, 6), Rect{});
}

TEST(StateStore, rectangles_survive_frames_without_the_widget) {
    Ctx ctx = bare();
    begin_frame(ctx, 0);
    Style s;
    s.label = "box";
    s.width = fixed(40);
    s.height = fixed(20);
    open_node(ctx, s);
    end_container(ctx);
    end_frame(ctx);
    for (int i = 0; i < 400; ++i) {
        begin_frame(ctx, 0.016f);
        end_frame(ctx);
    }
    EXPECT_EQ(rect_of(ctx, id_from_label(ctx, "box")), (Rect{0, 0, 40, 20}));
}

TEST(Input, double_click_needs_time_and_distance) {
    struct Case {
        float wait;
        int dx;
        int expected;
    };
    for (Case c : {Case{0.1f, 0, 2}, Case{0.1f, 4, 2}, Case{0.1f, 5, 1}, Case{0.5f, 0, 1}}) {
        Ctx ctx = bare();
        begin_frame(ctx, 0.016f);
        end_frame(ctx);
        mouse_button(ctx, 0, true, 10, 10, 1);
        mouse_button(ctx, 0, false, 10, 10, 1);
        for (float left = c.wait; left > 0; left -= 0.25f) { // frames last at most 0.25 s
            begin_frame(ctx, std::min(left, 0.25f));
            end_frame(ctx);
        }
        mouse_button(ctx, 0, true, 10 + c.dx, 10, 1);
        EXPECT_EQ(ctx.click_count, c.expected) << c.wait << " " << c.dx;
    }
}

TEST(Input, text_and_shortcuts) {
    Ctx ctx = bare();
    text_typed(ctx, "h\x01i", 0);
    EXPECT_EQ(ctx.text_input, "hi");
    text_typed(ctx, "c", kCtrl);
    EXPECT_EQ(ctx.text_input, "hi");
    EXPECT_EQ(ctx.key_presses[kKeyA + 2], 1);
    text_typed(ctx, " ", 0);
    EXPECT_EQ(ctx.key_presses[kKeySpace], 1);
    // More than 255 bytes in all: nothing of the new text is taken.
    push_text_input(ctx, std::string(253, 'x'));
    EXPECT_EQ(ctx.text_input.size(), 3u);
    push_text_input(ctx, std::string(252, 'x'));
    EXPECT_EQ(ctx.text_input.size(), 255u);
    for (int i = 0; i < 300; ++i) key_press(ctx, kKeyDown, 0);
    EXPECT_EQ(ctx.key_presses[kKeyDown], 255);
}

TEST(Input, typed_text_beyond_one_frame_waits_and_altgr_types) {
    Ctx ctx = bare();
    text_typed(ctx, std::string(300, 'y'), 0);
    EXPECT_EQ(ctx.text_input.size(), 255u);
    ctx.text_input.clear();  // the frame end empties the buffer
    begin_frame(ctx, 0.016f);
    EXPECT_EQ(ctx.text_input, std::string(45, 'y'));
    ctx.text_input.clear();
    text_typed(ctx, "\xE2\x82\xAC", kCtrl | kAlt);  // AltGr+E
    EXPECT_EQ(ctx.text_input, "\xE2\x82\xAC");
}

TEST(Context, skip_fonts_has_no_font_and_measures_nothing) {
    Ctx ctx = bare();
    EXPECT_EQ(resolve_font(ctx, kFontRegular), -1);
    EXPECT_EQ(text_width(ctx, kFontRegular, 13, "hello", false), 0);
    std::vector<WrappedLine> lines;
    EXPECT_EQ(wrap_text(ctx, kFontRegular, 13, "hello", 100, lines), 0u);
    TextBlock b = text_block_size(ctx, kFontRegular, 13, "a\nb");
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.ascent, 13);
    EXPECT_FLOAT_EQ(b.height, 2 * 13 * 1.45f);
}

TEST(Context, default_palette_and_truncation) {
    EXPECT_EQ(default_palette(false)[kBg], hex(0xffffff));
    EXPECT_EQ(default_palette(true)[kBg], hex(0x121212));
    EXPECT_EQ(truncate_text("h\xC3\xA9llo", 2), "h");
    EXPECT_EQ(truncate_text("h\xC3\xA9llo", 3), "h\xC3\xA9");
    EXPECT_EQ(truncate_text("abc", 10), "abc");
}

TEST(Theme, set_dark_fades_the_palette) {
    Ctx ctx = bare();
    set_dark(ctx, false); // unchanged: no fade
    EXPECT_EQ(ctx.theme_fade, 1.0f);
    set_dark(ctx, true);
    begin_frame(ctx, 0.1f);
    EXPECT_TRUE(ctx.repaint_requested);
    EXPECT_NE(ctx.theme.palette[kBg], hex(0xffffff));
    EXPECT_NE(ctx.theme.palette[kBg], hex(0x121212));
    end_frame(ctx);
    for (int i = 0; i < 4; ++i) {
        begin_frame(ctx, 0.1f);
        end_frame(ctx);
    }
    EXPECT_EQ(ctx.theme.palette[kBg], hex(0x121212));
    EXPECT_FALSE(ctx.repaint_requested);

    Ctx instant = bare();
    instant.theme.motion_scale = 0;
    set_dark(instant, true);
    begin_frame(instant, 0.016f);
    EXPECT_EQ(instant.theme.palette[kBg], hex(0x121212));
}

} // namespace
} // namespace quorl
