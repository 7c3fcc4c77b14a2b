// Cards and empty states: padding rules, the lift of an interactive card,
// ids of unlabelled cards, clicks, and the empty state's parts.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(Card, padding_from_all_sides_axes_density_and_side) {
    struct Case {
        float padding, padding_x, padding_y;
        std::uint8_t density;
        std::optional<float> left;
        float top, right, bottom, left_out;
    } cases[] = {
        {0, 0, 0, 1, {}, 24, 24, 24, 24},
        {0, 8, 0, 1, {}, 24, 8, 24, 8},
        {10, 0, 4, 1, {}, 4, 10, 4, 10},
        {0, 0, 0, 0, {}, 16, 16, 16, 16},
        {0, 0, 0, 2, {}, 30, 30, 30, 30},
        {0, 0, 0, 1, 3.0f, 24, 24, 24, 3},
    };
    for (const Case& c : cases) {
        CardOptions o;
        o.padding = c.padding;
        o.padding_x = c.padding_x;
        o.padding_y = c.padding_y;
        o.density = c.density;
        o.padding_sides[kLeft] = c.left;
        std::int32_t node = -1;
        WidgetScreen s([&](Ctx& ctx) {
            card(ctx, o);
            node = ctx.last_node;
            label(ctx, "inside");
            end_container(ctx);
        });
        s.frame();
        const Node& n = s.ctx.nodes[node];
        EXPECT_FLOAT_EQ(n.padding[kTop], c.top);
        EXPECT_FLOAT_EQ(n.padding[kRight], c.right);
        EXPECT_FLOAT_EQ(n.padding[kBottom], c.bottom);
        EXPECT_FLOAT_EQ(n.padding[kLeft], c.left_out);
        EXPECT_FLOAT_EQ(s.text_node("inside")->x, n.x + c.left_out);
        EXPECT_FLOAT_EQ(n.radii[0], 18);
    }
}

TEST(Card, looks_of_filled_and_selected_cards) {
    std::int32_t filled = -1, selected = -1;
    WidgetScreen s([&](Ctx& ctx) {
        CardOptions f;
        f.filled = true;
        card(ctx, f);
        filled = ctx.last_node;
        end_container(ctx);
        CardOptions sel;
        sel.selected = true;
        card(ctx, sel);
        selected = ctx.last_node;
        end_container(ctx);
    });
    s.frame();
    const auto& p = s.ctx.theme.palette;
    EXPECT_EQ(s.ctx.nodes[filled].background, p[kSunken]);
    EXPECT_EQ(s.ctx.nodes[filled].border_width, 0);
    EXPECT_EQ(s.ctx.nodes[selected].background, p[kSurface]);
    EXPECT_EQ(s.ctx.nodes[selected].border_colour, p[kAccent]);
}

TEST(Card, interactive_card_lifts_while_hovered_and_settles_without_overshoot) {
    bool clicked = false;
    std::int32_t node = -1;
    CardOptions o;
    o.interactive = true;
    o.id_label = "project card";
    o.width = 200;
    o.width_kind = 2;
    WidgetScreen s([&](Ctx& ctx) {
        clicked |= card(ctx, o);
        node = ctx.last_node;
        label(ctx, "Project");
        end_container(ctx);
    });
    s.frames(3);
    std::uint32_t id = id_from_label(s.ctx, "project card");
    Rect r = rect_of(s.ctx, id);
    ASSERT_GT(r.width, 0);
    s.move(r.x + 20, r.y + 20);
    float lowest = 0;
    for (int i = 0; i < 90; ++i) {
        s.frame();
        lowest = std::min(lowest, state<CardState>(s.ctx, id).lift);
    }
    const CardState& up = state<CardState>(s.ctx, id);
    EXPECT_FLOAT_EQ(up.lift, -2);
    EXPECT_GE(lowest, -2.0f); // critically damped: never past the target
    EXPECT_FLOAT_EQ(up.hover, 1);
    EXPECT_FLOAT_EQ(s.ctx.nodes[node].translate_y, -2);
    EXPECT_FLOAT_EQ(s.ctx.nodes[node].shadow_strength, 1);
    EXPECT_EQ(s.ctx.cursor_code, kCursorHand);

    s.move(390, 290);
    float highest = -2;
    for (int i = 0; i < 90; ++i) {
        s.frame();
        highest = std::max(highest, state<CardState>(s.ctx, id).lift);
    }
    EXPECT_EQ(state<CardState>(s.ctx, id).lift, 0);
    EXPECT_LE(highest, 0.0f);
    EXPECT_FALSE(s.ctx.repaint_requested);

    s.click(r.x + 20, r.y + 20);
    EXPECT_TRUE(clicked);
}

TEST(Card, unlabelled_interactive_cards_get_ids_from_their_place) {
    std::uint32_t first = 0, second = 0, first_again = 0;
    int round = 0;
    WidgetScreen s([&](Ctx& ctx) {
        CardOptions o;
        o.interactive = true;
        card(ctx, o);
        (round == 0 ? first : first_again) = ctx.last_interactive_id;
        end_container(ctx);
        label(ctx, "between");
        card(ctx, o);
        second = ctx.last_interactive_id;
        end_container(ctx);
    });
    s.frame();
    ++round;
    s.frame();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, first_again);
}

TEST(Card, glow_card_draws_a_ring_instead_of_lifting) {
    CardOptions o;
    o.interactive = true;
    o.glow = true;
    o.id_label = "glow";
    std::int32_t node = -1;
    WidgetScreen s([&](Ctx& ctx) {
        card(ctx, o);
        node = ctx.last_node;
        label(ctx, "Glowing");
        end_container(ctx);
    });
    s.ctx.theme.motion_scale = 0;
    s.frame();
    Rect r = rect_of(s.ctx, id_from_label(s.ctx, "glow"));
    s.move(r.x + 10, r.y + 10);
    s.frame();
    EXPECT_EQ(s.ctx.nodes[node].translate_y, 0);
    EXPECT_EQ(s.ctx.nodes[node].elevation, 0);
    EXPECT_NE(s.ctx.nodes[node].paint_callback, -1);
}

TEST(EmptyState, title_alone_and_with_its_parts) {
    bool clicked = false;
    EmptyStateOptions full;
    full.icon = "i";
    full.description = "Nothing has been added to this list yet. Add the first entry with the button below, "
                       "or drop a file here.";
    full.action = "Add entry";
    bool with_parts = false;
    WidgetScreen s([&](Ctx& ctx) {
        if (with_parts)
            clicked |= empty_state(ctx, "No entries", full);
        else
            clicked |= empty_state(ctx, "No entries");
    });
    s.ctx.window_width = 600;
    s.frame();
    EXPECT_EQ(s.text_nodes(), 1u);
    const Node* title = s.text_node("No entries");
    ASSERT_NE(title, nullptr);
    const Node& column = s.ctx.nodes[title->parent];
    EXPECT_FLOAT_EQ(column.padding[kTop], 40);
    EXPECT_FLOAT_EQ(column.padding[kLeft], 24);
    EXPECT_FLOAT_EQ(title->x + title->w / 2, column.x + column.w / 2); // centred
    EXPECT_FALSE(clicked);

    with_parts = true;
    s.frames(2);
    const Node* description = s.text_node(full.description);
    ASSERT_NE(description, nullptr);
    EXPECT_LE(description->w, 360);
    EXPECT_GE(description->line_count, 2u);
    EXPECT_EQ(description->text_align, TextAlign::Centre);
    const Node* action = s.text_node("Add entry");
    ASSERT_NE(action, nullptr);
    const Node& button_node = s.ctx.nodes[action->parent];
    EXPECT_FALSE(clicked);
    s.click_centre(testing::rect(button_node));
    EXPECT_TRUE(clicked);
}

// A card's and a field's edge at rest is what shows where they are: it
// reaches 3:1 against the page in both themes (and so does the card's hover).
TEST(Card, card_and_field_edges_are_seen_against_the_page) {
    for (bool dark : {false, true}) {
        std::int32_t card_node = -1;
        std::uint32_t field_id = 0;
        std::string value;
        WidgetScreen s(
            [&](Ctx& ctx) {
                card(ctx, CardOptions{});
                card_node = ctx.last_node;
                end_container(ctx);
                field_id = text_input(ctx, "name", value, TextFieldOptions{});
            },
            CtxConfig{.dark = dark});
        s.frames(2);
        const Colour page = s.ctx.theme.palette[kBg];
        const Node& c = s.ctx.nodes[std::size_t(card_node)];
        EXPECT_GE(contrast_ratio(c.border_colour, page), 3.0f) << (dark ? "dark" : "light") << " card";
        const Node* field = nullptr;
        for (const Node& n : s.ctx.nodes)
            if (n.id == field_id && n.border_width > 0) field = &n;
        ASSERT_NE(field, nullptr);
        EXPECT_GE(contrast_ratio(field->border_colour, page), 3.0f) << (dark ? "dark" : "light") << " field";
    }
}

} // namespace
} // namespace quorl
