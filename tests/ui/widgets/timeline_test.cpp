// Timeline entries, shimmering text, the clipboard hand-off and zero
// trimming.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/timeline.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(Timeline, last_entry_has_no_connector_and_no_bottom_padding) {
    for (bool last : {false, true}) {
        TimelineEntryOptions o;
        o.last = last;
        o.time = "10:02";
        o.body = "Built in 3 s";
        WidgetScreen s([&](Ctx& ctx) { timeline_entry(ctx, "Build", o); });
        s.frame();
        const Node* title = s.text_node("Build");
        ASSERT_NE(title, nullptr);
        const Node& content = s.ctx.nodes[s.ctx.nodes[title->parent].parent];
        EXPECT_FLOAT_EQ(content.padding[kBottom], last ? 0 : 18);
        EXPECT_FLOAT_EQ(content.padding[kTop], 4);
        const Node& entry = s.ctx.nodes[content.parent];
        const Node& rail = s.ctx.nodes[entry.first_child];
        EXPECT_EQ(rail.child_count, last ? 1u : 2u);
        EXPECT_FLOAT_EQ(rail.padding[kBottom], last ? 0 : 4);
        if (!last) {
            const Node& connector = s.ctx.nodes[rail.last_child];
            EXPECT_FLOAT_EQ(connector.w, 1);
            EXPECT_GE(connector.h, 12);
        }
        EXPECT_NE(s.text_node("10:02"), nullptr);
        EXPECT_NE(s.text_node("Built in 3 s"), nullptr);
    }
}

TEST(Timeline, neutral_and_toned_dots) {
    for (std::uint8_t tone : {std::uint8_t(kToneNeutral), std::uint8_t(kToneSuccess)}) {
        TimelineEntryOptions o;
        o.tone = tone;
        o.icon = "i";
        WidgetScreen s([&](Ctx& ctx) { timeline_entry(ctx, "Step", o); });
        s.frame();
        const Node* icon = s.text_node("i");
        const Node& dot = s.ctx.nodes[icon->parent];
        const auto& p = s.ctx.theme.palette;
        if (tone == kToneNeutral) {
            EXPECT_EQ(dot.background, p[kSunken]);
            EXPECT_EQ(icon->text_colour, p[kTextDim]);
        } else {
            EXPECT_EQ(dot.background, mix(p[kSurface], p[kSuccess], 0.12f));
            EXPECT_EQ(icon->text_colour, p[kSuccess]);
        }
        EXPECT_FLOAT_EQ(dot.w, 28);
    }
}

TEST(ShimmerText, sweeps_by_speed_and_stays_static_without_motion) {
    ShimmerTextOptions o;
    o.speed = 2;
    std::int32_t node = -1;
    WidgetScreen s([&](Ctx& ctx) { node = shimmer_text(ctx, "Thinking", o); });
    s.frame();
    EXPECT_TRUE(s.ctx.repaint_requested);
    EXPECT_GE(s.ctx.nodes[node].text_paint_callback, 0);
    // Half a sweep later the band lies elsewhere: a glyph changes colour;
    // a whole sweep (0.5 s) later it is back.
    auto colours = [&] {
        std::vector<Colour> c;
        for (const DrawVertex& v : s.ctx.draw.vertices) c.push_back(v.colour);
        return c;
    };
    std::vector<Colour> start = colours();
    s.frame(0.25f);
    std::vector<Colour> half = colours();
    s.frame(0.25f);
    std::vector<Colour> whole = colours();
    ASSERT_FALSE(start.empty());
    EXPECT_NE(start, half);
    ASSERT_EQ(start.size(), whole.size());
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(double(start[i] >> 24), double(whole[i] >> 24), 2);

    WidgetScreen still([&](Ctx& ctx) { node = shimmer_text(ctx, "Thinking"); });
    still.ctx.theme.motion_scale = 0;
    still.frame();
    const auto& p = still.ctx.theme.palette;
    EXPECT_EQ(still.ctx.nodes[node].text_colour, mix(p[kTextMuted], p[kText], 0.35f));
    EXPECT_EQ(still.ctx.nodes[node].text_paint_callback, -1);
    EXPECT_FALSE(still.ctx.repaint_requested);
}

struct Clipboard : ClipboardHook {
    std::vector<std::string>* out;
    explicit Clipboard(std::vector<std::string>* o) : out(o) {}
    void set_clipboard_text(const std::string& text) override { out->push_back(text); }
    std::optional<std::string> get_clipboard_text() override { return std::nullopt; }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t) override {}
    bool is_maximized() override { return false; }
};

TEST(Clipboard, hands_the_text_to_the_hook_when_there_is_one) {
    Ctx ctx;
    copy_to_clipboard(ctx, "nothing happens");
    std::vector<std::string> copies;
    set_clipboard_hook(ctx, std::make_unique<Clipboard>(&copies));
    copy_to_clipboard(ctx, "é text");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], "é text");
}

} // namespace
} // namespace quorl
