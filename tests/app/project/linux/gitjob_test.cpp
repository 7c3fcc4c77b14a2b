// The Git panel's actions on the App channel: a git_action page action
// starts one background Git job whose status, history and outcome the App
// keeps for the open project.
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
    void git_action(std::uint8_t code) {
        app::dispatch(app, app::Action{tasks::PageAction{tasks::page::GitAction{code}}});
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

class GitJob : public ::testing::Test {
protected:
    GitJob() { env.set("GH_CONFIG_DIR", box.path("gh-config")); }
    GitSandbox box;
    ScopedEnv env;
};

TEST_F(GitJob, reads_again_then_pushes_setting_the_upstream_it_lacked) {
    box.make_project();
    box.sh("", "git init -q --bare origin.git");
    box.sh("project", "git remote add origin '" + box.path("origin.git") + "' && echo n > new.txt");
    Window window(box.project());
    window.git_action(2);
    EXPECT_TRUE(window.app.git.busy);
    window.git_action(5);  // a job runs already: this one is dropped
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

    window.git_action(5);
    ASSERT_TRUE(window.finish_git_job());
    ASSERT_NE(window.status(), nullptr);
    EXPECT_EQ(window.status()->upstream, "origin/main");
    EXPECT_EQ(box.sh("", "git -C origin.git rev-parse main"), box.sh("project", "git rev-parse HEAD"));
    ASSERT_EQ(window.app.project.toasts.size(), 1u);
    EXPECT_EQ(window.app.project.toasts[0].title, "Pushed");
    EXPECT_FALSE(window.app.git.error);
}

TEST_F(GitJob, creates_the_repository_and_a_failed_pull_still_sends_the_status) {
    Window window(box.project());
    window.git_action(2);
    ASSERT_TRUE(window.finish_git_job());
    ASSERT_TRUE(window.app.git.status);
    EXPECT_TRUE(std::holds_alternative<git::NotRepository>(*window.app.git.status));

    window.git_action(3);
    ASSERT_TRUE(window.finish_git_job());
    ASSERT_NE(window.status(), nullptr);
    EXPECT_EQ(window.status()->branch, "main");

    window.git_action(4);  // no remote to pull from
    ASSERT_TRUE(window.finish_git_job());
    ASSERT_TRUE(window.app.git.error);
    EXPECT_FALSE(window.app.git.error->empty());
    EXPECT_NE(window.status(), nullptr);
    EXPECT_EQ(window.app.project.toasts.back().title, "Git could not pull");
}

TEST_F(GitJob, an_unknown_code_or_no_open_project_starts_nothing) {
    Window window(box.project());
    window.git_action(7);
    EXPECT_FALSE(window.app.git.busy);
    window.app.project.open.reset();
    window.git_action(2);
    EXPECT_FALSE(window.app.git.busy);
}

}  // namespace
