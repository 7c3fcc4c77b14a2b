#include "space/git/merge.h"

#include <gtest/gtest.h>

#include "space/git/branches.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A task branch holding one commit that adds `file`.
void make_task_branch(GitSandbox& box, const std::string& branch, const std::string& file) {
    box.sh("project", "git branch " + branch + " main && git worktree add -q ../wt " + branch +
                          " && cd ../wt && echo task > " + file + " && git add " + file +
                          " && git commit -qm task && cd ../project && git worktree remove --force ../wt");
}

TEST(TaskMerge, MergesWithAMergeCommitAndDropsTheBranch) {
    GitSandbox box;
    box.make_project();
    make_task_branch(box, "task/x-1", "x.txt");
    box.sh("project", "echo later > later.txt && git add later.txt && git commit -qm later");
    auto merged = git::merge_task_branch(box.project(), "task/x-1", "main");
    ASSERT_TRUE(merged) << merged.error();
    EXPECT_EQ(*merged, box.sh("project", "git rev-parse HEAD"));
    EXPECT_EQ(box.sh("project", "git rev-list --parents -n 1 HEAD | wc -w"), "3");
    EXPECT_EQ(box.read("project/x.txt"), "task\n");
    EXPECT_EQ(box.sh("project", "git branch --list task/x-1"), "");
}

TEST(TaskMerge, RefusesAnotherBranchAndAbortsAConflict) {
    GitSandbox box;
    box.make_project();
    box.sh("project", "git branch task/c-2 && git checkout -q -b other");
    EXPECT_EQ(git::merge_task_branch(box.project(), "task/c-2", "main").error(),
              "Your project is on other, and this task started from main. Switch to main first.");
    box.sh("project", "git checkout -q --detach");
    EXPECT_EQ(git::merge_task_branch(box.project(), "task/c-2", "main").error(),
              "Your project has no branch checked out. Switch it to main first.");
    box.sh("project", "git checkout -q main");

    box.sh("project", "git checkout -q task/c-2 && echo theirs > a.txt && echo t > b.txt && git add . && "
                      "git commit -qm task && git checkout -q main && echo ours > a.txt && echo o > b.txt && "
                      "git add . && git commit -qm ours");
    const std::string before = box.sh("project", "git rev-parse HEAD");
    auto merged = git::merge_task_branch(box.project(), "task/c-2", "main");
    ASSERT_FALSE(merged);
    EXPECT_EQ(merged.error(), "It clashes with changes already in your project (a.txt, b.txt). Nothing was changed.");
    EXPECT_FALSE(box.exists("project/.git/MERGE_HEAD"));
    EXPECT_EQ(box.sh("project", "git rev-parse HEAD"), before);
    EXPECT_EQ(box.read("project/a.txt"), "ours\n");
}

TEST(TaskRewind, MergedTaskIsRevertedWithTheProjectsSideAndItsBranchHoldsTheWorkAgain) {
    GitSandbox box;
    box.make_project();
    make_task_branch(box, "task/r-3", "r.txt");
    auto merged = git::merge_task_branch(box.project(), "task/r-3", "main");
    ASSERT_TRUE(merged);
    git::RewindInput input{box.project(), "task/r-3", "main", *merged, std::nullopt, {"A\tr.txt"}};
    auto rewound = git::rewind_task_work(input);
    ASSERT_TRUE(rewound) << rewound.error();
    EXPECT_TRUE(rewound->reverted);
    EXPECT_FALSE(box.exists("project/r.txt"));
    EXPECT_EQ(box.sh("project", "git log -1 --format=%s"), "Revert \"Merge branch 'task/r-3'\"");
    EXPECT_EQ(box.sh("project", "git diff --name-status main...task/r-3"), "A\tr.txt");
    // The branch merges again cleanly.
    ASSERT_TRUE(git::merge_task_branch(box.project(), "task/r-3", "main"));
    EXPECT_EQ(box.read("project/r.txt"), "task\n");
}

TEST(TaskRewind, UnsavedEditsToTheTasksFilesStopIt) {
    GitSandbox box;
    box.make_project();
    make_task_branch(box, "task/u-4", "u.txt");
    auto merged = git::merge_task_branch(box.project(), "task/u-4", "main");
    box.write("project/u.txt", "mine\n");
    git::RewindInput input{box.project(), "task/u-4", "main", *merged, std::nullopt, {"A\tu.txt"}};
    EXPECT_EQ(git::rewind_task_work(input).error(),
              "Your project has unsaved changes to files this task changed. Commit or undo them first.");
    EXPECT_EQ(box.read("project/u.txt"), "mine\n");
}

TEST(PullRequest, PushesTheBranchReadsTheAddressAndRewindClosesIt) {
    GitSandbox box;
    box.make_project();
    box.make_origin();
    box.install_fake_gh();
    make_task_branch(box, "task/p-5", "p.txt");
    box.write("bin/gh-pr-create.out", "Creating pull request\nhttps://github.com/u/p/pull/9\n");
    auto address = git::open_pull_request(box.project(), "task/p-5", "main", "Add p", "Body text");
    ASSERT_TRUE(address) << address.error();
    EXPECT_EQ(*address, "https://github.com/u/p/pull/9");
    EXPECT_EQ(box.sh("origin.git", "git rev-parse task/p-5"), box.sh("project", "git rev-parse task/p-5"));
    EXPECT_EQ(box.read("gh-calls"), "pr create --head=task/p-5 --base=main --title=Add p --body=Body text\n");

    // The close deletes the local branch too; the rewind makes it again at its tip.
    const std::string tip = box.sh("project", "git rev-parse task/p-5");
    box.write("bin/gh-pr-view.out", "OPEN\n");
    box.write("bin/gh-pr-close.sh", "git -C '" + box.project() + "' branch -q -D task/p-5\n");
    git::RewindInput input{box.project(), "task/p-5", "main", "", std::string("task/p-5"), {"A\tp.txt"}};
    auto rewound = git::rewind_task_work(input);
    ASSERT_TRUE(rewound) << rewound.error();
    EXPECT_TRUE(rewound->pr_closed);
    EXPECT_FALSE(rewound->reverted);
    EXPECT_EQ(box.sh("project", "git rev-parse task/p-5"), tip);
}

TEST(TaskMerge, NamesThatWouldReadAsOptionsNeverReachGit) {
    GitSandbox box;
    box.make_project();
    EXPECT_EQ(git::merge_task_branch(box.project(), "--upload-pack=touch x", "main").error(),
              "\"--upload-pack=touch x\" is not a usable branch or commit name");
    EXPECT_FALSE(git::add_task_worktree(box.project(), box.worktrees() + "/w", "task/w", "-b"));
    git::RewindInput input{box.project(), "task/ok", "main", "-x", std::nullopt, {}};
    EXPECT_FALSE(git::rewind_task_work(input));
    EXPECT_FALSE(git::open_pull_request(box.project(), "a..b", "main", "t", "b"));
    EXPECT_TRUE(git::usable_ref("task/fix-login-7"));
    EXPECT_TRUE(git::usable_ref("0123abcd"));
}

TEST(PullRequest, AnAddressInTheErrorOutputCountsAndOtherwiseTheFirstLine) {
    GitSandbox box;
    box.make_project();
    box.make_origin();
    box.install_fake_gh();
    make_task_branch(box, "task/q-6", "q.txt");
    box.write("bin/gh-pr-create.err", "a pull request for branch already exists:\n https://github.com/u/p/pull/3\n");
    box.write("bin/gh-pr-create.code", "1");
    EXPECT_EQ(*git::open_pull_request(box.project(), "task/q-6", "main", "t", "b"), "https://github.com/u/p/pull/3");
    box.write("bin/gh-pr-create.err", "\n  no permission  \n");
    EXPECT_EQ(git::open_pull_request(box.project(), "task/q-6", "main", "t", "b").error(), "no permission");
}

TEST(PullRequest, MergedOnGitHubIsPulledAndReverted) {
    GitSandbox box;
    box.make_project();
    box.make_origin();
    box.install_fake_gh();
    make_task_branch(box, "task/m-7", "m.txt");
    // GitHub's merge, made here in a clone of origin.
    box.sh("", "git clone -q origin.git gh && cd gh && git fetch -q '" + box.project() +
                   "' task/m-7 && git merge -q --no-ff --no-edit FETCH_HEAD && git push -q origin main");
    const std::string merge = box.sh("gh", "git rev-parse HEAD");
    git::RewindInput input{box.project(), "task/m-7", "main", "", std::string("task/m-7"), {"A\tm.txt"}};
    // The state query and the merge-commit query are both "pr view".
    box.write("bin/gh-pr-view.sh", "case \"$*\" in *mergeCommit*) echo " + merge + ";; *) echo MERGED;; esac\n");
    auto rewound = git::rewind_task_work(input);
    ASSERT_TRUE(rewound) << rewound.error();
    EXPECT_TRUE(rewound->reverted);
    EXPECT_FALSE(box.exists("project/m.txt"));
    EXPECT_EQ(box.sh("project", "git rev-parse HEAD^"), merge);
}

}  // namespace
