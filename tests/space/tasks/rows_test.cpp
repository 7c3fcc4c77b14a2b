// Task rows: the facts line and agents under a title, the status of a plan's
// jobs, the calendar day that makes a task overdue, and a click on a row.
#include "space/tasks/rows.h"

#include <gtest/gtest.h>

#include "tests/ui/widget_screen.h"

namespace {

using tasks::Task;
using tasks::TaskStage;

// The last value of each member, 1 here, is what a task's agent field refers to: agent 1 resolves
// to Theo, and 9 resolves to nobody.
agents::Crew crew() {
    agents::Crew c;
    c.manager.name = "Manager";
    c.members = {{"backend", "Theo", "Backend", "", "", 1}};
    return c;
}

TEST(TaskRows, DayNumbersFollowTheCalendar) {
    EXPECT_EQ(tasks::day_number(1970, 1, 1), 0);
    // The day after a leap day in a century year that does have one. Thirty years of 365 days are
    // 10950, the leap days of 1972 to 1996 add 7, and January and February of 2000 add 31 + 29,
    // which makes 11017.
    EXPECT_EQ(tasks::day_number(2000, 3, 1), 11017);
    EXPECT_EQ(tasks::day_number(1969, 12, 31), -1);
    EXPECT_EQ(tasks::local_day(86399, 0), 0);
    EXPECT_EQ(tasks::local_day(86399, 1), 1);  // an hour east of UTC it is tomorrow already
    // A moment before the epoch has to round down to day -1. Plain integer division rounds towards
    // zero and would give 0.
    EXPECT_EQ(tasks::local_day(0, -1), -1);
}

TEST(TaskRows, MetaLineNamesAgentsOnceAndTheFacts) {
    const agents::Crew c = crew();
    const tasks::AgentLookup lookup = tasks::crew_lookup(c);
    // A fixed today keeps the expected lines independent of the clock.
    const std::int64_t today = tasks::day_number(2025, 3, 10);

    Task planned;
    planned.planned = true;
    planned.subtasks.resize(3);
    planned.subtasks[0].agent = 1;
    planned.subtasks[1].agent = 9;  // past the team
    planned.subtasks[2].done = true;
    planned.files = {"a.png"};
    // Three subtasks give two names: agent 1 is Theo, agent 9 is not in the crew and becomes "no
    // agent", and the third, which has no agent set, adds no further entry. Only the third is
    // done, hence 1/3. The bytes C2 B7 are the middle dot in UTF-8.
    EXPECT_EQ(tasks::task_meta_line(planned, lookup, today),
              (tasks::MetaLine{{"Theo", "no agent"}, "1 attachment \xC2\xB7 1/3 jobs"}));

    Task loose;
    loose.stage = TaskStage::Planning;
    loose.in_place = true;
    loose.subtasks.resize(2);
    // Without a plan the same count is worded as subtasks instead of jobs.
    EXPECT_EQ(tasks::task_meta_line(loose, lookup, today).facts,
              "The Manager reads it \xC2\xB7 No branch \xC2\xB7 0/2 subtasks");

    struct Due {
        tasks::TaskDate end;
        bool done;
        bool overdue;
    };
    // The end date itself still counts as in time, so only the day before today is overdue, and a
    // finished task is not overdue even then.
    const Due dues[] = {{{2025, 3, 9}, false, true}, {{2025, 3, 10}, false, false}, {{2025, 3, 9}, true, false}};
    for (const Due& due : dues) {
        Task task;
        task.agent = 1;
        task.end = due.end;
        task.done = due.done;
        const std::string facts = tasks::task_meta_line(task, lookup, today).facts;
        EXPECT_EQ(facts.find("Overdue") != std::string::npos, due.overdue) << facts;
    }
}

TEST(TaskRows, JobStatusOfAPlan) {
    Task task;
    task.planned = true;
    task.subtasks.resize(3);
    task.subtasks[0].done = true;
    EXPECT_EQ(tasks::job_status(task, 0, false).word, "Done");
    // The first job that is not done is the current one. With job 0 done that is job 1, and job 2
    // waits behind it.
    EXPECT_EQ(tasks::job_status(task, 1, false).word, "Next");
    EXPECT_EQ(tasks::job_status(task, 2, false).word, "Waits its turn");
    EXPECT_EQ(tasks::job_status(task, 2, true).look, 255);
    task.subtasks[1].report = "half of it";
    EXPECT_EQ(tasks::job_status(task, 1, false).word, "Stopped before it was done");
    // The report from the step above is still set, so this also checks that a working or queued
    // stage takes precedence over "Stopped before it was done".
    task.stage = TaskStage::Working;
    EXPECT_EQ(tasks::job_status(task, 1, false).word, "Working");
    task.stage = TaskStage::Queued;
    EXPECT_EQ(tasks::job_status(task, 1, false).word, "Waiting for its agent");
    task.planned = false;  // no job is current
    EXPECT_EQ(tasks::job_status(task, 1, false).word, "Waits its turn");
}

TEST(TaskRows, ClickingARowOpensItsSheet) {
    const agents::Crew c = crew();
    tasks::TaskStore store;
    store.prefix = "RW";
    tasks::add_task(store, tasks::TaskKind::Feature, "Write the docs", false, {}, std::nullopt, 1);
    tasks::TaskSheetState sheet;
    tasks::PageActions actions;
    // The lambda runs again for each frame and refers to the store, crew, sheet and actions above,
    // so they are declared before the screen and outlive it.
    quorl::testing::WidgetScreen screen([&](quorl::Ctx& ctx) {
        tasks::BacklogInputs in;
        in.store = &store;
        in.crew = &c;
        in.facts.store = &store;
        in.facts.crew = &c;
        in.facts.agent_installed = true;
        tasks::backlog_list(ctx, in, sheet, actions);
    });
    screen.frames(2);
    const quorl::Node* title = screen.text_node("Write the docs");
    ASSERT_TRUE(title);
    ASSERT_TRUE(screen.text_node("RW-01"));
    screen.click_centre(quorl::testing::rect(*title));
    EXPECT_TRUE(sheet.open);
    // The sheet remembers the task by its id, not by its place in the list. Opening it changes
    // only the sheet's state, so no page action is queued.
    EXPECT_EQ(sheet.task, store.tasks[0].id);
    EXPECT_TRUE(actions.empty());
}

}  // namespace
