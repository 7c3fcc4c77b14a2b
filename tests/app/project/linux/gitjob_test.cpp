// The Git panel's actions in the window: a git_action page action starts
// the Git job on the App channel, and the feature table keeps its status,
// history and outcome for the open project.
#include "app/hosts/git.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/features.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

// An App with a folder open as its project and no window loop. The wake-up does nothing, because
// finish_git_job() polls the channel instead of waiting to be woken.
struct Window {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;

    explicit Window(const std::string& folder) {
        app.wake = channel.wake;
        app.project.open.emplace();
        app.project.open->folder = folder;
    }
    void git_action(git::GitPanelAction action, std::string text = {}) {
        app::dispatch(app, app::Action{git::RunPanelAction{action, std::move(text)}});
    }
    // Applies the App's events until the Git job has ended.
    bool finish_git_job() {
        // The job clears busy through an event applied here, so the loop has to keep feeding
        // events to the feature table. With nothing arriving it gives up after 1000 sleeps of 10
        // ms, about 10 seconds.
        for (int i = 0; i < 1000 && app.git.busy; ++i) {
            if (auto event = channel.events.try_receive()) {
                app::feature_event(app::feature_table(), app, *event);
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !app.git.busy;
    }
    // Null both when no status has been read yet and when the last read holds something other than
    // a status, so tests check it before using it.
    const git::GitStatus* status() const {
        const auto& read = app.git.status;
        return read ? std::get_if<git::GitStatus>(&*read) : nullptr;
    }
};

class AppGitJob : public ::testing::Test {
protected:
    // Points the GitHub command line tool at a folder in the sandbox, so the login and settings of
    // whoever runs the tests play no part.
    AppGitJob() { env.set("GH_CONFIG_DIR", box.path("gh-config")); }
    GitSandbox box;
    ScopedEnv env;
};

TEST_F(AppGitJob, reads_again_then_pushes_setting_the_upstream_it_lacked) {
    box.make_project();
    // A bare repository accepts a push to any branch, as it has none checked out. It starts
    // without commits, so main exists there once a push has arrived.
    box.sh("", "git init -q --bare origin.git");
    // Adding a remote sets no upstream for main, which is the state the later push has to deal
    // with. new.txt stays untracked and gives the status its single '?' entry.
    box.sh("project", "git remote add origin '" + box.path("origin.git") + "' && echo n > new.txt");
    Window window(box.project());
    window.git_action(git::GitPanelAction::ReadAgain);
    // busy is set within the dispatch itself. No event is applied before the next action, so that
    // push is sure to meet a running job.
    EXPECT_TRUE(window.app.git.busy);
    window.git_action(git::GitPanelAction::Push);  // a job runs already: this one is dropped
    ASSERT_TRUE(window.finish_git_job());
    ASSERT_NE(window.status(), nullptr);
    EXPECT_FALSE(window.status()->upstream);
    EXPECT_EQ(window.status()->entries, (std::vector<git::StatusEntry>{{"new.txt", std::nullopt, '?'}}));
    // Shows that the second action was dropped and not queued: rev-parse finds no main, fails, and
    // the shell prints "none" instead.
    EXPECT_EQ(box.sh("", "git -C origin.git rev-parse -q --verify main || echo none"), "none");  // nothing pushed
    ASSERT_TRUE(window.app.git.history);
    const auto* history = std::get_if<git::ChangeHistory>(&*window.app.git.history);
    ASSERT_NE(history, nullptr);
    ASSERT_FALSE(history->days.empty());
    EXPECT_TRUE(window.app.project.toasts.empty());

    window.git_action(git::GitPanelAction::Push);
    ASSERT_TRUE(window.finish_git_job());
    ASSERT_NE(window.status(), nullptr);
    EXPECT_EQ(window.status()->upstream, "origin/main");
    EXPECT_EQ(box.sh("", "git -C origin.git rev-parse main"), box.sh("project", "git rev-parse HEAD"));
    ASSERT_EQ(window.app.project.toasts.size(), 1u);
    EXPECT_EQ(window.app.project.toasts[0].title, "Pushed");
    EXPECT_FALSE(window.app.git.error);
}

TEST_F(AppGitJob, a_commit_and_a_branch_switch_reach_the_status_and_the_history) {
    box.make_project();
    // The branch is made before the edits, so it stays at the first commit. The edits give one
    // changed file and one new folder, hence two entries.
    box.sh("project", "git branch feature/cart && echo more >> a.txt && mkdir src && echo r > src/tax.js");
    Window window(box.project());
    window.git_action(git::GitPanelAction::ReadAgain);
    ASSERT_TRUE(window.finish_git_job());
    ASSERT_NE(window.status(), nullptr);
    EXPECT_EQ(window.status()->entries.size(), 2u);
    EXPECT_EQ(window.status()->branches, (std::vector<std::string>{"feature/cart", "main"}));

    window.git_action(git::GitPanelAction::Commit, "Add the tax rate");
    ASSERT_TRUE(window.finish_git_job());
    EXPECT_EQ(window.app.git.commits, 1u);
    // An empty status means the commit took in the untracked src/tax.js as well as the change to
    // a.txt.
    EXPECT_TRUE(window.status()->entries.empty());
    EXPECT_EQ(box.sh("project", "git log -1 --format=%s"), "Add the tax rate");
    const auto* history = std::get_if<git::ChangeHistory>(&*window.app.git.history);
    ASSERT_NE(history, nullptr);
    ASSERT_FALSE(history->days.empty());
    bool listed = false;
    // The file must appear under its commit's subject and no longer as uncommitted, so a history
    // read before the commit would not pass.
    for (const git::HistoryFile& f : history->days[0].files)
        listed = listed || (f.path == "src/tax.js" && f.subject == "Add the tax rate" && !f.uncommitted);
    EXPECT_TRUE(listed);
    ASSERT_FALSE(window.app.project.toasts.empty());
    EXPECT_EQ(window.app.project.toasts.back().title, "Committed");

    // A second commit with nothing changed fails and counts no commit.
    window.git_action(git::GitPanelAction::Commit, "Again");
    ASSERT_TRUE(window.finish_git_job());
    EXPECT_EQ(window.app.git.commits, 1u);
    // The refusal is kept as the panel's error until a later job succeeds: the branch switch below
    // clears it.
    EXPECT_EQ(window.app.git.error, "There is nothing to commit: no file changed.");

    window.git_action(git::GitPanelAction::SwitchBranch, "feature/cart");
    ASSERT_TRUE(window.finish_git_job());
    EXPECT_EQ(window.status()->branch, "feature/cart");
    EXPECT_FALSE(window.app.git.error);
    EXPECT_EQ(window.app.project.toasts.back().title, "Switched branch");
}

}  // namespace
