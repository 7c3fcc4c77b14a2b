// The prompt composer: what may be sent, Enter with modifiers, Stop while
// streaming, the growing text area, attachment chips and their removal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/composer.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

struct Composer {
    std::string text;
    ComposerOptions options;
    std::uint32_t flags = 0;
    void operator()(Ctx& ctx) { flags |= prompt_composer(ctx, "chat", text, options); }
};

TEST(Composer, blank_texts) {
    EXPECT_TRUE(composer_text_blank(""));
    EXPECT_TRUE(composer_text_blank(" \t\n "));
    EXPECT_FALSE(composer_text_blank("\r"));
    EXPECT_FALSE(composer_text_blank(" a "));
}

TEST(Composer, enter_sends_unless_shift_or_ctrl_and_never_while_streaming_or_pending) {
    struct Case {
        std::string text;
        std::uint32_t modifiers;
        bool streaming, pending, alone, with_attachment;
        bool sends;
    } cases[] = {
        {"hello", 0, false, false, false, false, true},   {"hello", kShift, false, false, false, false, false},
        {"hello", kCtrl, false, false, false, false, false}, {"hello", kAlt, false, false, false, false, true},
        {"hello", 0, true, false, false, false, false},   {"hello", 0, false, true, false, false, false},
        {"  \n", 0, false, false, false, false, false},    {"", 0, false, false, false, true, false},
        {"", 0, false, false, true, true, true},
    };
    std::vector<std::string_view> files = {"notes.txt"};
    for (const Case& c : cases) {
        Composer comp;
        comp.text = c.text;
        comp.options.streaming = c.streaming;
        comp.options.pending = c.pending;
        comp.options.send_attachments_alone = c.alone;
        if (c.with_attachment) comp.options.attachments = files;
        WidgetScreen s(std::ref(comp));
        s.frame();
        set_composer_selection(s.ctx, "chat", 0, 0);
        s.frame();
        ASSERT_TRUE(composer_has_focus(s.ctx, "chat"));
        comp.flags = 0;
        key_press(s.ctx, kKeyEnter, c.modifiers);
        s.frame();
        EXPECT_EQ((comp.flags & kComposerSend) != 0, c.sends) << c.text << " " << c.modifiers;
        EXPECT_EQ(comp.flags & kComposerStop, 0u);
    }
}

TEST(Composer, stop_works_while_streaming_even_when_disabled) {
    Composer comp;
    comp.options.streaming = true;
    comp.options.disabled = true;
    WidgetScreen s(std::ref(comp));
    s.frame();
    Rect button = rect_of(s.ctx, id_from_label(s.ctx, "chat") ^ kComposerButtonKey);
    ASSERT_FLOAT_EQ(button.width, 32);
    s.click_centre(button);
    EXPECT_EQ(comp.flags, std::uint32_t(kComposerStop));
}

TEST(Composer, rows_grow_between_the_limits) {
    struct Case {
        std::int32_t min_rows, max_rows;
        int lines;
        int rows;
    } cases[] = {{0, 0, 1, 1}, {3, 0, 1, 3}, {0, 0, 20, 8}, {0, 2, 5, 2}, {9, 4, 1, 4}};
    for (const Case& c : cases) {
        Composer comp;
        comp.options.min_rows = c.min_rows;
        comp.options.max_rows = c.max_rows;
        for (int i = 0; i < c.lines; ++i) comp.text += i ? "\nline" : "line";
        WidgetScreen s(std::ref(comp));
        s.frames(2);
        Rect area = rect_of(s.ctx, id_from_label(s.ctx, "chat") ^ kComposerAreaKey);
        EXPECT_FLOAT_EQ(area.height, float(c.rows) * 1.5f * 13 + 12) << c.lines << " lines";
    }
}

TEST(Composer, attachment_chips_and_removal_with_other_flags) {
    std::vector<std::string_view> files = {"a.png", "b.txt"};
    std::vector<std::uint64_t> thumbs = {42};
    std::int32_t removed = -1;
    Composer comp;
    comp.options.attachments = files;
    comp.options.thumbnails = thumbs;
    comp.options.removed_attachment = &removed;
    WidgetScreen s(std::ref(comp));
    s.ctx.theme.motion_scale = 0;
    s.frame();
    EXPECT_NE(s.text_node("a.png"), nullptr);
    EXPECT_NE(s.text_node("\xEE\x83\x8C"), nullptr); // b.txt has no picture: the file glyph
    bool textured = false;
    for (const Batch& b : s.ctx.draw.batches) textured |= b.texture == 42;
    EXPECT_TRUE(textured);
    const Node* name = s.text_node("b.txt");
    const Node& chip = s.ctx.nodes[name->parent];
    Rect cross = testing::rect(s.ctx.nodes[chip.last_child]);
    EXPECT_FLOAT_EQ(cross.width, 22);
    s.click_centre(cross);
    EXPECT_TRUE(comp.flags & kComposerRemove);
    EXPECT_EQ(removed, 1);
}

TEST(Composer, drop_look_rings_the_frame_in_the_drop_border) {
    Composer comp;
    comp.options.drop_target = true;
    comp.options.drop_background = hex(0x102030);
    comp.options.drop_border = hex(0xff0000);
    comp.options.drop_border_hover = hex(0x00ff00);
    comp.options.drop_glow = 4;
    WidgetScreen s(std::ref(comp));
    s.ctx.theme.motion_scale = 0;
    s.frame();
    Rect frame = rect_of(s.ctx, id_from_label(s.ctx, "chat"));
    bool ring = false, fill = false;
    const auto& v = s.ctx.draw.vertices;
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        if (v[i].params[1] != float(DrawKind::RoundedBox)) continue;
        float w = 2 * v[i].half[0];
        fill |= v[i].colour == hex(0x102030) && std::fabs(w - frame.width) < 0.5f;
        ring |= v[i].border_colour == with_alpha(hex(0xff0000), 89) && std::fabs(w - frame.width - 8) < 0.5f;
    }
    EXPECT_TRUE(fill);
    EXPECT_TRUE(ring);
}

} // namespace
} // namespace quorl
