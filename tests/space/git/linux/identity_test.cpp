#include "space/git/identity.h"

#include <gtest/gtest.h>

#include "space/git/branches.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

// The sandbox's git settings without a [user] section: a machine where git
// was never told who commits.
void forget_identity(GitSandbox& box) { box.write("gitconfig", "[init]\n\tdefaultBranch = main\n"); }

TEST(GitIdentity, TheFormSaysWhatIsMissingOrRefused) {
    const struct {
        git::Identity identity;
        std::optional<std::string> problem;
    } cases[] = {
        {{"", ""}, "Give your name and e-mail address"},
        {{"  ", "\t"}, "Give your name and e-mail address"},
        {{"Ada", ""}, "Give your e-mail address"},
        {{"", "ada@example.com"}, "Give your name"},
        {{"Ada <x>", "ada@example.com"}, "A name can't hold < or > or a line break"},
        {{"Ada", "ada@example.com\n[core]"}, "An e-mail address can't hold < or > or a line break"},
        {{" Ada Lovelace ", "ada@example.com"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(git::identity_problem(c.identity), c.problem) << c.identity.name << " / " << c.identity.email;
}

TEST(GitIdentity, GitsOwnWordsForAMissingIdentityAreRecognised) {
    EXPECT_TRUE(git::identity_unknown(git::kIdentityMissing));
    EXPECT_TRUE(git::identity_unknown("Author identity unknown"));
    EXPECT_TRUE(git::identity_unknown("unable to auto-detect email address (got 'me@host.(none)')"));
    EXPECT_FALSE(git::identity_unknown("not a git repository (or any of the parent directories): .git"));
}

// Where each scope writes, read back as the program's git calls see it.
TEST(GitIdentity, SetForTheProjectOrForAllProjects) {
    const struct {
        git::IdentityScope scope;
        bool in_project, in_home;
    } cases[] = {
        {git::IdentityScope::Project, true, false},
        {git::IdentityScope::User, false, true},
    };
    for (const auto& c : cases) {
        GitSandbox box;
        box.make_project();
        forget_identity(box);
        box.sh("", "git init -q other");
        EXPECT_EQ(git::read_identity(box.project()), (git::Identity{}));
        // A value that looks like an option stays a value.
        ASSERT_TRUE(git::set_identity(box.project(), {" -Ada ", "ada@example.com"}, c.scope));
        EXPECT_EQ(git::read_identity(box.project()), (git::Identity{"-Ada", "ada@example.com"}));
        EXPECT_EQ(box.sh("project", "git config --local user.name") == "-Ada", c.in_project);
        EXPECT_EQ(box.read("gitconfig").find("name = -Ada") != std::string::npos, c.in_home);
        EXPECT_EQ(git::identity_complete(git::read_identity(box.path("other"))), c.in_home);
    }
}

TEST(GitIdentity, AHalfFilledIdentityIsNotSet) {
    GitSandbox box;
    box.make_project();
    forget_identity(box);
    auto set = git::set_identity(box.project(), {"Ada", " "}, git::IdentityScope::Project);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), "Give your e-mail address");
    EXPECT_EQ(git::read_identity(box.project()), (git::Identity{}));
}

TEST(GitIdentity, TaskWorkIsNotCommittedWithoutAnIdentityAndItsWorktreeStays) {
    GitSandbox box;
    box.make_project();
    forget_identity(box);
    const std::string tree = box.worktrees() + "/task-add-1";
    ASSERT_TRUE(git::add_task_worktree(box.project(), tree, "task/add-1", "main"));
    box.write("worktrees/task-add-1/new.txt", "new\n");
    auto changed = git::commit_task_work(box.project(), box.worktrees(), tree, "task/add-1", "main", "Add it");
    ASSERT_FALSE(changed);
    EXPECT_TRUE(git::identity_unknown(changed.error()));
    EXPECT_TRUE(box.exists("worktrees/task-add-1/new.txt"));
    EXPECT_EQ(box.sh("project", "git rev-list --count task/add-1"), "1");
}

}  // namespace
