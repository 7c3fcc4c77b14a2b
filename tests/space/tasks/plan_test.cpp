// A plan in the task details: its header moves it under the task in the
// Workstation, and each job card shows its order, touched files and agent.
#include "space/tasks/plan.h"

#include <gtest/gtest.h>

#include "tests/ui/widget_screen.h"

namespace {

using tasks::Task;
using tasks::TaskStage;

Task planned_task() {
    Task task;
    task.id = 3;
    task.num = 7;
    task.planned = true;
    task.subtasks.resize(3);
    task.subtasks[0].title = "Schema";
    task.subtasks[1].title = "API";
    task.subtasks[2].title = "Page";
    task.subtasks[2].after = {1, 2, 9};  // 9 points nowhere
    task.subtasks[2].touch = {"src/a/", "src/b.cpp", "web\\c.ts", "d.md", "e.md"};
    return task;
}

TEST(Plan, AfterTextAndTouchChips) {
    const Task task = planned_task();
    EXPECT_EQ(tasks::after_text("TK", task, task.subtasks[2]), "after TK-07.1, TK-07.2");
    EXPECT_EQ(tasks::after_text("TK", task, task.subtasks[0]), "");
    const tasks::TouchChips chips = tasks::touch_chips(task.subtasks[2]);
    EXPECT_EQ(chips.names, (std::vector<std::string>{"a", "b.cpp", "c.ts"}));
    EXPECT_EQ(chips.more, 2u);
}

TEST(Plan, ShowUnderTheTaskPicksTheWorkstationTab) {
    const std::pair<TaskStage, std::uint8_t> cases[] = {
        {TaskStage::Review, 1}, {TaskStage::Done, 2}, {TaskStage::Backlog, 0}, {TaskStage::Working, 0}};
    for (auto [stage, tab] : cases) {
        Task task = planned_task();
        task.stage = stage;
        tasks::StationFold fold;
        bool moved = false;
        quorl::testing::WidgetScreen screen([&](quorl::Ctx& ctx) { moved |= tasks::plan_header(ctx, task, fold); });
        screen.frames(2);
        ASSERT_TRUE(screen.text_node("0/3 jobs done"));
        screen.click_centre(quorl::testing::rect(*screen.text_node("Show under the task")));
        EXPECT_TRUE(moved);
        EXPECT_EQ(fold.tab, tab);
        EXPECT_TRUE(fold.unfolded.contains(3u));
    }
}

TEST(Plan, AClickOnAJobCardOpensIt) {
    const Task task = planned_task();
    agents::Crew crew;
    crew.members = {{"backend", "Theo", "", "", "", 0x4F8EF7}};
    bool opened = false;
    quorl::testing::WidgetScreen screen([&](quorl::Ctx& ctx) {
        tasks::JobCardInputs in;
        in.position = 2;
        in.last = true;
        in.task = &task;
        in.prefix = "TK";
        in.crew = &crew;
        opened |= tasks::job_card(ctx, in).open;
    });
    screen.frames(2);
    ASSERT_TRUE(screen.text_node("No agent"));
    ASSERT_TRUE(screen.text_node("+2 more"));
    screen.click_centre(quorl::testing::rect(*screen.text_node("Page")));
    EXPECT_TRUE(opened);
}

TEST(Plan, AJobCardShowsWhatItsAgentReported) {
    Task task = planned_task();
    task.stage = TaskStage::Review;
    task.subtasks[0].done = true;
    task.subtasks[0].report = "  Done: farewell.txt\n";
    task.subtasks[1].report = std::string(tasks::kCardReportBytes - 1, 'a') + "\xC3\xA9 and more";
    agents::Crew crew;
    quorl::testing::WidgetScreen screen([&](quorl::Ctx& ctx) {
        for (std::size_t i = 0; i < 2; ++i) {
            quorl::push_id(ctx, std::uint32_t(i));
            tasks::JobCardInputs in = tasks::job_card_inputs(task, i, std::nullopt, "TK", &crew);
            tasks::job_card(ctx, in);
            quorl::pop_id(ctx);
        }
    });
    screen.frames(2);
    EXPECT_TRUE(screen.text_node("Done: farewell.txt"));
    // A long report is cut before a character it would split.
    EXPECT_EQ(tasks::card_report(task.subtasks[1]), std::string(tasks::kCardReportBytes - 1, 'a') + "\xE2\x80\xA6");
    EXPECT_EQ(tasks::card_report(task.subtasks[2]), "");
}

}  // namespace
