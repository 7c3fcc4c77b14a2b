// The push button: ids, the disabled and loading states, sizes by size and
// density, the press spring, hover without motion, the icon cross-fade and
// the looks of its variants.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/button.h"
#include "ui/widgets/overlay.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

constexpr std::string_view kGlyphA = "\xEE\x82\x9E"; // U+E09E
constexpr std::string_view kGlyphB = "\xEE\x81\xAC"; // U+E06C

struct Probe {
    std::int32_t node = -1;
    std::uint32_t id = 0;
    bool clicked = false;
    int clicks = 0;
};

ButtonOptions look(std::uint8_t variant, bool disabled = false) {
    ButtonOptions o;
    o.variant = variant;
    o.disabled = disabled;
    return o;
}

Rect node_rect_of(const Ctx& ctx, std::int32_t node) {
    const Node& n = ctx.nodes[std::size_t(node)];
    return {n.x, n.y, n.w, n.h};
}

TEST(Button, disabled_button_shows_not_allowed_and_never_clicks) {
    Probe p;
    WidgetScreen s([&](Ctx& ctx) {
        ButtonOptions o;
        o.disabled = true;
        p.clicked = label_button(ctx, "Delete", o);
        p.clicks += p.clicked;
        p.node = ctx.last_node;
        p.id = ctx.last_interactive_id;
    });
    s.frames(2);
    Rect r = node_rect_of(s.ctx, p.node);
    s.move(r.x + r.width / 2, r.y + r.height / 2);
    s.frame();
    EXPECT_EQ(s.ctx.hovered_id, p.id);
    EXPECT_EQ(s.ctx.cursor_code, kCursorNotAllowed);
    EXPECT_TRUE(s.ctx.nodes[std::size_t(p.node)].flags & kDisabledLook) << "drawn dimmed";
    s.click_centre(r);
    key_press(s.ctx, kKeyTab, 0);
    s.frame();
    key_press(s.ctx, kKeyEnter, 0);
    s.frame();
    key_press(s.ctx, kKeySpace, 0);
    s.frame();
    EXPECT_EQ(p.clicks, 0);
    EXPECT_EQ(s.ctx.disabled_depth, 0); // the button's own flag is popped again
}

TEST(Button, enabled_button_clicks_by_pointer_and_keyboard) {
    Probe p;
    WidgetScreen s([&](Ctx& ctx) {
        p.clicks += label_button(ctx, "Save");
        p.node = ctx.last_node;
    });
    s.frames(2);
    Rect r = node_rect_of(s.ctx, p.node);
    s.move(r.x + 4, r.y + 4);
    EXPECT_EQ(s.ctx.cursor_code, kCursorHand);
    s.click_centre(r);
    EXPECT_EQ(p.clicks, 1);
    key_press(s.ctx, kKeyTab, 0);
    s.frame();
    key_press(s.ctx, kKeyEnter, 0);
    s.frame();
    EXPECT_EQ(p.clicks, 2);
}

TEST(Button, loading_shows_a_spinner_keeps_the_label_and_reports_no_click) {
    Probe p;
    bool loading = true;
    WidgetScreen s([&](Ctx& ctx) {
        ButtonOptions o;
        o.icon = kGlyphA;
        o.loading = loading;
        p.clicks += label_button(ctx, "Upload", o);
        p.node = ctx.last_node;
    });
    s.frames(2);
    EXPECT_NE(s.text_node("Upload"), nullptr);
    EXPECT_EQ(s.text_node(kGlyphA), nullptr);
    s.click_centre(node_rect_of(s.ctx, p.node));
    EXPECT_EQ(p.clicks, 0);
    loading = false;
    s.frame();
    EXPECT_NE(s.text_node(kGlyphA), nullptr);
    s.click_centre(node_rect_of(s.ctx, p.node));
    EXPECT_EQ(p.clicks, 1);
}

TEST(Button, icon_ids_take_the_tooltip_and_labels_the_whole_text) {
    Ctx ctx;
    std::uint32_t plain = icon_button_id(ctx, kGlyphA, std::nullopt);
    EXPECT_EQ(plain, id_from_label(ctx, kGlyphA));
    std::uint32_t copy = icon_button_id(ctx, kGlyphA, "Copy");
    std::uint32_t paste = icon_button_id(ctx, kGlyphA, "Paste");
    EXPECT_NE(copy, paste);
    EXPECT_NE(copy, plain);

    std::uint32_t ids[2] = {};
    WidgetScreen s([&](Ctx& c) {
        ButtonOptions o;
        o.tooltip = "Copy";
        icon_button(c, kGlyphA, o);
        ids[0] = c.last_interactive_id;
        label_button(c, "Save##toolbar");
        ids[1] = c.last_interactive_id;
    });
    s.frame();
    EXPECT_EQ(ids[0], icon_button_id(s.ctx, kGlyphA, "Copy"));
    EXPECT_EQ(ids[1], id_from_label(s.ctx, "Save##toolbar"));
    EXPECT_NE(ids[1], id_from_label(s.ctx, "Save"));
    EXPECT_NE(s.text_node("Save"), nullptr);
    EXPECT_EQ(s.text_node("Save##toolbar"), nullptr);
}

TEST(Button, height_follows_size_and_density_and_icon_buttons_are_square) {
    struct Case {
        std::uint8_t size, density;
        float height, padding;
    } cases[] = {
        {kSizeSmall, 1, 30, 11},    {kSizeMedium, 1, 36, 14}, {kSizeLarge, 1, 44, 18},
        {kSizeMedium, 0, 30, 9.5f}, {kSizeLarge, 0, 36, 12},  {kSizeSmall, 2, 34, 14},
        {kSizeMedium, 2, 40, 17.5f},
    };
    for (const Case& c : cases) {
        std::int32_t label_node = -1, icon_node = -1;
        WidgetScreen s([&](Ctx& ctx) {
            ButtonOptions o;
            o.size = c.size;
            o.density = c.density;
            label_button(ctx, "Go", o);
            label_node = ctx.last_node;
            icon_button(ctx, kGlyphA, o);
            icon_node = ctx.last_node;
        });
        s.frame();
        const Node& l = s.ctx.nodes[std::size_t(label_node)];
        const Node& i = s.ctx.nodes[std::size_t(icon_node)];
        EXPECT_FLOAT_EQ(l.h, c.height) << int(c.size) << "/" << int(c.density);
        EXPECT_FLOAT_EQ(l.padding[kLeft], c.padding) << int(c.size) << "/" << int(c.density);
        EXPECT_FLOAT_EQ(l.radii[0], std::min(10.0f, c.height / 2));
        EXPECT_FLOAT_EQ(i.w, i.h);
        EXPECT_FLOAT_EQ(i.h, c.height);
    }
}

TEST(Button, explicit_height_padding_and_full_width) {
    std::int32_t a = -1, b = -1;
    WidgetScreen s([&](Ctx& ctx) {
        ButtonOptions o;
        o.height = 24;
        o.padding_left = 3;
        label_button(ctx, "Small", o);
        a = ctx.last_node;
        ButtonOptions wide;
        wide.full_width = true;
        label_button(ctx, "Wide", wide);
        b = ctx.last_node;
    });
    s.frame();
    EXPECT_FLOAT_EQ(s.ctx.nodes[std::size_t(a)].h, 24);
    EXPECT_FLOAT_EQ(s.ctx.nodes[std::size_t(a)].padding[kLeft], 3);
    EXPECT_FLOAT_EQ(s.ctx.nodes[std::size_t(a)].padding[kRight], 14);
    EXPECT_FLOAT_EQ(s.ctx.nodes[std::size_t(a)].radii[0], 10);
    EXPECT_FLOAT_EQ(s.ctx.nodes[std::size_t(b)].w, 400 - 20); // the page's width inside its padding
}

TEST(Button, without_motion_values_jump_and_no_frame_is_requested) {
    Probe p;
    WidgetScreen s([&](Ctx& ctx) {
        label_button(ctx, "Now");
        p.node = ctx.last_node;
        p.id = ctx.last_interactive_id;
    });
    s.ctx.theme.motion_scale = 0;
    s.frames(3);
    Rect r = node_rect_of(s.ctx, p.node);
    s.move(r.x + 4, r.y + 4);
    s.frame();
    EXPECT_FLOAT_EQ(state<ButtonState>(s.ctx, p.id).hover, 1.0f);
    EXPECT_FALSE(s.ctx.repaint_requested);
    mouse_button(s.ctx, 0, true, std::int32_t(r.x + 4), std::int32_t(r.y + 4), 1);
    s.frame();
    EXPECT_FLOAT_EQ(state<ButtonState>(s.ctx, p.id).scale, 0.97f);
    EXPECT_FALSE(s.ctx.repaint_requested);
}

TEST(Button, press_spring_shrinks_then_returns_to_exactly_one) {
    Probe p;
    WidgetScreen s([&](Ctx& ctx) {
        label_button(ctx, "Hold");
        p.node = ctx.last_node;
        p.id = ctx.last_interactive_id;
    });
    s.frames(3);
    Rect r = node_rect_of(s.ctx, p.node);
    s.move(r.x + 4, r.y + 4);
    mouse_button(s.ctx, 0, true, std::int32_t(r.x + 4), std::int32_t(r.y + 4), 1);
    s.frame();
    EXPECT_LT(state<ButtonState>(s.ctx, p.id).scale, 1.0f);
    float lowest = 1;
    for (int i = 0; i < 60; ++i) {
        s.frame();
        lowest = std::min(lowest, state<ButtonState>(s.ctx, p.id).scale);
    }
    EXPECT_GT(lowest, 0.97f - 0.001f); // damped: no visible bounce past the target
    EXPECT_FLOAT_EQ(state<ButtonState>(s.ctx, p.id).scale, 0.97f);
    EXPECT_FLOAT_EQ(s.ctx.nodes[std::size_t(p.node)].scale, 0.97f);
    mouse_button(s.ctx, 0, false, std::int32_t(r.x + 4), std::int32_t(r.y + 4), 1);
    for (int i = 0; i < 60; ++i) s.frame();
    EXPECT_EQ(state<ButtonState>(s.ctx, p.id).scale, 1.0f);
    EXPECT_EQ(state<ButtonState>(s.ctx, p.id).scale_velocity, 0.0f);
}

TEST(Button, changing_the_glyph_cross_fades) {
    std::string_view glyph = kGlyphA;
    WidgetScreen s([&](Ctx& ctx) {
        ButtonOptions o;
        o.icon = glyph;
        label_button(ctx, "##tool", o);
    });
    s.frames(3);
    EXPECT_EQ(s.text_nodes(), 2u); // the glyph and the (empty) label
    glyph = kGlyphB;
    s.frame();
    const Node* out = s.text_node(kGlyphA);
    const Node* in = s.text_node(kGlyphB);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_LT(in->opacity, 1.0f);
    EXPECT_GE(in->scale, 0.55f);
    EXPECT_LT(in->scale, 1.0f);
    EXPECT_LE(out->scale, 1.0f);
    EXPECT_GT(out->scale, 0.55f - 0.001f);
    EXPECT_TRUE(s.ctx.repaint_requested);
    for (int i = 0; i < 90; ++i) s.frame();
    EXPECT_EQ(s.text_node(kGlyphA), nullptr);
    ASSERT_NE(s.text_node(kGlyphB), nullptr);
    EXPECT_FLOAT_EQ(s.text_node(kGlyphB)->scale, 1.0f);
}

TEST(Button, auto_variant_is_ghost_for_icons_and_in_toolbars) {
    std::int32_t plain = -1, icon = -1, tool = -1;
    WidgetScreen s([&](Ctx& ctx) {
        label_button(ctx, "Plain");
        plain = ctx.last_node;
        icon_button(ctx, kGlyphA);
        icon = ctx.last_node;
        begin_toolbar(ctx);
        label_button(ctx, "Tool");
        tool = ctx.last_node;
        end_toolbar(ctx);
    });
    s.frame();
    const ButtonColours secondary = button_colours(s.ctx, kButtonSecondary, false);
    EXPECT_EQ(s.ctx.nodes[std::size_t(plain)].background, secondary.background);
    EXPECT_EQ(s.ctx.nodes[std::size_t(icon)].background, 0u);
    EXPECT_EQ(s.ctx.nodes[std::size_t(tool)].background, 0u);
    EXPECT_EQ(s.ctx.toolbar_depth, 0);
}

TEST(ButtonColours, primary_uses_the_accent_or_the_neutral_fill) {
    Ctx neutral(CtxConfig{false, true, 0});
    ButtonColours n = button_colours(neutral, kButtonPrimary, false);
    EXPECT_EQ(n.background, neutral.theme.palette[kSolid]);
    EXPECT_EQ(n.text, neutral.theme.palette[kOnSolid]);
    Ctx accented(CtxConfig{false, true, 3});
    ButtonColours a = button_colours(accented, kButtonPrimary, false);
    EXPECT_EQ(a.background, accented.theme.palette[kAccent]);
    EXPECT_EQ(a.text, accented.theme.palette[kOnAccent]);
}

TEST(ButtonColours, looks_by_variant_and_selection) {
    for (bool dark : {false, true}) {
        Ctx ctx(CtxConfig{dark, true, 0});
        const auto& p = ctx.theme.palette;
        ButtonColours secondary = button_colours(ctx, kButtonSecondary, false);
        EXPECT_EQ(alpha_of(secondary.background), std::uint8_t(std::round(alpha_of(p[kText]) * 0.065f)));
        EXPECT_EQ(secondary.border, 0u);
        EXPECT_EQ(button_colours(ctx, kButtonSecondary, true).background, mix(p[kPressTint], p[kText], 0.1f));
        ButtonColours ghost = button_colours(ctx, kButtonGhost, false);
        EXPECT_EQ(ghost.background, 0u);
        EXPECT_EQ(ghost.background_hover, p[kHoverTint]);
        EXPECT_EQ(button_colours(ctx, kButtonGhost, true).background, p[kPressTint]);
        ButtonColours outline = button_colours(ctx, kButtonOutline, false);
        EXPECT_EQ(outline.border_hover, p[kBorderStrong]);
        EXPECT_NE(alpha_of(outline.border), 0);
        ButtonColours danger = button_colours(ctx, kButtonDanger, false);
        EXPECT_EQ(danger.background, p[kDanger]);
        EXPECT_EQ(danger.text, dark ? rgba(26, 10, 12) : rgba(255, 255, 255));
        ButtonColours link = button_colours(ctx, kButtonLink, false);
        EXPECT_EQ(link.background, 0u);
        EXPECT_EQ(link.text, p[kText]); // no accent chosen
    }
}

TEST(Button, primary_and_danger_cast_a_shadow_unless_disabled) {
    std::int32_t nodes[3] = {};
    WidgetScreen s([&](Ctx& ctx) {
        label_button(ctx, "Go", look(kButtonPrimary));
        nodes[0] = ctx.last_node;
        label_button(ctx, "Stop", look(kButtonDanger, true));
        nodes[1] = ctx.last_node;
        label_button(ctx, "Other", look(kButtonOutline));
        nodes[2] = ctx.last_node;
    });
    s.frame();
    EXPECT_NE(s.ctx.nodes[std::size_t(nodes[0])].elevation, 0);
    EXPECT_FLOAT_EQ(s.ctx.nodes[std::size_t(nodes[0])].shadow_strength, 0.55f);
    EXPECT_EQ(s.ctx.nodes[std::size_t(nodes[1])].elevation, 0);
    EXPECT_EQ(s.ctx.nodes[std::size_t(nodes[2])].elevation, 0);
    EXPECT_FLOAT_EQ(s.ctx.nodes[std::size_t(nodes[2])].border_width, 1);
}

TEST(Button, a_disabled_button_under_the_pointer_shows_no_tooltip) {
    for (bool disabled : {false, true}) {
        Probe p;
        WidgetScreen s([&](Ctx& ctx) {
            ButtonOptions o;
            o.tooltip = "Delete the branch";
            o.disabled = disabled;
            label_button(ctx, "Delete", o);
            p.node = ctx.last_node;
        });
        s.frames(2);
        Rect r = node_rect_of(s.ctx, p.node);
        s.move(r.x + 4, r.y + 4);
        for (int i = 0; i < 50; ++i) s.frame(); // well past the tooltip's delay
        const TooltipBubble& bubble = state<TooltipBubble>(s.ctx, kTooltipStateKey);
        if (disabled)
            EXPECT_TRUE(bubble.text.empty()) << bubble.text;
        else
            EXPECT_EQ(bubble.text, "Delete the branch");
    }
}

TEST(Button, tooltip_carries_the_shortcut) {
    Probe p;
    WidgetScreen s([&](Ctx& ctx) {
        ButtonOptions o;
        o.tooltip = "Search";
        o.shortcut = "Ctrl F";
        label_button(ctx, "Find", o);
        p.node = ctx.last_node;
    });
    s.frames(2);
    Rect r = node_rect_of(s.ctx, p.node);
    s.move(r.x + 4, r.y + 4);
    for (int i = 0; i < 50; ++i) s.frame();
    EXPECT_EQ(state<TooltipBubble>(s.ctx, kTooltipStateKey).text, "Search  \xC2\xB7  Ctrl F");
}

TEST(Button, an_icon_only_menu_button_tips_its_label_without_the_id_part) {
    Probe p;
    WidgetScreen s([&](Ctx& ctx) {
        MenuButtonOptions o;
        o.icon_only = true;
        if (menu_button(ctx, "More##proc", o).visible) end_popup(ctx);
        p.node = ctx.last_node;
    });
    s.frames(2);
    Rect r = node_rect_of(s.ctx, p.node);
    s.move(r.x + 4, r.y + 4);
    for (int i = 0; i < 50; ++i) s.frame();
    EXPECT_EQ(state<TooltipBubble>(s.ctx, kTooltipStateKey).text, "More");
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST(Button, icon_sits_in_the_middle_of_a_square_button) {
    for (std::uint8_t size : {kSizeSmall, kSizeMedium, kSizeLarge}) {
        std::int32_t node = -1;
        WidgetScreen s([&](Ctx& ctx) {
            ButtonOptions o;
            o.size = size;
            icon_button(ctx, kGlyphA, o);
            node = ctx.last_node;
        });
        s.frame();
        const Node& b = s.ctx.nodes[std::size_t(node)];
        const Node* glyph = s.text_node(kGlyphA);
        ASSERT_NE(glyph, nullptr);
        EXPECT_NEAR(glyph->x + glyph->w / 2, b.x + b.w / 2, 0.5f) << int(size);
        EXPECT_NEAR(glyph->y + glyph->h / 2, b.y + b.h / 2, 0.5f) << int(size);
    }
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST(Button, keyboard_focus_grows_the_ring_and_a_pointer_click_shows_none) {
    std::int32_t node = -1;
    std::uint32_t id = 0;
    WidgetScreen s([&](Ctx& ctx) {
        label_button(ctx, "Ring");
        node = ctx.last_node;
        id = ctx.last_interactive_id;
    });
    s.frames(3);
    const Node& before = s.ctx.nodes[std::size_t(node)];
    s.click_centre({before.x, before.y, before.w, before.h});
    s.frames(30);
    EXPECT_EQ(state<ButtonState>(s.ctx, id).focus_ring, 0.0f);
    EXPECT_EQ(s.ctx.nodes[std::size_t(node)].paint_callback, -1);
    key_press(s.ctx, kKeyTab, 0);
    s.frame();
    s.frames(60);
    EXPECT_EQ(state<ButtonState>(s.ctx, id).focus_ring, 1.0f);
    const Node& after = s.ctx.nodes[std::size_t(node)];
    EXPECT_GE(after.paint_callback, 0);
    EXPECT_TRUE(after.flags & kPaintAfter);
}

} // namespace
} // namespace quorl
