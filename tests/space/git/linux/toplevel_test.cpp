// A repository whose settings put its work tree elsewhere: nothing of it is
// read, and the Git panel's status says why.
#include "space/git/toplevel.h"

#include <gtest/gtest.h>

#include "space/git/status.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

const std::string kOutside = "Git's work tree for this project is outside its folder (";

TEST(CheckedWorkTree, refuses_a_work_tree_outside_the_project_and_keeps_the_others) {
    struct Case {
        std::string name;
        std::string setup;   // run in "project"
        std::string folder;  // the project, relative to the sandbox
        std::string top;     // relative to the sandbox; empty: refused
    };
    const std::vector<Case> cases = {
        {"the project's own", "git init -q", "project", "project"},
        {"a folder of a larger repository", "git init -q && mkdir -p apps/web", "project/apps/web", "project"},
        {"the whole file system", "git init -q && git config core.worktree /", "project", ""},
        {"the folder above", "git init -q && git config core.worktree ../..", "project", ""},
        {"the folder above a larger repository's", "git init -q && git config core.worktree ../.. && mkdir -p apps/web",
         "project/apps/web", ""},
        {"a folder inside the project", "git init -q && mkdir site && git config core.worktree ../site", "project",
         "project/site"},
    };
    for (const Case& c : cases) {
        GitSandbox box;
        box.sh("project", c.setup);
        auto checked = git::checked_work_tree(box.path(c.folder));
        if (c.top.empty()) {
            ASSERT_FALSE(checked.has_value()) << c.name << ": " << *checked;
            EXPECT_TRUE(checked.error().starts_with(kOutside)) << c.name << ": " << checked.error();
            EXPECT_TRUE(checked.error().ends_with("): nothing of it is read")) << c.name << ": " << checked.error();
        } else {
            ASSERT_TRUE(checked.has_value()) << c.name << ": " << checked.error();
            EXPECT_EQ(std::filesystem::canonical(*checked), std::filesystem::canonical(box.path(c.top))) << c.name;
        }
    }
}

TEST(CheckedWorkTree, the_status_of_a_work_tree_at_the_root_is_not_read) {
    GitSandbox box;
    box.make_project();
    box.sh("project", "git config core.worktree /");
    git::StatusRead read = git::read_git_status(box.project());
    ASSERT_TRUE(std::holds_alternative<git::StatusFailed>(read));
    EXPECT_EQ(std::get<git::StatusFailed>(read).message, kOutside + "/): nothing of it is read");
}

}  // namespace
