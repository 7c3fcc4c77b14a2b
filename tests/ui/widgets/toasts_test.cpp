// The toast queue: pushing, limits, default durations, ids, and removal of
// toasts that have finished leaving; the chart's working values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/widgets/chartvalues.h"
#include "ui/quorl.h"
#include "ui/widgets/toasts.h"

namespace quorl {
namespace {

TEST(ToastQueue, seventeenth_push_drops_the_oldest) {
    ToastQueue q;
    for (int i = 0; i < 17; ++i) EXPECT_EQ(push_toast(q, "t" + std::to_string(i), {}), std::uint32_t(i));
    ASSERT_EQ(q.toasts.size(), kMaxToasts);
    EXPECT_EQ(q.toasts.front().title, "t1");
    EXPECT_EQ(q.toasts.back().id, 16u);
    EXPECT_EQ(find_toast(q, 0), nullptr);
    ASSERT_NE(find_toast(q, 5), nullptr);
    EXPECT_EQ(find_toast(q, 5)->title, "t5");
    // Ids keep counting across removals.
    expire_toasts(q, 360);
    q.toasts.clear();
    EXPECT_EQ(push_toast(q, "again", {}), 17u);
}

TEST(ToastQueue, texts_are_cut_on_character_boundaries) {
    ToastQueue q;
    ToastOptions o;
    o.body = std::string(300, 'b');
    o.action_label = std::string(46, 'a') + "\xC3\xA9";
    push_toast(q, std::string(130, 'x'), o);
    const Toast& t = q.toasts.back();
    EXPECT_EQ(t.title, std::string(127, 'x'));
    EXPECT_EQ(t.body.size(), 255u);
    EXPECT_EQ(t.action_label, std::string(46, 'a'));
    push_toast(q, std::string(126, 'x') + "\xC3\xA9", {});
    EXPECT_EQ(q.toasts.back().title, std::string(126, 'x'));
    EXPECT_EQ(q.toasts.back().height, 64);
    EXPECT_FALSE(q.toasts.back().dismissed);
}

TEST(ToastQueue, default_durations) {
    struct Case {
        float duration;
        bool action;
        float expected;
    };
    const Case cases[] = {{0, true, 6}, {0, false, 4}, {2.5f, false, 2.5f}, {-1, false, -1}};
    for (const Case& c : cases) {
        ToastQueue q;
        ToastOptions o;
        o.duration = c.duration;
        o.has_action = c.action;
        o.kind = kToastWarning;
        push_toast(q, "t", o);
        EXPECT_EQ(q.toasts.back().duration, c.expected) << c.duration << " " << c.action;
        EXPECT_EQ(q.toasts.back().has_action, c.action);
        EXPECT_EQ(q.toasts.back().kind, kToastWarning);
    }
}

TEST(ToastQueue, finished_toasts_are_removed_in_order) {
    struct Case {
        bool dismissed;
        float enter, offset;
        bool stays;
    };
    const Case cases[] = {
        {true, 0.02f, 0, true},   {true, 0.01f, 0, false}, {true, 0.5f, 399, true},
        {true, 0.5f, 400, false}, {false, 0, 0, true},     {false, 0, 1000, true},
        {true, 0.0f, 0.5f, false}, // 0.5 is not a swipe: judged by its fade
    };
    ToastQueue q;
    for (const Case& c : cases) {
        push_toast(q, "t", {});
        q.toasts.back().dismissed = c.dismissed;
        q.toasts.back().enter = c.enter;
        q.toasts.back().offset = c.offset;
    }
    expire_toasts(q, 360);
    std::vector<std::uint32_t> kept, expected;
    for (const Toast& t : q.toasts) kept.push_back(t.id);
    for (std::uint32_t i = 0; i < std::size(cases); ++i)
        if (cases[i].stays) expected.push_back(i);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(toast_width(1280), 360);
    EXPECT_EQ(toast_width(300), 268);
}

TEST(ToastQueue, the_frame_context_push_asks_for_a_repaint) {
    Ctx ctx(CtxConfig{.skip_fonts = true});
    ctx.repaint_requested = false;
    std::uint32_t first = push_toast(ctx, "Saved");
    std::uint32_t second = push_toast(ctx, "Again");
    EXPECT_TRUE(ctx.repaint_requested);
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(toast_queue(ctx).toasts.size(), 2u);
    EXPECT_EQ(toast_queue(ctx).toasts[0].title, "Saved");
}

TEST(ChartValues, values_below_zero_lay_out_as_zero) {
    const ChartPoint points[] = {
        {"a", -5, -2}, {std::nullopt, 3, 7}, {"c", std::nanf(""), 1},
    };
    std::vector<ChartEntry> e = chart_values(points);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].label, "a");
    EXPECT_EQ(e[0].value, 0);
    EXPECT_EQ(e[0].second_value, -2);
    EXPECT_FALSE(e[1].label.has_value());
    EXPECT_EQ(e[1].value, 3);
    EXPECT_EQ(e[2].value, 0);
}

} // namespace
} // namespace quorl
