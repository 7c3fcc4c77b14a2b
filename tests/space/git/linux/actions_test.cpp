// The Git panel's actions against a real bare origin, and publishing
// through a fake GitHub CLI that records its arguments.
#include "space/git/actions.h"

#include <gtest/gtest.h>

#include "space/git/run.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using git::GitPanelAction;

// The failure is recorded with EXPECT because ASSERT can't be used in a function that returns a
// value. The second check keeps std::get from throwing on the wrong alternative, and the test goes
// on with an empty status.
git::GitStatus status_of(const std::string& folder) {
    git::StatusRead read = git::read_git_status(folder);
    EXPECT_TRUE(std::holds_alternative<git::GitStatus>(read));
    return std::holds_alternative<git::GitStatus>(read) ? std::get<git::GitStatus>(read) : git::GitStatus{};
}

TEST(GitPanelActions, create_the_repository) {
    GitSandbox box;
    EXPECT_TRUE(git::run_git_action(box.project(), GitPanelAction::CreateRepository, std::nullopt));
    EXPECT_TRUE(box.exists("project/.git/HEAD"));
    EXPECT_TRUE(git::run_git_action(box.project(), GitPanelAction::ReadAgain, std::nullopt));
}

// The status passed in selects the kind of push. The first has no upstream, so the push also sets
// one; the second names origin/main, so the push is plain.
TEST(GitPanelActions, push_without_an_upstream_sets_it_and_with_one_pushes_plainly) {
    GitSandbox box;
    box.make_project();
    box.sh("", "git init -q --bare origin.git");
    box.sh("project", "git remote add origin '" + box.path("origin.git") + "'");
    git::GitStatus before = status_of(box.project());
    // Without this precondition the first push would not exercise the case that sets the upstream.
    ASSERT_FALSE(before.upstream);
    ASSERT_TRUE(git::run_git_action(box.project(), GitPanelAction::Push, before));
    git::GitStatus after = status_of(box.project());
    EXPECT_EQ(after.upstream, "origin/main");
    EXPECT_EQ(box.sh("", "git -C origin.git rev-parse main"), box.sh("project", "git rev-parse HEAD"));

    box.sh("project", "echo more >> a.txt && git commit -qam more");
    // after was read before the new commit, but it still carries the upstream. Comparing the
    // commit ids shows that the commit itself reached origin.
    ASSERT_TRUE(git::run_git_action(box.project(), GitPanelAction::Push, after));
    EXPECT_EQ(box.sh("", "git -C origin.git rev-parse main"), box.sh("project", "git rev-parse HEAD"));
}

TEST(GitPanelActions, a_plain_push_without_an_upstream_fails_with_gits_words) {
    GitSandbox box;
    box.make_project();
    box.sh("", "git init -q --bare origin.git");
    box.sh("project", "git remote add origin '" + box.path("origin.git") + "'");
    // With no status the action can't tell that the upstream is missing, so it pushes plainly and
    // Git refuses. Only one word of the error is checked, as the sentence is Git's own.
    auto pushed = git::run_git_action(box.project(), GitPanelAction::Push, std::nullopt);  // no status known
    ASSERT_FALSE(pushed);
    EXPECT_NE(pushed.error().find("upstream"), std::string::npos) << pushed.error();
}

TEST(GitPanelActions, pull_fast_forwards_and_fetch_prunes) {
    GitSandbox box;
    box.make_project();
    box.make_origin();
    // The second clone puts one new commit on main and a branch called old on the same commit,
    // which gives the project something to fetch and later something to prune.
    box.sh("", "git clone -q origin.git other && cd other && echo theirs > b.txt && git add b.txt"
               " && git commit -qm theirs && git push -q origin main && git push -q origin main:old");
    ASSERT_TRUE(git::run_git_action(box.project(), GitPanelAction::Fetch, std::nullopt));
    // Fetch moves only the remote-tracking branches, so the project is now 1 behind and its files
    // change at the pull.
    EXPECT_EQ(status_of(box.project()).behind, 1u);
    EXPECT_NE(box.sh("project", "git branch -r"), "");
    ASSERT_TRUE(git::run_git_action(box.project(), GitPanelAction::Pull, std::nullopt));
    EXPECT_EQ(box.read("project/b.txt"), "theirs\n");

    // Pushing :old deletes the branch in origin. A fetch that didn't prune would leave origin/old
    // listed in the project.
    box.sh("other", "git push -q origin :old");
    ASSERT_TRUE(git::run_git_action(box.project(), GitPanelAction::Fetch, std::nullopt));
    EXPECT_EQ(box.sh("project", "git branch -r --list origin/old"), "");

    // Diverged: --ff-only refuses and says why.
    box.sh("other", "echo a >> b.txt && git commit -qam a && git push -q origin main");
    // Now each side has a commit the other lacks, so main can't be moved forward without a merge.
    box.sh("project", "echo b >> a.txt && git commit -qam b");
    auto pulled = git::run_git_action(box.project(), GitPanelAction::Pull, std::nullopt);
    ASSERT_FALSE(pulled);
    EXPECT_FALSE(pulled.error().empty());
}

// Shared set-up for publishing: a sandbox whose gh is a fake that logs its calls to gh-calls, and
// an environment the tests can change.
class Publishing : public ::testing::Test {
protected:
    Publishing() {
        box.install_fake_gh();
        // The GitHub CLI takes GH_TOKEN as a sign-in, so a token on the machine running the tests
        // would get in the way of the signed-out case.
        env.set("GH_TOKEN", std::nullopt);
    }
    // No status is passed, so whether there is a commit or a remote has to be found out from the
    // folder itself.
    std::expected<void, std::string> publish(GitPanelAction action = GitPanelAction::PublishPrivate) {
        return git::run_git_action(box.project(), action, std::nullopt);
    }
    GitSandbox box;
    ScopedEnv env;
};

// The two refusals are met one after the other in the same folder. The remote is called up, not
// origin, so a remote of another name blocks publishing too. A missing gh-calls file shows that gh
// was not run.
TEST_F(Publishing, refuses_before_gh_without_a_commit_or_with_a_remote) {
    box.sh("project", "git init -q");
    EXPECT_EQ(publish(), std::unexpected(std::string("Nothing is committed yet: commit something first.")));
    box.sh("project", "echo x > a.txt && git add a.txt && git commit -qm one && git remote add up /srv/x.git");
    EXPECT_EQ(publish(), std::unexpected(std::string("It has a remote already.")));
    EXPECT_FALSE(box.exists("gh-calls"));
}

TEST_F(Publishing, refuses_while_a_dot_env_file_is_committed) {
    box.make_project();
    // The file sits in a subfolder and has a suffix, so the check covers more than a .env at the
    // top. The .env.example beside it is allowed, as the second half shows.
    box.sh("project", "mkdir api && echo K=1 > api/.env.local && echo K= > .env.example && git add -A && git commit -qm env");
    const auto refused = std::unexpected(std::string("A .env file is committed: take it out of Git first, then publish."));
    EXPECT_EQ(publish(), refused);
    EXPECT_FALSE(box.exists("gh-calls"));
    // Only an example left: it may go.
    box.sh("project", "git rm -q --cached api/.env.local && git commit -qm untrack");
    EXPECT_TRUE(publish());
}

TEST_F(Publishing, creates_the_repository_with_the_folder_and_its_name) {
    box.make_project();
    EXPECT_TRUE(publish(GitPanelAction::PublishPublic));
    // The fake gh adds no remote, so the second call isn't refused for having one already. Both
    // calls take the repository's name from the last part of the folder, project.
    EXPECT_TRUE(publish(GitPanelAction::PublishPrivate));
    EXPECT_EQ(box.read("gh-calls"), "repo create project --public --source=" + box.project() +
                                        " --remote=origin --push\n"
                                        "repo create project --private --source=" + box.project() +
                                        " --remote=origin --push\n");
}

// The fake's exit code stays at 1 throughout and only its error text changes. Text that mentions
// gh auth login is replaced by a sentence of our own, other text is cut to its first line that
// isn't blank, trimmed, and empty text falls back to a fixed sentence.
TEST_F(Publishing, a_signed_out_cli_and_other_failures_give_their_sentences) {
    box.make_project();
    box.write("bin/gh-repo-create.code", "1\n");
    box.write("bin/gh-repo-create.err", "To get started with GitHub CLI, please run:  gh auth login\n");
    EXPECT_EQ(publish(), std::unexpected(std::string("Sign in to GitHub first: run gh auth login in a terminal.")));
    box.write("bin/gh-repo-create.err", "\n  GraphQL: Name already exists on this account  \nmore\n");
    EXPECT_EQ(publish(), std::unexpected(std::string("GraphQL: Name already exists on this account")));
    box.write("bin/gh-repo-create.err", "");
    EXPECT_EQ(publish(), std::unexpected(std::string("gh could not create the repository")));
}

TEST_F(Publishing, without_the_cli_says_it_is_not_installed) {
    box.make_project();
    std::filesystem::remove(box.path("bin/gh"));
    // Publishing needs Git for its checks before gh, so the new PATH holds a link to git and
    // nothing else.
    box.sh("", "mkdir only-git && ln -s \"$(command -v git)\" only-git/git");
    env.set("PATH", box.path("only-git"));
    // PATH no longer leads to a gh, so one found here was located some other way and the case
    // can't be tested.
    if (git::locate_gh()) GTEST_SKIP() << "a GitHub CLI is installed on this machine";
    EXPECT_EQ(publish(), std::unexpected(std::string(
                             "The GitHub CLI (gh) is not installed. Install it and sign in with gh auth login.")));
}

TEST_F(Publishing, the_real_cli_signed_out_asks_for_a_sign_in) {
    box.make_project();
    std::filesystem::remove(box.path("bin/gh"));
    // An empty configuration folder and no token in either variable leave the real CLI signed out,
    // whatever the machine's own sign-in.
    env.set("GH_CONFIG_DIR", box.path("gh-config"));
    env.set("GITHUB_TOKEN", std::nullopt);
    if (!git::locate_gh()) GTEST_SKIP() << "the GitHub CLI (gh) is not installed";
    EXPECT_EQ(publish(), std::unexpected(std::string("Sign in to GitHub first: run gh auth login in a terminal.")));
}

}  // namespace

namespace {

// The three files cover an edit to a tracked file, a new untracked file and a new staged one. All
// of them have to end up in one commit, whatever was staged before.
TEST(GitPanelActions, commit_takes_every_changed_file_with_the_message_as_written) {
    GitSandbox box;
    box.make_project();
    box.write("project/a.txt", "two\n");
    box.write("project/src/tax.js", "export const rate = 0.2;\n");
    box.sh("project", "echo staged > b.txt && git add b.txt");
    const git::GitStatus before = status_of(box.project());
    ASSERT_EQ(before.entries.size(), 3u);

    for (const char* blank : {"", "  \n\t"}) {
        auto refused = git::run_git_action(box.project(), GitPanelAction::Commit, before, blank);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "Write a message for the commit first.");
    }
    EXPECT_EQ(box.sh("project", "git rev-list --count HEAD"), "1");

    // A message that looks like an option is still the message.
    ASSERT_TRUE(git::run_git_action(box.project(), GitPanelAction::Commit, before, "--amend tax rates"));
    EXPECT_EQ(box.sh("project", "git log -1 --format=%s"), "--amend tax rates");
    // Had --amend been taken as an option, the count would have stayed at 1.
    EXPECT_EQ(box.sh("project", "git rev-list --count HEAD"), "2");
    EXPECT_EQ(box.sh("project", "git show --name-status --format= HEAD"), "M\ta.txt\nA\tb.txt\nA\tsrc/tax.js");
    EXPECT_TRUE(status_of(box.project()).entries.empty());

    // The status is read again because before still lists the three files that are now committed.
    auto nothing = git::run_git_action(box.project(), GitPanelAction::Commit, status_of(box.project()), "again");
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), "There is nothing to commit: no file changed.");
}

TEST(GitPanelActions, commit_without_an_identity_is_refused_with_gits_words_and_no_stand_in) {
    GitSandbox box;
    box.make_project();
    // useConfigOnly stops Git from guessing a name and address from the user and host. The file is
    // written after make_project, whose own commit would be refused under it as well.
    box.write("gitconfig", "[user]\n\tuseConfigOnly = true\n[init]\n\tdefaultBranch = main\n");
    box.write("project/a.txt", "two\n");
    auto refused = git::run_git_action(box.project(), GitPanelAction::Commit, status_of(box.project()), "Mine");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Author identity unknown");
    EXPECT_EQ(box.sh("project", "git rev-list --count HEAD"), "1");
}

TEST(GitPanelActions, switch_goes_to_a_listed_branch_and_git_says_why_it_refuses) {
    GitSandbox box;
    box.make_project();
    // The branch gets its own version of a.txt, so a later edit to that file on main is in the way
    // of switching.
    box.sh("project", "git switch -q -c feature/cart && echo cart > a.txt && git commit -qam cart && git switch -q main");
    const git::GitStatus clean = status_of(box.project());
    EXPECT_EQ(clean.branches, (std::vector<std::string>{"feature/cart", "main"}));

    struct Refusal {
        const char* branch;
        const char* words;
    };
    // The first name is not in the list of branches. The second would read as an option on Git's
    // command line, so it is turned down as a name.
    for (const Refusal& r : {Refusal{"feature/none", "There is no branch feature/none here."},
                             Refusal{"-f", "\"-f\" is not a usable branch or commit name"}}) {
        auto refused = git::run_git_action(box.project(), GitPanelAction::SwitchBranch, clean, r.branch);
        ASSERT_FALSE(refused) << r.branch;
        EXPECT_EQ(refused.error(), r.words);
    }

    box.write("project/a.txt", "mine\n");
    auto blocked = git::run_git_action(box.project(), GitPanelAction::SwitchBranch, status_of(box.project()),
                                       "feature/cart");
    ASSERT_FALSE(blocked);
    // Git spreads this over several lines; here it is one sentence that names the file and what to
    // do. The checks after it show that a refused switch leaves both the branch and the edit as
    // they were.
    EXPECT_EQ(blocked.error(),
              "Your local changes to the following files would be overwritten by checkout: a.txt. Commit them first.");
    EXPECT_EQ(status_of(box.project()).branch, "main");
    EXPECT_EQ(box.read("project/a.txt"), "mine\n");

    box.sh("project", "git checkout -q -- a.txt");
    // The edit has been discarded, so the status read at the start describes the folder again and
    // can be reused.
    ASSERT_TRUE(git::run_git_action(box.project(), GitPanelAction::SwitchBranch, clean, "feature/cart"));
    EXPECT_EQ(status_of(box.project()).branch, "feature/cart");
    EXPECT_EQ(box.read("project/a.txt"), "cart\n");
}

}  // namespace
