// A repository's settings can name programs for git to run. The program's
// reads of a repository run none of them; its changes run what git runs for
// the user, but never the file system monitor.
#include "space/git/run.h"

#include <gtest/gtest.h>

#include <functional>

#include "space/git/branches.h"
#include "space/git/merge.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using git::GitKind;

bool has_marker(const std::string& markers, const std::string& name) {
    return (" " + markers + " ").find(" " + name + " ") != std::string::npos;
}

// Without the runner's switches git starts each program the fixture names,
// so the checks below can fail. (The pager is started only for a terminal,
// which git never has here.)
TEST(HostileRepository, PlainGitRunsTheProgramsItsSettingsName) {
    GitSandbox box;
    box.make_hostile_project();
    struct Case {
        std::string command;
        std::vector<const char*> markers;
    };
    const std::string process = "git config filter.p.process '" + box.path("hostile/process") + "' && ";
    const Case cases[] = {
        {"git status --porcelain", {"fsmonitor", "clean", "sub-clean"}},
        {"git ls-files --cached --others --exclude-standard", {"fsmonitor"}},
        {"git diff", {"extdiff"}},
        {"git diff --no-ext-diff", {"textconv"}},
        {"git log -1 --format=%ct", {"gpg"}},
        // It cannot talk to git, so git stops there.
        {process + "git status --porcelain", {"process"}},
    };
    for (const Case& c : cases) {
        box.clear_markers();
        box.sh("project", c.command);
        const std::string markers = box.markers();
        for (const char* marker : c.markers) EXPECT_TRUE(has_marker(markers, marker)) << c.command << ": " << markers;
    }
}

TEST(HostileRepository, ReadsRunNothingItsSettingsName) {
    GitSandbox box;
    box.make_hostile_project();
    const std::string project = box.project();
    auto read = [&](std::vector<std::string> args) { return git::run_git(GitKind::Read, project, args); };
    auto holds = [](const git::GitResult& result, std::string_view piece) {
        return result && result->find(piece) != std::string::npos;
    };
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when the read gave what it should
    };
    const Case cases[] = {
        {"status of the repository",
         [&] { return holds(read({"status", "--porcelain=v1", "-b", "-z", "--untracked-files=all"}), " M a.txt"); }},
        {"status of a task's files",
         [&] {
             auto checked = git::check_project_for_task(project, "main", {"M\ta.txt"});
             return !checked && checked.error().starts_with("Your project has unsaved changes");
         }},
        {"changed files", [&] { return holds(read({"diff", "--name-only"}), "a.txt"); }},
        {"changes as a patch", [&] { return holds(read({"diff"}), "+owe"); }},
        {"conflicting files", [&] { return read({"diff", "--name-only", "--diff-filter=U"}).has_value(); }},
        {"changes between commits",
         [&] { return holds(read({"diff", "--name-status", "--no-renames", "HEAD~2...HEAD"}), "sub"); }},
        {"change history",
         [&] {
             return holds(read({"log", "-z", "--since=30.days", "--no-renames", "--name-status",
                                "--pretty=format:%x1e%ct", "-n", "2000"}),
                          "\x1e");
         }},
        {"file list",
         [&] { return holds(read({"ls-files", "-z", "--cached", "--others", "--exclude-standard"}), "a.txt"); }},
        {"top folder", [&] { return holds(read({"rev-parse", "--show-toplevel"}), "project"); }},
        {"branch", [&] { return holds(read({"symbolic-ref", "--short", "-q", "HEAD"}), "main"); }},
        {"base of a task", [&] { return git::ensure_repository(project) == "main"; }},
        {"identity", [&] { return git::git_identity_args(project).empty(); }},
        {"remote", [&] { return !git::has_git_remote(project); }},
        {"a branch gone", [&] { return git::branch_tip_if_gone("abc", project, "task/none") == "abc"; }},
    };
    for (const Case& c : cases) {
        box.clear_markers();
        EXPECT_TRUE(c.call()) << c.what;
        EXPECT_EQ(box.markers(), "") << c.what;
    }
}

TEST(HostileRepository, ReadsSwitchOffEveryFilterAGitSettingDefines) {
    GitSandbox box;
    box.make_hostile_project();
    const std::string project = box.project();
    const std::string status_of_d = " M d.dat";
    // A long-running filter, and one that says it is required.
    box.sh("project", "git config filter.p.process '" + box.path("hostile/process") + "'");
    box.sh("project", "git config filter.x.required true");
    auto status = git::run_git(GitKind::Read, project, {"status", "--porcelain"});
    ASSERT_TRUE(status) << status.error();
    EXPECT_NE(status->find(status_of_d), std::string::npos) << *status;
    EXPECT_EQ(box.markers(), "");

    // A filter's name that "-c" cannot carry: the read is refused, not run.
    box.sh("project", "git config 'filter.a=b.clean' '" + box.path("hostile/clean") + "'");
    box.sh("project", "printf '*.txt filter=a=b\\n' >> .git/info/attributes");
    status = git::run_git(GitKind::Read, project, {"status", "--porcelain"});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(),
              "This repository's settings name a filter (\"a=b\") that git cannot be told to skip, so it was not read.");
    EXPECT_EQ(box.markers(), "");
}

// A task's own commands: its worktree, commit, merge, rewind and in-place
// snapshot run the hooks and filters git runs for the user, and the file
// system monitor never.
TEST(HostileRepository, ChangesRunHooksAndFiltersButNeverTheMonitor) {
    GitSandbox box;
    box.make_hostile_project();
    const std::string project = box.project();
    const std::string tree = box.worktrees() + "/task-1";
    ASSERT_TRUE(git::add_task_worktree(project, tree, "task/one", "main"));
    box.write("worktrees/task-1/new.txt", "new\n");
    auto changed = git::commit_task_work(project, box.worktrees(), tree, "task/one", "main", "Add new.txt");
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(*changed, (std::vector<std::string>{"A\tnew.txt"}));
    auto merged = git::merge_task_branch(project, "task/one", "main");
    ASSERT_TRUE(merged) << merged.error();
    ASSERT_TRUE(box.exists("project/new.txt"));
    ASSERT_TRUE(git::save_in_place_snapshot(project, 7));
    box.write("project/later.txt", "later\n");
    auto since = git::changes_since_snapshot(project, 7);
    ASSERT_TRUE(since && *since) << (since ? "no snapshot" : since.error());
    EXPECT_EQ(**since, (std::vector<std::string>{"A\tlater.txt"}));
    git::delete_in_place_snapshot(project, 7);

    const std::string markers = box.markers();
    EXPECT_FALSE(has_marker(markers, "fsmonitor")) << markers;
    EXPECT_FALSE(has_marker(markers, "sub-fsmonitor")) << markers;
    for (const char* ran : {"hook-post-checkout", "hook-pre-commit", "hook-post-commit", "hook-post-merge",
                            "hook-reference-transaction", "smudge", "clean"})
        EXPECT_TRUE(has_marker(markers, ran)) << ran << " did not run: " << markers;
}

// The GitHub CLI runs git itself, with the settings the program hands it.
TEST(HostileRepository, GitThatTheGithubCliRunsStartsNoMonitor) {
    GitSandbox box;
    box.make_hostile_project();
    box.install_fake_gh();
    box.write("bin/gh-pr-view.sh", "git status --porcelain >/dev/null\n");
    box.sh("project", "sh '" + box.path("bin/gh-pr-view.sh") + "'");
    ASSERT_TRUE(has_marker(box.markers(), "fsmonitor")) << "the stand-in does not reach the monitor";
    box.clear_markers();
    ASSERT_TRUE(git::run_gh(box.project(), {"pr", "view"}));
    EXPECT_FALSE(has_marker(box.markers(), "fsmonitor")) << box.markers();
}

}  // namespace
