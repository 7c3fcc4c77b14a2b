// The crew and the backlog read together at a project's open.
#include "space/tasks/work.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

namespace {

// Tasks with agents 1, 2, 6 and 7 and none, the first with jobs of agents 6
// and 3, as a project from before agents.json has them.
constexpr std::string_view kTasks =
    R"({"prefix": "T", "tasks": [)"
    R"({"num": 1, "title": "a", "agent": 1, "subtasks": [{"title": "j", "done": false, "agent": 6},)"
    R"( {"title": "k", "done": true, "agent": 3}]},)"
    R"({"num": 2, "title": "b", "agent": 2, "subtasks": []},)"
    R"({"num": 3, "title": "c", "agent": 6},)"
    R"({"num": 4, "title": "d", "agent": 7},)"
    R"({"num": 5, "title": "e", "agent": null}]})";

// The tasks' agents, then their jobs', 0 for none.
std::vector<std::uint32_t> agents_of(const tasks::TaskStore& store) {
    std::vector<std::uint32_t> out;
    for (const tasks::Task& task : store.tasks) out.push_back(task.agent.value_or(0));
    for (const tasks::Task& task : store.tasks)
        for (const auto& job : task.subtasks) out.push_back(job.agent.value_or(0));
    return out;
}

TEST(OpeningWork, AProjectWithoutAgentsJsonIsRenumberedOnceAndNeverAgain) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json", std::string(kTasks));
    tasks::OpenedWork first = tasks::open_crew_and_tasks(project.dir());
    EXPECT_TRUE(first.notices.empty());
    EXPECT_TRUE(project.exists(".tessaloo/agents.json"));
    // Old positions 1 and 6 are not in the built-in crew: 2 becomes 1, 3
    // becomes 2 and 7 becomes 5.
    const std::vector<std::uint32_t> renumbered{0, 1, 0, 5, 0, 0, 2};
    EXPECT_EQ(agents_of(first.store), renumbered);
    const std::string written = project.read(".tessaloo/tasks.json");

    for (int open = 0; open < 2; ++open) {
        tasks::OpenedWork again = tasks::open_crew_and_tasks(project.dir());
        EXPECT_TRUE(again.notices.empty());
        EXPECT_EQ(agents_of(again.store), renumbered) << "open " << open + 2;
        EXPECT_EQ(project.read(".tessaloo/tasks.json"), written) << "open " << open + 2;
    }
}

TEST(OpeningWork, ADamagedTaskListIsKeptAsideAndReported) {
    ProjectFolder project;
    const std::string damaged = R"({"tasks": [{"title": "a", "agent": 1})";
    project.write(".tessaloo/tasks.json", damaged);
    tasks::OpenedWork opened = tasks::open_crew_and_tasks(project.dir());
    ASSERT_EQ(opened.notices.size(), 1u);
    EXPECT_EQ(opened.notices[0].title, "The tasks could not be read");
    EXPECT_EQ(opened.notices[0].kind, agents::NoticeKind::Warning);
    EXPECT_TRUE(opened.store.tasks.empty());
    EXPECT_EQ(project.read(".tessaloo/tasks.broken-1.json"), damaged);
}

// At the crew's first write the damaged list is kept aside and a fresh one
// started: the next open reads that one, with nothing left to renumber and
// nothing reported again.
TEST(OpeningWork, ATaskListDamagedAtTheCrewsFirstWriteIsReplacedByAFreshOne) {
    ProjectFolder project;
    const std::string damaged = R"({"tasks": [{"title": "a", "agent": 1})";
    project.write(".tessaloo/tasks.json", damaged);
    tasks::OpenedWork first = tasks::open_crew_and_tasks(project.dir());
    ASSERT_EQ(first.notices.size(), 1u);
    EXPECT_EQ(first.notices[0].title, "The tasks could not be read");
    EXPECT_TRUE(project.exists(".tessaloo/agents.json"));
    EXPECT_EQ(project.read(".tessaloo/tasks.broken-1.json"), damaged);
    ASSERT_TRUE(project.exists(".tessaloo/tasks.json")) << "no fresh list was started";
    const std::string fresh = project.read(".tessaloo/tasks.json");
    EXPECT_EQ(fresh, tasks::tasks_to_text(first.store));

    tasks::OpenedWork again = tasks::open_crew_and_tasks(project.dir());
    EXPECT_TRUE(again.notices.empty());
    EXPECT_TRUE(again.store.tasks.empty());
    EXPECT_EQ(project.read(".tessaloo/tasks.json"), fresh);
    EXPECT_FALSE(project.exists(".tessaloo/tasks.broken-2.json"));
}

}  // namespace
