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

struct Window {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;

    explicit Window(const std::string& folder) {
        app.wake = channel.wake;
        app.project.open.emplace();
        app.project.open->folder = folder;
    }
    void git_action(git::GitPanelAction action) {
        app::dispatch(app, app::Action{git::RunPanelAction{action}});
    }
    // Applies the App's events until the Git job has ended.
    bool finish_git_job() {
        for (int i = 0; i < 1000 && app.git.busy; ++i) {
            if (auto event = channel.events.try_receive()) {
                app::feature_event(app::feature_table(), app, *event);
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !app.git.busy;
    }
    const git::GitStatus* status() const {
        const auto& read = app.git.status;
        return read ? std::get_if<git::GitStatus>(&*read) : nullptr;
    }
};

class AppGitJob : public ::testing::Test {
protected:
    AppGitJob() { env.set("GH_CONFIG_DIR", box.path("gh-config")); }
    GitSandbox box;
    ScopedEnv env;
};

TEST_F(AppGitJob, reads_again_then_pushes_setting_the_upstream_it_lacked) {
    box.make_project();
    box.sh("", "git init -q --bare origin.git");
    box.sh("project", "git remote add origin '" + box.path("origin.git") + "' && echo n > new.txt");
    Window window(box.project());
    window.git_action(git::GitPanelAction::ReadAgain);
    EXPECT_TRUE(window.app.git.busy);
    window.git_action(git::GitPanelAction::Push);  // a job runs already: this one is dropped
    ASSERT_TRUE(window.finish_git_job());
    ASSERT_NE(window.status(), nullptr);
    EXPECT_FALSE(window.status()->upstream);
    EXPECT_EQ(window.status()->entries, (std::vector<git::StatusEntry>{{"new.txt", std::nullopt, '?'}}));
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

}  // namespace
