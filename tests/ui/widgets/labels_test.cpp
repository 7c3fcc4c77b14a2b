// The small text widgets in headless frames: sizes and fonts, key caps,
// the field wrapper, links by pointer and keyboard, and the tooltip of a
// truncated label.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/button.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/logview.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(Labels, heading_levels_are_clamped_and_pick_their_font) {
    struct Case {
        int level;
        float size;
        std::int32_t font;
        float line_height;
    } cases[] = {{0, 36, kFontDisplay, 1.15f}, {1, 36, kFontDisplay, 1.15f}, {2, 28, kFontDisplay, 1.15f},
                 {3, 22, kFontMedium, 1.3f},   {4, 17, kFontMedium, 1.3f},   {9, 17, kFontMedium, 1.3f}};
    for (const Case& c : cases) {
        WidgetScreen s([&](Ctx& ctx) { heading(ctx, "Title", c.level); });
        s.frame();
        const Node* n = s.text_node("Title");
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->font_size, c.size) << c.level;
        EXPECT_EQ(n->font, c.font) << c.level;
        EXPECT_FLOAT_EQ(n->line_height, c.line_height) << c.level;
        EXPECT_TRUE(n->flags & kWrapText);
    }
}

TEST(Labels, label_hides_the_id_part_only_where_it_should) {
    WidgetScreen s([](Ctx& ctx) {
        wrapped_label(ctx, "Shown##hidden");
        label(ctx, "Raw##kept");
    });
    s.frame();
    EXPECT_NE(s.text_node("Shown"), nullptr);
    EXPECT_NE(s.text_node("Raw##kept"), nullptr);
    EXPECT_EQ(s.text_nodes(), 2u);
}

TEST(Labels, label_options_resolve_size_colour_and_width) {
    LabelOptions o;
    o.size = 20;
    o.colour = theme_marker(kDanger);
    o.width = 120;
    o.width_kind = 2;
    o.truncate = true;
    WidgetScreen s([&](Ctx& ctx) {
        ctx.theme.text_scale = 1.5f;
        label(ctx, "Sized", o);
        label(ctx, "Plain");
    });
    s.frame();
    const Node* sized = s.text_node("Sized");
    ASSERT_NE(sized, nullptr);
    EXPECT_FLOAT_EQ(sized->font_size, 30);
    EXPECT_EQ(sized->text_colour, s.ctx.theme.palette[kDanger]);
    EXPECT_FLOAT_EQ(sized->w, 120);
    EXPECT_FALSE(sized->flags & kWrapText);
    const Node* plain = s.text_node("Plain");
    EXPECT_FLOAT_EQ(plain->font_size, 13 * 1.5f);
    EXPECT_EQ(plain->text_colour, s.ctx.theme.palette[kText]);
}

TEST(Labels, truncated_label_shows_its_text_as_tooltip_only_when_cut) {
    for (bool long_text : {false, true}) {
        std::string text = long_text ? "A label far too long for forty units" : "Ok";
        LabelOptions o;
        o.truncate = true;
        o.width = 40;
        o.width_kind = 2;
        std::int32_t node = -1;
        WidgetScreen s([&](Ctx& ctx) { node = label(ctx, text, o); });
        s.frame();
        Rect r = testing::rect(s.ctx.nodes[node]);
        mouse_move(s.ctx, std::int32_t(r.x + 5), std::int32_t(r.y + 5), 1);
        for (int i = 0; i < 60; ++i) s.frame(); // past the tooltip delay
        std::uint32_t id = s.ctx.nodes[node].id;
        EXPECT_NE(id, 0u);
        if (long_text) {
            EXPECT_EQ(s.ctx.tooltip.shown_id, id);
            EXPECT_EQ(s.ctx.tooltip.text, text);
        } else {
            EXPECT_NE(s.ctx.tooltip.shown_id, id);
        }
    }
}

// Any one-line text that its box cuts with "…" says so where it was painted,
// and shows its whole text as a tooltip while the pointer rests on it; a
// text that fits does neither.
TEST(Labels, a_text_cut_with_an_ellipsis_is_told_and_shows_whole_as_a_tooltip) {
    for (bool long_text : {false, true}) {
        SCOPED_TRACE(long_text ? "cut" : "fits");
        const std::string text = long_text ? "A text far too long for sixty units" : "Ok";
        WidgetScreen s([&](Ctx& ctx) {
            Style box;
            box.direction = Direction::Row;
            box.width = fixed(60);
            row(ctx, box);
            quorl::text(ctx, text, kFontRegular, 13, 0, false);
            end_container(ctx);
        });
        s.frames(2);
        const PaintedText* painted = nullptr;
        for (const PaintedText& p : s.ctx.painted_texts)
            if (painted_text(s.ctx, p) == text) painted = &p;
        ASSERT_NE(painted, nullptr);
        if (long_text) EXPECT_GT(painted->cut_width, 60);
        else EXPECT_EQ(painted->cut_width, 0);
        mouse_move(s.ctx, std::int32_t(painted->x + 5), std::int32_t(painted->y + painted->height / 2), 1);
        for (int i = 0; i < 60; ++i) s.frame(); // past the tooltip delay
        if (long_text) {
            EXPECT_EQ(s.ctx.tooltip.shown_frame, s.ctx.frame);
            EXPECT_EQ(s.ctx.tooltip.text, text);
        } else {
            EXPECT_NE(s.ctx.tooltip.text, text);
        }
    }
}

const PaintedText* painted_named(const Ctx& ctx, std::string_view text) {
    for (const PaintedText& p : ctx.painted_texts)
        if (painted_text(ctx, p) == text) return &p;
    return nullptr;
}

// A text whole in its own box but reaching past the side of a box that
// clips it (a row wider than its card) shows in part: it is told as cut,
// as one cut with "…" is; one the clip leaves whole is not.
TEST(Labels, a_text_a_clip_cuts_at_its_side_is_told_as_cut) {
    const std::string outside = "Stop it and all it started", inside = "Ready";
    WidgetScreen s([&](Ctx& ctx) {
        Style card;
        card.width = fixed(120);
        card.clip = true;
        column(ctx, card);
        Style wide;
        wide.direction = Direction::Row;
        wide.width = fixed(400);
        row(ctx, wide);
        quorl::text(ctx, inside, kFontRegular, 13, 0, false);
        quorl::text(ctx, outside, kFontRegular, 13, 0, false);
        end_container(ctx);
        end_container(ctx);
    });
    s.frames(2);
    const PaintedText* cut = painted_named(s.ctx, outside);
    const PaintedText* whole = painted_named(s.ctx, inside);
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_GT(cut->cut_width, cut->width + 1);
    EXPECT_EQ(whole->cut_width, 0);
}

// Texts a widget paints itself are named where they show, and told as cut
// when it cut them: a field's placeholder and a log's line cut at the view's
// width. What was typed into a field is not named: the field stands in for
// a text it edits, and journeys tell the two apart by it.
TEST(Labels, texts_widgets_paint_themselves_are_named_and_told_when_cut) {
    const std::string placeholder = "You fix failing tests. Change only what the failing test needs.";
    const std::string line = "api: GET /orders answered 200 in 12 ms for the front page of the shop";
    std::string typed = "tester", empty;
    LogBuffer log(8, 4096);
    log.push(LogLevel::info, line);
    log.push(LogLevel::info, "ok");
    WidgetScreen s([&](Ctx& ctx) {
        Style box;
        box.width = fixed(200);
        column(ctx, box);
        TextFieldOptions hint;
        hint.placeholder = placeholder;
        text_input(ctx, "prompt", empty, hint);
        text_input(ctx, "name", typed, {});
        LogViewOptions o;
        o.clip_lines = true;
        o.compact = true;
        o.height = 120;
        log_view(ctx, "log", &log, o);
        end_container(ctx);
    });
    s.frames(3);
    const PaintedText* hinted = painted_named(s.ctx, placeholder);
    ASSERT_NE(hinted, nullptr);
    EXPECT_GT(hinted->cut_width, hinted->width + 1);
    EXPECT_EQ(painted_named(s.ctx, typed), nullptr);
    const PaintedText* long_line = painted_named(s.ctx, line);
    ASSERT_NE(long_line, nullptr);
    EXPECT_GT(long_line->cut_width, long_line->width + 1);
    const PaintedText* short_line = painted_named(s.ctx, "ok");
    ASSERT_NE(short_line, nullptr);
    EXPECT_EQ(short_line->cut_width, 0);
    // The cut line shows whole as a tooltip while the pointer rests on it.
    mouse_move(s.ctx, std::int32_t(long_line->x + 5), std::int32_t(long_line->y + long_line->height / 2), 1);
    for (int i = 0; i < 60; ++i) s.frame(); // past the tooltip delay
    EXPECT_EQ(s.ctx.tooltip.text, line);
}

// A text area's placeholder wraps over its rows instead of being cut.
TEST(Labels, a_text_areas_placeholder_wraps_whole) {
    const std::string placeholder = "You fix failing tests. Change only what the failing test needs.";
    std::string empty;
    WidgetScreen s([&](Ctx& ctx) {
        Style box;
        box.width = fixed(200);
        column(ctx, box);
        TextFieldOptions prompt;
        prompt.placeholder = placeholder;
        prompt.area_height = 120;
        text_area(ctx, "prompt", empty, prompt);
        end_container(ctx);
    });
    s.frames(3);
    std::string joined;
    std::size_t lines = 0;
    for (const PaintedText& p : s.ctx.painted_texts) {
        const std::string_view text = painted_text(s.ctx, p);
        if (placeholder.find(text) == std::string::npos || text.size() < 4) continue;
        EXPECT_EQ(p.cut_width, 0) << text;
        joined += std::string(text) + " ";
        ++lines;
    }
    EXPECT_GE(lines, 2u);
    EXPECT_NE(joined.find("needs."), std::string::npos) << joined;
}

// A widget's own tooltip wins over the whole text of its cut label.
TEST(Labels, a_widgets_own_tooltip_wins_over_its_cut_label) {
    const std::string label_text = "A button label far too long for sixty units";
    WidgetScreen s([&](Ctx& ctx) {
        ButtonOptions o;
        o.width = 60;
        o.width_kind = 2;
        o.tooltip = "What the button does";
        button(ctx, label_text, std::nullopt, o);
    });
    s.frames(2);
    const PaintedText* painted = nullptr;
    for (const PaintedText& p : s.ctx.painted_texts)
        if (painted_text(s.ctx, p) == label_text) painted = &p;
    ASSERT_NE(painted, nullptr);
    ASSERT_GT(painted->cut_width, 0);
    mouse_move(s.ctx, std::int32_t(painted->x + 5), std::int32_t(painted->y + painted->height / 2), 1);
    for (int i = 0; i < 60; ++i) s.frame();
    EXPECT_NE(s.text_node("What the button does"), nullptr) << "the button's tooltip shows";
    EXPECT_NE(s.ctx.tooltip.text, label_text);
}

TEST(Labels, key_caps_skip_empty_pieces) {
    WidgetScreen s([](Ctx& ctx) { key_caps(ctx, "Ctrl  K"); });
    s.frame();
    const Node* ctrl = s.text_node("Ctrl");
    const Node* k = s.text_node("K");
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(s.text_nodes(), 2u);
    const Node& cap = s.ctx.nodes[k->parent];
    EXPECT_FLOAT_EQ(cap.h, 20);
    EXPECT_GE(cap.w, 20);
    EXPECT_FLOAT_EQ(cap.padding[kLeft], 5);
    // The caps sit side by side, 3 apart.
    const Node& first = s.ctx.nodes[ctrl->parent];
    EXPECT_FLOAT_EQ(cap.x, first.x + first.w + 3);
}

TEST(Labels, field_label_without_text_adds_nothing) {
    std::optional<std::int32_t> none, some;
    std::size_t depth_before = 0, depth_after = 0;
    WidgetScreen s([&](Ctx& ctx) {
        std::size_t before = ctx.nodes.size();
        depth_before = ctx.parent_stack.size();
        none = field_label(ctx, std::nullopt, 0, 0);
        EXPECT_EQ(ctx.nodes.size(), before);
        some = field_label(ctx, "Name##field", 0, 0);
        depth_after = ctx.parent_stack.size();
        label(ctx, "field");
        end_container(ctx);
    });
    s.frame();
    EXPECT_FALSE(none);
    ASSERT_TRUE(some);
    EXPECT_EQ(depth_after, depth_before + 1); // the wrapper is open
    const Node& wrapper = s.ctx.nodes[*some];
    EXPECT_FLOAT_EQ(wrapper.w, 380); // fills the page
    const Node* name = s.text_node("Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->parent, *some);
    EXPECT_FLOAT_EQ(s.text_node("field")->y, name->y + name->h + 6);
}

TEST(Labels, icon_glyph_defaults) {
    WidgetScreen s([](Ctx& ctx) {
        icon_glyph(ctx, "a", 0, 0);
        icon_glyph(ctx, "b", 12, theme_marker(kAccent));
    });
    s.frame();
    EXPECT_FLOAT_EQ(s.text_node("a")->font_size, 16);
    EXPECT_EQ(s.text_node("a")->text_colour, s.ctx.theme.palette[kText]);
    EXPECT_EQ(s.text_node("a")->font, kFontIcons);
    EXPECT_EQ(s.text_node("b")->text_colour, s.ctx.theme.palette[kAccent]);
}

TEST(Labels, link_clicks_by_pointer_and_keyboard_and_underlines_while_hovered) {
    int clicks = 0;
    WidgetScreen s([&](Ctx& ctx) {
        if (link(ctx, "Open docs")) ++clicks;
    });
    s.frame();
    const Node* t = s.text_node("Open docs");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text_colour, s.ctx.theme.palette[kText]); // no accent in this theme
    Rect r = testing::rect(*t);
    EXPECT_EQ(t->paint_callback, -1);
    s.click_centre(r);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(s.text_node("Open docs")->paint_callback, -1); // the underline while hovered
    EXPECT_EQ(s.ctx.cursor_code, kCursorHand);
    // Keyboard: focused by the click, Enter counts once focus shows.
    key_press(s.ctx, kKeyEnter, 0);
    s.frame();
    EXPECT_EQ(clicks, 2);

    WidgetScreen accent([&](Ctx& ctx) { link(ctx, "x"); }, CtxConfig{false, false, 3});
    accent.frame();
    EXPECT_EQ(accent.text_node("x")->text_colour, accent.ctx.theme.palette[kAccent]);
}

TEST(Labels, underline_grows_from_the_left) {
    WidgetScreen s([](Ctx& ctx) {
        std::int32_t n = label(ctx, "Under");
        ctx.nodes[n].padding[kLeft] = 4;
        underline_on_hover(ctx, n, 0.5f, hex(0xff0000));
    });
    s.frame();
    const Node* t = s.text_node("Under");
    bool found = false;
    for (const DrawVertex& v : s.ctx.draw.vertices)
        if (v.colour == hex(0xff0000) && v.half[1] == 0.5f) {
            found = true;
            EXPECT_FLOAT_EQ(v.half[0], 0.5f * (t->w - 4) / 2);
        }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace quorl
