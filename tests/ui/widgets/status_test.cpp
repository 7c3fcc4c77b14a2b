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
