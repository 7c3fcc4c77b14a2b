#include "space/agents/taskagents.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "space/agents/crew.h"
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

constexpr std::string_view kRenumbered =
    R"({"prefix":"T","tasks":[)"
    R"({"num":1,"title":"a","agent":null,"subtasks":[{"title":"j","done":false},{"title":"k","done":true,"agent":2}]},)"
    R"({"num":2,"title":"b","agent":1,"subtasks":[]},)"
    R"({"num":3,"title":"c","agent":null},)"
    R"({"num":4,"title":"d","agent":5},)"
    R"({"num":5,"title":"e","agent":null}]})";

std::string compact(const std::string& text) {
    auto document = core::json_parse(text);
    return document ? core::json_to_compact_text(*document) : "<not JSON>";
}

TEST(TaskAgents, AProjectWithoutAgentsJsonIsRenumberedOnceAndNeverAgain) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json", std::string(kTasks));
    agents::OpenedCrew first = agents::open_crew(project.dir(), agents::task_file_renumbering(project.dir()));
    EXPECT_TRUE(first.notices.empty());
    EXPECT_TRUE(project.exists(".tessaloo/agents.json"));
    EXPECT_EQ(compact(project.read(".tessaloo/tasks.json")), kRenumbered);
    EXPECT_TRUE(project.read(".tessaloo/tasks.json").ends_with("}\n"));

    for (int open = 0; open < 2; ++open) {
        agents::OpenedCrew again = agents::open_crew(project.dir(), agents::task_file_renumbering(project.dir()));
        EXPECT_TRUE(again.notices.empty());
        EXPECT_EQ(compact(project.read(".tessaloo/tasks.json")), kRenumbered) << "open " << open + 2;
    }
}

TEST(TaskAgents, AnUnreadableTaskListIsLeftAsItIsAndReported) {
    ProjectFolder project;
    const std::string damaged = R"({"tasks": [{"title": "a", "agent": 1})";
    project.write(".tessaloo/tasks.json", damaged);
    agents::OpenedCrew opened = agents::open_crew(project.dir(), agents::task_file_renumbering(project.dir()));
    ASSERT_EQ(opened.notices.size(), 1u);
    EXPECT_EQ(opened.notices[0].title, "The tasks were not saved");
    EXPECT_EQ(opened.notices[0].text, agents::tasks_file_path(project.dir()) +
                                          " is not a task list; its tasks keep their agents.");
    EXPECT_EQ(project.read(".tessaloo/tasks.json"), damaged);
}

TEST(TaskAgents, NoTaskListAndUnmovedAgentsWriteNothing) {
    ProjectFolder project;
    EXPECT_TRUE(agents::renumber_task_agents(project.dir(), std::vector<std::size_t>{6, 1}));
    EXPECT_FALSE(project.exists(".tessaloo/tasks.json"));

    const std::string tasks = R"({"tasks": [{"title": "a", "agent": 3}, {"title": "b", "agent": 0}]})";
    project.write(".tessaloo/tasks.json", tasks);
    EXPECT_TRUE(agents::renumber_task_agents(project.dir(), std::vector<std::size_t>{6}));
    EXPECT_EQ(project.read(".tessaloo/tasks.json"), tasks) << "untouched, byte for byte";
}

}  // namespace
