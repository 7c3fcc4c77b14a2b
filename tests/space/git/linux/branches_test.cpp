/*
 * Drives the git layer against repositories built on disk and checks the outcome by asking git
 * itself through the sandbox's shell. Tests that touch the disk build their own GitSandbox, so
 * they share no state. The task tests follow one route: ensure_repository gives the base,
 * add_task_worktree checks a task branch out in a folder of its own, and commit_task_work or
 * remove_task_worktree ends it. The rest cover path containment, snapshots of the project folder,
 * the text of a failed git run, and the exclude entry that keeps .tessaloo out of git.
 */
#include "space/git/branches.h"

#include <gtest/gtest.h>

#include "space/git/merge.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(TaskBranches, FirstCommitLeavesOutTheProgramsFolderAndEnvironmentFiles) {
    GitSandbox box;
    box.write("project/app.js", "x\n");
    box.write("project/.env", "SECRET=1\n");
    box.write("project/web/.env.local", "SECRET=2\n");
    box.write("project/.tessaloo/tasks.json", "{}\n");
    auto base = git::ensure_repository(box.project());
    ASSERT_TRUE(base) << base.error();
    EXPECT_EQ(*base, "main");
    // Four files were written and one is tracked: environment files are left out at any depth
    // tried here, the top folder and web/.
    EXPECT_EQ(box.sh("project", "git ls-files"), "app.js");
    EXPECT_EQ(box.sh("project", "git log --format=%s"), "First commit");
    // info/exclude belongs to this clone and is never committed, so the rule does not show up in
    // the user's own files.
    EXPECT_EQ(box.read("project/.git/info/exclude").find(".tessaloo/\n") != std::string::npos, true);
    // A second call changes nothing and adds the line no second time.
    ASSERT_TRUE(git::ensure_repository(box.project()));
    EXPECT_EQ(box.sh("project", "git rev-list --count HEAD"), "1");
    EXPECT_EQ(box.sh("project", "grep -c '^.tessaloo/$' .git/info/exclude"), "1");
}

TEST(TaskBranches, RepositoryWithoutCommitsAlsoKeepsTheProgramsFolderOut) {
    GitSandbox box;
    // Here .git exists but HEAD names a branch with no commit, so finding .git is not enough to
    // treat the repository as ready.
    box.sh("project", "git init -q");
    box.write("project/.tessaloo/agents.json", "{}\n");
    box.write("project/readme.md", "hi\n");
    ASSERT_TRUE(git::ensure_repository(box.project()));
    EXPECT_EQ(box.sh("project", "git ls-files"), "readme.md");
}

TEST(TaskBranches, DetachedHeadGivesTheCommitId) {
    GitSandbox box;
    box.make_project();
    // With no branch checked out there is no name to return, so the base is the full commit hash.
    box.sh("project", "git checkout -q --detach");
    EXPECT_EQ(*git::ensure_repository(box.project()), box.sh("project", "git rev-parse HEAD"));
}

TEST(TaskBranches, WorktreeWorkIsCommittedListedAndItsFolderGoes) {
    GitSandbox box;
    box.make_project();
    const std::string tree = box.worktrees() + "/task-add-1";
    ASSERT_TRUE(git::add_task_worktree(box.project(), tree, "task/add-1", "main"));
    box.write("worktrees/task-add-1/new.txt", "new\n");
    box.write("worktrees/task-add-1/a.txt", "two\n");
    auto changed = git::commit_task_work(box.project(), box.worktrees(), tree, "task/add-1", "main", "Add it");
    ASSERT_TRUE(changed) << changed.error();
    // Entries are a status letter, a tab and the path. a.txt was already on main, so it is M;
    // new.txt was not, so it is A.
    EXPECT_EQ(*changed, (Lines{"M\ta.txt", "A\tnew.txt"}));
    // The folder can go because the commit on the branch now holds the work.
    EXPECT_FALSE(box.exists("worktrees/task-add-1"));
    EXPECT_EQ(box.sh("project", "git log -1 --format=%s task/add-1"), "Add it");
    // The project itself has not changed.
    EXPECT_EQ(box.read("project/a.txt"), "one\n");

    // Starting again checks the same branch out.
    ASSERT_TRUE(git::add_task_worktree(box.project(), tree, "task/add-1", "main"));
    // new.txt exists only on task/add-1, so reading it back shows the branch was reused and not
    // started afresh from main.
    EXPECT_EQ(box.read("worktrees/task-add-1/new.txt"), "new\n");
}

TEST(TaskBranches, TaskThatChangedNothingLeavesNoBranch) {
    GitSandbox box;
    box.make_project();
    const std::string tree = box.worktrees() + "/t";
    ASSERT_TRUE(git::add_task_worktree(box.project(), tree, "task/t-2", "main"));
    auto changed = git::commit_task_work(box.project(), box.worktrees(), tree, "task/t-2", "main", "nothing");
    ASSERT_TRUE(changed);
    // No changes is a success with an empty list, not an error, and the branch goes as well since
    // it holds nothing of its own.
    EXPECT_TRUE(changed->empty());
    EXPECT_EQ(box.sh("project", "git branch --list task/t-2"), "");
    EXPECT_FALSE(box.exists("worktrees/t"));
}

TEST(TaskBranches, RemovalKeepsUnmergedWorkAndFoldersOutsideTheWorktreesFolder) {
    GitSandbox box;
    box.make_project();
    const std::string tree = box.worktrees() + "/w";
    ASSERT_TRUE(git::add_task_worktree(box.project(), tree, "task/w-3", "main"));
    // This commit puts task/w-3 one ahead of main, so deleting the branch would lose work.
    box.sh("worktrees/w", "echo work > w.txt && git add w.txt && git commit -qm work");
    auto removed = git::remove_task_worktree(box.project(), box.worktrees(), tree, "task/w-3", git::BranchRemoval::Safe);
    // The folder goes but the branch stays, and branch_kept tells the caller so.
    EXPECT_TRUE(removed.branch_kept);
    EXPECT_FALSE(box.exists("worktrees/w"));
    EXPECT_EQ(box.sh("project", "git rev-parse --abbrev-ref task/w-3"), "task/w-3");

    box.write("elsewhere/keep.txt", "mine\n");
    auto refused = git::remove_task_worktree(box.project(), box.worktrees(), box.path("elsewhere"), std::nullopt,
                                             git::BranchRemoval::Keep);
    EXPECT_EQ(refused.problems.size(), 1u);
    EXPECT_TRUE(box.exists("elsewhere/keep.txt"));
    // As text this path starts with the worktrees folder, yet it resolves to elsewhere. A plain
    // prefix check would accept it and delete the user's file.
    auto climbing = git::remove_task_worktree(box.project(), box.worktrees(), box.worktrees() + "/../elsewhere",
                                              std::nullopt, git::BranchRemoval::Keep);
    EXPECT_EQ(climbing.problems.size(), 1u);
    EXPECT_TRUE(box.exists("elsewhere/keep.txt"));
}

TEST(TaskBranches, PathInsideNeedsASeparatorBoundary) {
    // Inside means strictly below: the folder itself does not count, with or without a trailing
    // separator on the root.
    EXPECT_TRUE(git::path_inside("/home/u/app/x", "/home/u/app"));
    EXPECT_TRUE(git::path_inside("/home/u/app/x", "/home/u/app/"));
    // "/home/u/app" is a text prefix here, but the next character is '2' and not a separator.
    EXPECT_FALSE(git::path_inside("/home/u/app2/x", "/home/u/app"));
    EXPECT_FALSE(git::path_inside("/home/u/app", "/home/u/app"));
    EXPECT_FALSE(git::path_inside("/home/u/apple/x", "/home/u/app"));  // a sibling sharing the name's start
    // The worktrees folder, written with a trailing separator, is not inside itself.
    EXPECT_FALSE(git::path_inside("/s/worktrees/", "/s/worktrees/"));
    EXPECT_FALSE(git::path_inside("/s/worktrees", "/s/worktrees/"));
    EXPECT_FALSE(git::path_inside("/s/worktrees/.", "/s/worktrees/"));
    EXPECT_TRUE(git::path_inside("/s/worktrees/app-1/task-x-1", "/s/worktrees/"));
    // The ".." resolves to /home/u/b, which lies outside the root.
    EXPECT_FALSE(git::path_inside("/home/u/app/../b", "/home/u/app"));
    EXPECT_FALSE(git::path_inside("/home/u/App/x", "/home/u/app"));  // Linux compares case
}

TEST(InPlaceSnapshot, ListsChangesSinceTheFirstSnapshotAndLeavesTheIndexAlone) {
    GitSandbox box;
    box.make_project();
    box.write("project/staged.txt", "s\n");
    // Staged before the snapshot, so it belongs to the starting state and also shows later whether
    // the user's index was touched.
    box.sh("project", "git add staged.txt");
    auto saved = git::save_in_place_snapshot(box.project(), 4);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_TRUE(*saved);
    box.write("project/a.txt", "changed\n");
    // If this call replaced the snapshot, the edit to a.txt would become part of the starting
    // state and drop out of the list below.
    EXPECT_FALSE(*git::save_in_place_snapshot(box.project(), 4));  // the first one stays
    box.write("project/b.txt", "b\n");
    box.write("project/.tessaloo/x.json", "{}\n");
    auto changes = git::changes_since_snapshot(box.project(), 4);
    // The outer value says whether git worked, the inner one whether a snapshot exists for this
    // number.
    ASSERT_TRUE(changes && *changes);
    EXPECT_EQ(**changes, (Lines{"M\ta.txt", "A\tb.txt"}));
    // b.txt was listed as added above, yet it must not appear as staged here.
    EXPECT_EQ(box.sh("project", "git diff --cached --name-only"), "staged.txt");
    git::delete_in_place_snapshot(box.project(), 4);
    auto none = git::changes_since_snapshot(box.project(), 4);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST(GitRunner, FailureBecomesGitsFirstErrorLine) {
    GitSandbox box;
    box.make_project();
    auto bad = git::run_git(git::GitKind::Read, box.project(), {"rev-parse", "--verify", "no-such-ref"});
    ASSERT_FALSE(bad);
    // Git's "fatal: " prefix is cut off before the text is handed on.
    EXPECT_EQ(bad.error(), "Needed a single revision");
    auto quiet = git::run_git(git::GitKind::Read, box.project(), {"diff", "--quiet", "HEAD", "--", "a.txt"});
    EXPECT_TRUE(quiet);
    box.write("project/a.txt", "x\n");
    // diff --quiet answers by exit code alone and prints nothing, so a difference leaves no error
    // line and the fallback text is used.
    EXPECT_EQ(git::run_git(git::GitKind::Read, box.project(), {"diff", "--quiet", "HEAD", "--", "a.txt"}).error(),
              "git failed");
    EXPECT_TRUE(git::git_identity_args(box.project()).empty());
    box.write("gitconfig", "[init]\n\tdefaultBranch = main\n");
    // The new config has no [user] section, so arguments that supply an identity are returned.
    // When git already has one, the list is empty.
    EXPECT_EQ(git::git_identity_args(box.project()).size(), 4u);
}

}  // namespace

TEST(OwnFolderExclude, IsAddedOnceToTheCommonExcludeAndLeavesOtherFoldersAlone) {
    GitSandbox box;
    box.make_project();
    box.write("project/.tessaloo/state.json", "{}");
    box.write("project/.gitignore", "*.log\n");
    box.write("project/.git/info/exclude", "# mine\nbuild/");  // no line feed at its end
    ASSERT_TRUE(git::exclude_own_folder(box.project()));
    ASSERT_TRUE(git::exclude_own_folder(box.project()));
    // Without a line feed put in first, the last rule would read "build/.tessaloo/" and build/
    // would no longer be excluded.
    EXPECT_EQ(box.read("project/.git/info/exclude"), "# mine\nbuild/\n.tessaloo/\n");
    EXPECT_EQ(box.read("project/.gitignore"), "*.log\n");
    EXPECT_EQ(box.sh("project", "git status --porcelain --untracked-files=all"), "?? .gitignore");

    // A linked worktree's exclude is the common folder's: git reads no other.
    box.sh("project", "git worktree add -q ../linked -b side");
    box.write("linked/.tessaloo/state.json", "{}");
    box.write("project/.git/info/exclude", "");
    // In a linked worktree .git is a file, not a folder, so the exclude path cannot be made by
    // joining names onto it.
    ASSERT_TRUE(git::exclude_own_folder(box.path("linked")));
    EXPECT_EQ(box.read("project/.git/info/exclude"), ".tessaloo/\n");
    EXPECT_EQ(box.sh("linked", "git status --porcelain --untracked-files=all"), "");

    box.write("plain/notes.txt", "n");
    // A folder that is no repository counts as success and is not turned into one.
    EXPECT_TRUE(git::exclude_own_folder(box.path("plain")));
    EXPECT_FALSE(box.exists("plain/.git"));
}
