// A project whose .tessaloo folder is a link: agents.json is never saved
// through it, so no task is renumbered, on any open.
#include "space/agents/taskagents.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "space/agents/crew.h"
#include "tests/core/project_fixture.h"

namespace {

TEST(LinuxTaskAgents, NoTaskIsRenumberedWhenAgentsJsonCannotBeWritten) {
    ProjectFolder project;
    const std::string tasks = R"({"tasks": [{"title": "a", "agent": 1}, {"title": "b", "agent": 7}]})";
    project.write("real/tasks.json", tasks);
    std::filesystem::create_directory_symlink(project.file("real"), project.file(".tessaloo"));
    ASSERT_EQ(project.read(".tessaloo/tasks.json"), tasks);

    for (int open = 0; open < 2; ++open) {
        agents::OpenedCrew opened = agents::open_crew(project.dir(), agents::task_file_renumbering(project.dir()));
        ASSERT_EQ(opened.notices.size(), 1u);
        EXPECT_EQ(opened.notices[0].title, "The agents were not saved");
        EXPECT_NE(opened.notices[0].text.find("is a link"), std::string::npos) << opened.notices[0].text;
        EXPECT_EQ(project.read(".tessaloo/tasks.json"), tasks) << "open " << open + 1;
        EXPECT_FALSE(project.exists("real/agents.json"));
    }
}

}  // namespace
