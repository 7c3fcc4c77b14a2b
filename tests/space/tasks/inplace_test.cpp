#include "space/tasks/inplace.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

namespace {

using tasks::Task;
using tasks::TaskStage;

TEST(InPlace, FolderWithoutGitListsChangesSinceTheFirstSnapshot) {
    ProjectFolder project;
    project.write("a.txt", "one");
    project.write("gone.txt", "bye");
    project.write(".tessaloo/tasks.json", "{}");
    EXPECT_TRUE(tasks::in_place_changes(project.dir(), 3).empty());  // no snapshot yet
    ASSERT_TRUE(tasks::take_in_place_snapshot(project.dir(), 3));
    project.write("a.txt", "two");  // same size, other content
    project.write("web/new.txt", "new");
    std::filesystem::remove(project.file("gone.txt"));
    ASSERT_TRUE(tasks::take_in_place_snapshot(project.dir(), 3));  // the first one stays
    project.write(".tessaloo/tasks.json", "{\"changed\":1}");
    EXPECT_EQ(tasks::in_place_changes(project.dir(), 3), (std::vector<std::string>{"a.txt", "gone.txt", "web/new.txt"}));
    tasks::drop_in_place_snapshot(project.dir(), 3);
    EXPECT_TRUE(tasks::in_place_changes(project.dir(), 3).empty());
}

// What an install fills (packages, build output, caches) is no change of
// the task's; other hidden folders are.
TEST(InPlace, FolderWithoutGitLeavesOutThePackageAndBuildFolders) {
    ProjectFolder project;
    project.write("a.txt", "one");
    ASSERT_TRUE(tasks::take_in_place_snapshot(project.dir(), 4));
    for (const char* path : {"node_modules/left-pad/index.js", ".venv/lib/site.py", "target/debug/app", "build/out.o",
                             "__pycache__/a.pyc", "Node_Modules/x.js", "web/node_modules/y.js"})
        project.write(path, "installed");
    project.write(".husky/pre-commit", "npm test");
    project.write("web/app.js", "code");
    EXPECT_EQ(tasks::in_place_changes(project.dir(), 4), (std::vector<std::string>{".husky/pre-commit", "web/app.js"}));
}

TEST(JobScope, TouchListOrMemberScopeAndNothingOutsideTheProject) {
    Task task;
    task.subtasks.resize(2);
    task.subtasks[1].touch = {"api/", "../other", "/etc", "C:\\Windows", "web\\..\\..\\x", "docs"};
    EXPECT_EQ(tasks::job_scope(task, 1, "web"), (std::vector<std::string>{"api/", "docs"}));
    EXPECT_EQ(tasks::job_scope(task, 0, " web , , api "), (std::vector<std::string>{"web", "api"}));
    EXPECT_EQ(tasks::job_scope(task, std::nullopt, "  "), std::vector<std::string>{});
}

}  // namespace
