#include "space/git/review.h"

#include <gtest/gtest.h>

#include "space/git/branches.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A project on main with a.txt, b.txt and c.txt, and a task branch in its
// worktree that changed a.txt, deleted b.txt and moved c.txt to d.txt in a
// commit of its own.
class ReviewChanges : public ::testing::Test {
protected:
    void SetUp() override {
        box.sh("project", "git init -q && echo one > a.txt && echo two > b.txt && echo three > c.txt && "
                          "git add . && git commit -qm start");
        ASSERT_TRUE(git::add_task_worktree(box.project(), worktree(), "task/tk-01", "main"));
        box.sh("worktrees/tk-01", "echo changed > a.txt && git add a.txt && git rm -q b.txt && git mv c.txt d.txt && "
                                  "git commit -qm 'the agent committed'");
    }
    std::string worktree() const { return box.path("worktrees/tk-01"); }
    Lines read(const std::string& folder) {
        auto lines = git::branch_review_changes(box.project(), folder, "task/tk-01", "main");
        EXPECT_TRUE(lines) << lines.error();
        return lines.value_or(Lines{});
    }

    GitSandbox box;
};

TEST_F(ReviewChanges, ListsWhatApprovalBringsInWithTheWorktreesUncommittedEdits) {
    // Sorted by path; a move is a deletion and an addition.
    EXPECT_EQ(read(worktree()), (Lines{"M\ta.txt", "D\tb.txt", "D\tc.txt", "A\td.txt"}));

    // Edits not committed yet: a new file, a changed one, a deleted one, and
    // the deleted b.txt written again; an ignored file is none of them.
    box.sh("worktrees/tk-01", "echo new > e.txt && mkdir -p docs && echo x > 'docs/with space.md' && "
                              "echo again > b.txt && rm d.txt && echo '*.log' > .gitignore && echo l > run.log");
    box.sh("project", "echo later > main-only.txt && git add . && git commit -qm 'main moved on'");
    EXPECT_EQ(read(worktree()), (Lines{"A\t.gitignore", "M\ta.txt", "M\tb.txt", "D\tc.txt", "A\tdocs/with space.md",
                                       "A\te.txt"}));
}

TEST_F(ReviewChanges, WithoutItsOwnWorktreeOnlyTheBranchsCommitsCount) {
    box.sh("worktrees/tk-01", "echo new > e.txt");
    const Lines committed = {"M\ta.txt", "D\tb.txt", "D\tc.txt", "A\td.txt"};
    EXPECT_EQ(read(""), committed);
    EXPECT_EQ(read(box.path("nowhere")), committed);
    // A checkout of another branch is not this task's worktree.
    ASSERT_TRUE(git::add_task_worktree(box.project(), box.path("worktrees/other"), "task/other", "main"));
    box.sh("worktrees/other", "echo other > o.txt");
    EXPECT_EQ(read(box.path("worktrees/other")), committed);
    // Commits on the base after the branch left it are not the task's.
    box.sh("project", "echo later > a.txt && git commit -qam 'main changed a.txt too'");
    EXPECT_EQ(read(""), committed);
}

TEST_F(ReviewChanges, RefusesNamesThatAreNotRefsAndSaysWhenTheBranchIsGone) {
    auto option = git::branch_review_changes(box.project(), worktree(), "--output=/tmp/x", "main");
    ASSERT_FALSE(option);
    EXPECT_NE(option.error().find("is not a usable branch or commit name"), std::string::npos);
    EXPECT_FALSE(git::branch_review_changes(box.project(), worktree(), "task/tk-01", "-main"));
    auto gone = git::branch_review_changes(box.project(), "", "task/gone", "main");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "The branch task/gone is not there any more.");
}

TEST_F(ReviewChanges, ReadingRunsNoFileSystemMonitorTheRepositoryNames) {
    box.write("bin/monitor", "#!/bin/sh\necho ran >> '" + box.path("marker") + "'\n");
    box.sh("", "chmod +x bin/monitor");
    box.sh("project", "git config core.fsmonitor '" + box.path("bin/monitor") + "'");
    box.sh("worktrees/tk-01", "echo new > e.txt && echo more >> a.txt");
    EXPECT_EQ(read(worktree()), (Lines{"M\ta.txt", "D\tb.txt", "D\tc.txt", "A\td.txt", "A\te.txt"}));
    EXPECT_FALSE(box.exists("marker"));
    // The same read without the guard runs it: the check above can fail.
    box.sh("worktrees/tk-01", "git diff --name-status HEAD >/dev/null");
    EXPECT_TRUE(box.exists("marker"));
}

}  // namespace
