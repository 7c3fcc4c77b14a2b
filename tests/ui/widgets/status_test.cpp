// Status marks and chips: elapsed time text, which mark a chip shows, the
// running mark's frame requests, and unknown states.
#include <gtest/gtest.h>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/status.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(StatusChip, elapsed_time_text) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{0.4f, "0s"}, {42, "42s"}, {59.9f, "59s"}, {60, "1m 00s"}, {125, "2m 05s"}, {3599, "59m 59s"}, {3600, "60m 00s"}};
    for (const Case& c : cases) EXPECT_EQ(elapsed_text(c.seconds), c.text) << c.seconds;
}

// Shape vertices (not glyphs) drawn in a colour.
std::size_t vertices_in(const Ctx& ctx, Colour c) {
    std::size_t n = 0;
    for (const DrawVertex& v : ctx.draw.vertices) n += v.colour == c && v.params[1] != float(DrawKind::Textured);
    return n;
}

TEST(StatusChip, leading_mark_by_state_and_icon) {
    struct Case {
        std::uint8_t status;
        std::string_view icon;
        bool icon_shown, red_circle;
    } cases[] = {{kStepFailed, "x", true, false}, {kStepFailed, "", false, true}, {kStepRunning, "x", false, false}};
    for (const Case& c : cases) {
        StatusChipOptions o;
        o.status = c.status;
        o.icon = c.icon;
        o.seconds = 61;
        WidgetScreen s([&](Ctx& ctx) { status_chip(ctx, "Tests", o); });
        s.ctx.theme.motion_scale = 0;
        s.frame();
        EXPECT_EQ(s.text_node("x") != nullptr, c.icon_shown) << int(c.status);
        EXPECT_EQ(vertices_in(s.ctx, s.ctx.theme.palette[kDanger]) > 0, c.red_circle);
        EXPECT_NE(s.text_node("1m 01s"), nullptr);
        const Node* t = s.text_node("Tests");
        ASSERT_NE(t, nullptr);
        if (c.status == kStepFailed) {
            EXPECT_EQ(t->text_colour, s.ctx.theme.palette[kDanger]);
        }
    }
}

TEST(StatusIcon, running_keeps_frames_coming_and_unknown_is_pending) {
    for (std::uint8_t status : {std::uint8_t(kStepPending), std::uint8_t(kStepRunning), std::uint8_t(9)}) {
        WidgetScreen s([&](Ctx& ctx) { status_icon(ctx, status, 16); });
        s.frame();
        s.frame();
        EXPECT_EQ(s.ctx.repaint_requested, status == kStepRunning) << int(status);
        EXPECT_EQ(vertices_in(s.ctx, s.ctx.theme.palette[kBorderStrong]) > 0, status != kStepRunning)
            << int(status); // pending and unknown draw the track ring
    }
    WidgetScreen done([](Ctx& ctx) { status_icon(ctx, kStepFinished, 16); });
    done.frame();
    EXPECT_GT(vertices_in(done.ctx, done.ctx.theme.palette[kSuccess]), 0u);
}

} // namespace
} // namespace quorl
