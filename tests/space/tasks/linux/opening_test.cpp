// A project whose .tessaloo folder is a link: agents.json is never saved
// through it, so no task is renumbered, on any open.
#include "space/tasks/work.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/project_fixture.h"

namespace {

TEST(LinuxOpeningWork, NoTaskIsRenumberedWhenAgentsJsonCannotBeWritten) {
    ProjectFolder project;
    const std::string tasks = R"({"tasks": [{"title": "a", "agent": 1}, {"title": "b", "agent": 7}]})";
    project.write("real/tasks.json", tasks);
    std::filesystem::create_directory_symlink(project.file("real"), project.file(".tessaloo"));
    ASSERT_EQ(project.read(".tessaloo/tasks.json"), tasks);

    for (int open = 0; open < 2; ++open) {
        tasks::OpenedWork opened = tasks::open_crew_and_tasks(project.dir());
        ASSERT_FALSE(opened.notices.empty());
        EXPECT_EQ(opened.notices[0].title, "The agents were not saved");
        EXPECT_NE(opened.notices[0].text.find("is a link"), std::string::npos) << opened.notices[0].text;
        EXPECT_EQ(project.read(".tessaloo/tasks.json"), tasks) << "open " << open + 1;
        EXPECT_FALSE(project.exists("real/agents.json"));
    }
}

}  // namespace
