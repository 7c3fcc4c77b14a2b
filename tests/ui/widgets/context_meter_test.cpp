// The context meter: the percentage and level colour at the boundaries,
// and the card with counts, categories, the free rest and the warning.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/context_meter.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(ContextMeter, levels_percent_and_warnings_at_the_boundaries) {
    struct Case {
        float ratio;
        PaletteIndex colour;
        const char* percent;
        bool nearly_full, filling;
    } cases[] = {{0, kText, "0%", false, false},        {0.834f, kWarning, "83%", false, true},
                 {0.8f, kWarning, "80%", false, true},  {0.95f, kDanger, "95%", true, false},
                 {1.2f, kDanger, "120%", true, false},  {0.5f, kText, "50%", false, false}};
    for (const Case& c : cases) {
        Ctx ctx;
        EXPECT_EQ(context_level_colour(ctx, c.ratio), ctx.theme.palette[c.colour]) << c.ratio;
        EXPECT_EQ(context_percent(c.ratio), c.percent);
        EXPECT_EQ(context_warning(c.ratio).starts_with("Nearly full"), c.nearly_full) << c.ratio;
        EXPECT_EQ(context_warning(c.ratio).starts_with("Filling up"), c.filling) << c.ratio;
    }
}

TEST(ContextMeter, a_zero_limit_reads_zero) {
    WidgetScreen s([](Ctx& ctx) { context_meter(ctx, "ctx", 500, 0); });
    s.frame();
    EXPECT_NE(s.text_node("0%"), nullptr);
}

TEST(ContextMeter, card_shows_counts_legend_and_warning_while_resting) {
    std::vector<ContextCategory> categories = {{"System", 2000, 0}, {"Messages", 150000, 0}};
    ContextMeterOptions o;
    o.categories = categories;
    WidgetScreen s([&](Ctx& ctx) { context_meter(ctx, "ctx", 170000, 200000, o); });
    s.ctx.theme.motion_scale = 0;
    s.frame();
    EXPECT_NE(s.text_node("85%"), nullptr);
    EXPECT_EQ(s.text_node("Context"), nullptr);
    Rect chip = rect_of(s.ctx, id_from_label(s.ctx, "ctx"));
    s.move(chip.x + chip.width / 2, chip.y + chip.height / 2);
    for (int i = 0; i < 30; ++i) s.frame(); // past the 0.2 s delay
    EXPECT_NE(s.text_node("Context"), nullptr);
    EXPECT_NE(s.text_node("System"), nullptr);
    EXPECT_NE(s.text_node("Messages"), nullptr);
    EXPECT_EQ(s.text_node("Free"), nullptr); // in the bar, not in the legend
    EXPECT_NE(s.text_node("Filling up: consider starting a new conversation."), nullptr);
}

} // namespace
} // namespace quorl
