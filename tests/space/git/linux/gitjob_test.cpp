// The Git column's job over a test host whose thread runs when the test
// says so: one job at a time runs a panel action and reads the repository
// again, and its report leaves the column's record.
#include "space/git/gitjob.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

struct Column {
    git::GitState git;
    std::vector<std::function<void()>> threads;
    std::vector<git::GitDone> sent;
    std::vector<core::Toast> toasts;
    std::optional<std::string> project;

    git::GitHost host() {
        git::GitHost h;
        h.project = project;
        h.can_report = true;
        h.try_start_thread = [this](std::function<void()> job) {
            threads.push_back(std::move(job));
            return true;
        };
        h.send = [this](git::GitDone done) { sent.push_back(std::move(done)); };
        h.toast = [this](core::Toast toast) { toasts.push_back(std::move(toast)); };
        return h;
    }
    void act(git::GitPanelAction action) { git::refresh_git(git, action, host()); }
    // Runs the job that was started and applies its report.
    bool finish_job() {
        if (threads.size() != 1) return false;
        threads[0]();
        threads.clear();
        if (sent.size() != 1) return false;
        if (auto toast = git::apply_git_done(git, sent[0])) toasts.push_back(*toast);
        sent.clear();
        return !git.busy;
    }
    const git::GitStatus* status() const { return git.status ? std::get_if<git::GitStatus>(&*git.status) : nullptr; }
};

class GitJob : public ::testing::Test {
protected:
    GitJob() { env.set("GH_CONFIG_DIR", box.path("gh-config")); }
    GitSandbox box;
    ScopedEnv env;
};

TEST_F(GitJob, creates_the_repository_and_a_failed_pull_still_sends_the_status) {
    Column column;
    column.project = box.project();
    column.act(git::GitPanelAction::ReadAgain);
    ASSERT_TRUE(column.finish_job());
    ASSERT_TRUE(column.git.status);
    EXPECT_TRUE(std::holds_alternative<git::NotRepository>(*column.git.status));

    column.act(git::GitPanelAction::CreateRepository);
    ASSERT_TRUE(column.finish_job());
    ASSERT_NE(column.status(), nullptr);
    EXPECT_EQ(column.status()->branch, "main");

    column.act(git::GitPanelAction::Pull);  // no remote to pull from
    ASSERT_TRUE(column.finish_job());
    ASSERT_TRUE(column.git.error);
    EXPECT_FALSE(column.git.error->empty());
    EXPECT_NE(column.status(), nullptr);
    ASSERT_FALSE(column.toasts.empty());
    EXPECT_EQ(column.toasts.back().title, "Git could not pull");
}

TEST_F(GitJob, no_open_project_or_a_job_running_starts_nothing) {
    Column column;
    column.project = box.project();
    column.act(git::GitPanelAction::ReadAgain);
    EXPECT_TRUE(column.git.busy);
    column.act(git::GitPanelAction::Push);  // a job runs already: this one is dropped
    EXPECT_EQ(column.threads.size(), 1u);
    Column closed;
    closed.act(git::GitPanelAction::ReadAgain);
    EXPECT_FALSE(closed.git.busy);
    EXPECT_TRUE(closed.threads.empty());
}

}  // namespace
