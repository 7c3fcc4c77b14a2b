// Alerts: dismissing by the cross, kind colours and icons, and the layout of
// a long title beside its icon.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/alert.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(Alert, cross_hides_it_in_the_same_frame_and_later_others_stay) {
    bool first_shown = true, second_shown = true;
    int frames_with_false = 0;
    WidgetScreen s([&](Ctx& ctx) {
        AlertOptions o;
        o.dismissible = true;
        first_shown = alert(ctx, "Build failed", o);
        second_shown = alert(ctx, "Tool missing", o);
        if (!first_shown) ++frames_with_false;
    });
    s.ctx.theme.motion_scale = 0;
    s.frame();
    const Node* title = s.text_node("Build failed");
    ASSERT_NE(title, nullptr);
    const Node& box = s.ctx.nodes[s.ctx.nodes[title->parent].parent];
    // The cross is the last child of the alert row: 24 × 24.
    const Node& cross = s.ctx.nodes[box.last_child];
    EXPECT_FLOAT_EQ(cross.w, 24);
    EXPECT_FLOAT_EQ(cross.h, 24);
    EXPECT_TRUE(first_shown);
    s.click_centre(testing::rect(cross));
    EXPECT_FALSE(first_shown);
    EXPECT_EQ(frames_with_false, 1); // the releasing frame already said no
    s.frames(3);
    EXPECT_FALSE(first_shown);
    EXPECT_TRUE(second_shown);
    EXPECT_EQ(s.text_node("Build failed"), nullptr);
    EXPECT_NE(s.text_node("Tool missing"), nullptr);
}

TEST(Alert, kind_sets_icon_colour_and_body_tint) {
    struct Case {
        std::uint8_t kind;
        std::string_view icon;
        PaletteIndex colour;
        bool tinted_body;
    } cases[] = {{kToneNeutral, "", kTextDim, false}, {kToneWarning, "w", kWarning, true},
                 {kToneDanger, "", kDanger, true}};
    for (const Case& c : cases) {
        AlertOptions o;
        o.kind = c.kind;
        o.icon = c.icon;
        o.body = "Details";
        WidgetScreen s([&](Ctx& ctx) { alert(ctx, "Title", o); });
        s.frame();
        const auto& p = s.ctx.theme.palette;
        const Node* title = s.text_node("Title");
        const Node& box = s.ctx.nodes[s.ctx.nodes[title->parent].parent];
        const Node& icon = s.ctx.nodes[s.ctx.nodes[box.first_child].first_child];
        EXPECT_EQ(icon.font, kFontIcons);
        EXPECT_EQ(icon.text_colour, p[c.colour]) << int(c.kind);
        if (!c.icon.empty()) {
            EXPECT_EQ(std::string_view(s.ctx.text_arena).substr(icon.text_start, icon.text_length), c.icon);
        }
        const Node* body = s.text_node("Details");
        ASSERT_NE(body, nullptr);
        if (c.tinted_body)
            EXPECT_NE(body->text_colour, p[kTextDim]);
        else
            EXPECT_EQ(body->text_colour, p[kTextDim]);
        EXPECT_EQ(box.background, c.kind == kToneNeutral ? p[kSunken] : mix(p[kSurface], p[c.colour], 0.07f));
        EXPECT_FLOAT_EQ(box.padding[kLeft], 16);
        EXPECT_FLOAT_EQ(box.padding[kTop], 14);
    }
}

TEST(Alert, long_title_wraps_beside_the_icon_which_stays_on_top) {
    std::string title = "The check could not run because the tool it needs is not installed on this computer";
    WidgetScreen s([&](Ctx& ctx) { alert(ctx, title); });
    s.ctx.window_width = 300;
    s.frame();
    const Node* t = s.text_node(title);
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->line_count, 2u);
    const Node& box = s.ctx.nodes[s.ctx.nodes[t->parent].parent];
    const Node& wrapper = s.ctx.nodes[box.first_child];
    EXPECT_FLOAT_EQ(wrapper.y, box.y + box.padding[kTop]);
    EXPECT_LT(wrapper.h, t->h);
    EXPECT_LE(box.x + box.w, 290.5f);
}

} // namespace
} // namespace quorl
