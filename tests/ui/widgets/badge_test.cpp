// Badges and avatars: sizes by size and density, the tone looks, the
// avatar's colour from the name and its status dot.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/badge.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(Badge, size_and_density_set_height_radius_and_padding) {
    struct Case {
        std::uint8_t size, density;
        float height, radius, side;
    } cases[] = {{0, 1, 22, 6, 8}, {1, 1, 20, 5, 7}, {2, 1, 26, 6, 8}, {0, 0, 22, 6, 5.5f}, {0, 2, 22, 6, 10}};
    for (const Case& c : cases) {
        std::int32_t node = -1;
        BadgeOptions o;
        o.size = c.size;
        o.density = c.density;
        WidgetScreen s([&](Ctx& ctx) { node = badge(ctx, "New", o); });
        s.frame();
        const Node& n = s.ctx.nodes[node];
        EXPECT_FLOAT_EQ(n.h, c.height) << int(c.size) << "/" << int(c.density);
        EXPECT_FLOAT_EQ(n.radii[0], c.radius);
        EXPECT_FLOAT_EQ(n.padding[kLeft], c.side);
        EXPECT_FLOAT_EQ(n.padding[kRight], c.side);
        EXPECT_FLOAT_EQ(n.padding[kTop], 0);
        EXPECT_FLOAT_EQ(n.w, n.padding[kLeft] + n.padding[kRight] + s.text_node("New")->w);
    }
}

TEST(Badge, explicit_side_wins_and_dot_and_icon_come_first) {
    std::int32_t node = -1;
    BadgeOptions o;
    o.padding[kLeft] = 2;
    o.dot = true;
    o.icon = "i";
    o.tone = kToneSuccess;
    WidgetScreen s([&](Ctx& ctx) { node = badge(ctx, "Done", o); });
    s.frame();
    const Node& n = s.ctx.nodes[node];
    EXPECT_FLOAT_EQ(n.padding[kLeft], 2);
    EXPECT_FLOAT_EQ(n.padding[kRight], 8);
    const Node& dot = s.ctx.nodes[n.first_child];
    EXPECT_FLOAT_EQ(dot.w, 6);
    EXPECT_EQ(dot.background, s.ctx.theme.palette[kSuccess]);
    const Node& icon = s.ctx.nodes[dot.next_sibling];
    EXPECT_EQ(icon.font, kFontIcons);
    EXPECT_FLOAT_EQ(icon.x, dot.x + 6 + 5);
}

TEST(Badge, tone_looks) {
    for (bool dark : {false, true}) {
        Ctx ctx(CtxConfig{dark});
        const auto& p = ctx.theme.palette;
        BadgeColours neutral = badge_colours(ctx, kToneNeutral, false);
        EXPECT_EQ(neutral.background, p[kPressTint]);
        BadgeColours inverse = badge_colours(ctx, kToneNeutral, true);
        EXPECT_EQ(inverse.background, p[kText]);
        EXPECT_EQ(inverse.content, p[kBg]);
        for (std::uint8_t tone = kToneBlue; tone <= kToneAccent; ++tone) {
            BadgeColours soft = badge_colours(ctx, tone, false);
            EXPECT_EQ(soft.dot, tone_colour(ctx, tone));
            EXPECT_NE(soft.background, soft.content);
            BadgeColours solid = badge_colours(ctx, tone, true);
            EXPECT_EQ(solid.background, tone_colour(ctx, tone));
            EXPECT_EQ(solid.content, dark ? rgba(20, 20, 22) : rgba(255, 255, 255));
        }
    }
}

TEST(Avatar, colour_is_stable_per_name) {
    EXPECT_EQ(avatar_colour_index("Ada"), avatar_colour_index("Ada"));
    EXPECT_LT(avatar_colour_index(""), 7u);
    EXPECT_EQ(avatar_colour_index(""), avatar_colour_index(""));
    // Different names spread over the seven colours.
    bool seen[7] = {};
    for (int i = 0; i < 200; ++i) seen[avatar_colour_index("agent " + std::to_string(i))] = true;
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST(Avatar, status_dot_size_place_and_colour) {
    struct Case {
        float size;
        std::string_view status;
        float dot;
        PaletteIndex colour;
    } cases[] = {{20, "online", 8, kSuccess},     {64, "busy", 17.92f, kDanger}, {32, "away", 8.96f, kWarning},
                 {32, "Online", 8.96f, kTextMuted}, {0, "gone", 8.96f, kTextMuted}};
    for (const Case& c : cases) {
        std::int32_t node = -1;
        AvatarOptions o;
        o.size = c.size;
        o.status = c.status;
        WidgetScreen s([&](Ctx& ctx) { node = avatar(ctx, "Ada Lovelace", o); });
        s.frame();
        const Node& n = s.ctx.nodes[node];
        float size = c.size > 0 ? c.size : 32;
        EXPECT_FLOAT_EQ(n.w, size);
        EXPECT_FLOAT_EQ(n.radii[0], size / 2);
        ASSERT_GE(n.first_absolute, 0);
        const Node& dot = s.ctx.nodes[n.first_absolute];
        EXPECT_FLOAT_EQ(dot.w, c.dot) << c.size;
        EXPECT_FLOAT_EQ(dot.x, n.x + size - c.dot + 1);
        EXPECT_FLOAT_EQ(dot.y, n.y + size - c.dot + 1);
        EXPECT_EQ(dot.background, s.ctx.theme.palette[c.colour]) << c.status;
        EXPECT_FLOAT_EQ(dot.border_width, 2);
        const Node* initials = s.text_node("AL");
        ASSERT_NE(initials, nullptr);
        EXPECT_FLOAT_EQ(initials->font_size, 0.38f * size);
    }
}

TEST(Avatar, image_replaces_initials_and_square_rounds_less) {
    std::int32_t node = -1;
    AvatarOptions o;
    o.image = 77;
    o.square = true;
    o.size = 40;
    WidgetScreen s([&](Ctx& ctx) { node = avatar(ctx, "Ada", o); });
    s.frame();
    EXPECT_EQ(s.text_nodes(), 0u);
    EXPECT_FLOAT_EQ(s.ctx.nodes[node].radii[0], 0.28f * 40);
    bool textured = false;
    for (const Batch& b : s.ctx.draw.batches) textured |= b.texture == 77;
    EXPECT_TRUE(textured);
}

} // namespace
} // namespace quorl
