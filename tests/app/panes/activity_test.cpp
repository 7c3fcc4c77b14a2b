#include "app/panes/activity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using app::Clock;

const Clock::time_point t0 = Clock::time_point{} + 1000s;

app::PaneActivity fresh_agent(Clock::duration output_ago, Clock::time_point now = t0) {
    app::PaneActivity pane;
    pane.activity = 0;  // an agent was started; no session reported yet
    pane.last_output = now - output_ago;
    return pane;
}

TEST(Activity, an_agent_without_a_session_works_while_its_output_is_recent) {
    EXPECT_TRUE(app::shows_working_agent(fresh_agent(1900ms), t0));
    EXPECT_FALSE(app::shows_working_agent(fresh_agent(2100ms), t0));
    app::PaneActivity settled = fresh_agent(100ms);
    settled.activity = app::activity_settled;
    EXPECT_FALSE(app::shows_working_agent(settled, t0));
}

TEST(Activity, an_agent_with_a_session_works_while_marked_working_and_not_waiting) {
    struct Case {
        bool working, attention, want;
    };
    for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        app::PaneActivity pane = fresh_agent(1h);  // old output does not matter with a session
        pane.has_session = true;
        pane.working = c.working;
        pane.attention = c.attention;
        EXPECT_EQ(app::shows_working_agent(pane, t0), c.want) << c.working << c.attention;
    }
}

TEST(Activity, the_next_deadline_is_when_the_earliest_indicator_goes_off) {
    const Clock::time_point never = t0 + 1h;
    // Output 1 s before t0: its indicator goes off 1.02 s after t0.
    std::vector<app::PaneActivity> panes = {fresh_agent(1s), fresh_agent(500ms)};
    EXPECT_EQ(app::next_activity_deadline(panes, t0, never), t0 + 1020ms);
    EXPECT_EQ(app::next_activity_deadline(panes, t0, t0 + 5ms), t0 + 5ms);  // an earlier best stays

    // 2.02 s after the output, reported until it lies 500 ms in the past.
    const std::vector<app::PaneActivity> one = {fresh_agent(0s)};
    EXPECT_EQ(app::next_activity_deadline(one, t0 + 2400ms, never), t0 + 2020ms);
    EXPECT_EQ(app::next_activity_deadline(one, t0 + 2600ms, never), never);

    // Settled panes and panes with a session have no such deadline.
    panes[0].activity = app::activity_settled;
    panes[1].has_session = true;
    EXPECT_EQ(app::next_activity_deadline(panes, t0, never), never);
}

}  // namespace
