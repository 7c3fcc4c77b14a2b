// Tool call cards and plan views: times, language guesses, opening by click
// only when there is something to show, the error heading, counts and the
// progress connector.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/agent_cards.h"
#include "ui/widgets/fold.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(ToolCall, run_time_and_language) {
    struct Time {
        float seconds;
        const char* text;
    } times[] = {{2.5f, "2.5s"}, {9.94f, "9.9s"}, {10, "10s"}, {14.2f, "14s"}};
    for (const Time& t : times) EXPECT_EQ(run_time_text(t.seconds), t.text);
    EXPECT_EQ(guess_code_language(" \n\t[1, 2]"), std::optional<std::string_view>("json"));
    EXPECT_EQ(guess_code_language("{}"), std::optional<std::string_view>("json"));
    EXPECT_EQ(guess_code_language("\"quoted\""), std::nullopt);
    EXPECT_EQ(guess_code_language(""), std::nullopt);
}

TEST(ToolCall, opens_on_click_and_heads_a_failure_error) {
    ToolCallInfo info;
    info.summary = "src/main.cpp";
    info.input = "{\"path\": \"src/main.cpp\"}";
    info.output = "no such file";
    info.status = kStepFailed;
    info.seconds = 2.5f;
    WidgetScreen s([&](Ctx& ctx) { tool_call(ctx, "call 1", "Read", info); });
    s.ctx.theme.motion_scale = 0;
    s.frame();
    EXPECT_NE(s.text_node("2.5s"), nullptr);
    EXPECT_EQ(s.text_node("Error"), nullptr); // closed at first
    const Node* name = s.text_node("Read");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font, kFontMono);
    const Node& card = s.ctx.nodes[s.ctx.nodes[name->parent].parent];
    EXPECT_EQ(card.border_colour, with_alpha(s.ctx.theme.palette[kDanger],
                                             std::uint8_t(std::round(alpha_of(s.ctx.theme.palette[kDanger]) * 0.45f))));
    s.click_centre(rect_of(s.ctx, id_from_label(s.ctx, "call 1")));
    s.frame();
    EXPECT_NE(s.text_node("Input"), nullptr);
    EXPECT_NE(s.text_node("Error"), nullptr);
    EXPECT_EQ(s.text_node("Output"), nullptr);
}

TEST(ToolCall, nothing_to_show_means_no_chevron_and_no_body) {
    ToolCallInfo info;
    info.status = kStepPending;
    info.seconds = 5;
    WidgetScreen s([&](Ctx& ctx) { tool_call(ctx, "call 2", "Bash", info); });
    s.frame();
    const Node& header = s.ctx.nodes[s.text_node("Bash")->parent];
    std::uint32_t children = header.child_count; // icon box, name, spacer, status icon
    EXPECT_EQ(children, 4u);
    EXPECT_EQ(s.text_node("5.0s"), nullptr); // a pending card shows no time
    s.click_centre(rect_of(s.ctx, id_from_label(s.ctx, "call 2")));
    s.frame();
    EXPECT_FALSE(state<FoldState>(s.ctx, id_from_label(s.ctx, "call 2")).open);
}

TEST(PlanView, counts_skipped_as_done_and_reports_row_clicks) {
    std::vector<PlanStep> steps = {{"Read", "", kStepFinished}, {"Skip", "", kStepSkipped}, {"Edit", "now", kStepRunning},
                                   {"Test", "", kStepPending}, {"Ship", "broke", kStepFailed}};
    std::vector<int> clicked;
    WidgetScreen s([&](Ctx& ctx) {
        int r = plan_view(ctx, "plan", steps);
        if (r >= 0) clicked.push_back(r);
    });
    s.ctx.window_height = 600;
    s.frame();
    EXPECT_NE(s.text_node("2 of 5"), nullptr);
    EXPECT_NE(s.text_node("Plan"), nullptr);
    EXPECT_EQ(s.text_node("broke")->text_colour, s.ctx.theme.palette[kDanger]);
    const Node* test = s.text_node("Test");
    Rect row = testing::rect(s.ctx.nodes[s.ctx.nodes[test->parent].parent]);
    s.click_centre(row);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], 3);
    s.frame();
    EXPECT_EQ(clicked.size(), 1u);
}

// The connector bars drawn in the done and track colours.
std::pair<int, int> connector_bars(const Ctx& ctx) {
    int done = 0, track = 0;
    const auto& v = ctx.draw.vertices;
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        if (v[i].params[1] != float(DrawKind::RoundedBox) || std::fabs(v[i].half[0] - 0.75f) > 0.01f) continue;
        done += v[i].colour == ctx.theme.palette[kSuccess];
        track += v[i].colour == ctx.theme.palette[kBorder];
    }
    return {done, track};
}

TEST(PlanView, connector_shows_from_the_second_frame_split_at_the_reached_step) {
    struct Case {
        std::vector<std::uint8_t> statuses;
        int done_bars, track_bars;
    } cases[] = {{{kStepPending, kStepPending, kStepPending}, 0, 1},
                 {{kStepFinished, kStepRunning, kStepPending}, 1, 1},
                 {{kStepFinished, kStepFinished, kStepSkipped}, 1, 0}};
    for (const Case& c : cases) {
        std::vector<PlanStep> steps;
        for (std::uint8_t st : c.statuses) steps.push_back({"Step", "", st});
        WidgetScreen s([&](Ctx& ctx) { plan_view(ctx, "plan", steps); });
        s.ctx.window_height = 600;
        s.frame();
        EXPECT_EQ(connector_bars(s.ctx), (std::pair<int, int>{0, 0})); // no rows measured yet
        s.frame();
        EXPECT_EQ(connector_bars(s.ctx), (std::pair<int, int>{c.done_bars, c.track_bars}));
    }
    WidgetScreen empty([](Ctx& ctx) { plan_view(ctx, "plan", {}); });
    empty.frames(2);
    EXPECT_NE(empty.text_node("0 of 0"), nullptr);
    EXPECT_EQ(connector_bars(empty.ctx), (std::pair<int, int>{0, 0}));
}

} // namespace
} // namespace quorl
