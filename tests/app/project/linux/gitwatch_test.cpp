// The project's Git watch as the App starts it, over a real repository.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/project/watcher.h"
#include "tests/app/project/watchchannel.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The Git reports that came on the channel, with when each was taken.
struct GitChannel {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    std::vector<std::pair<git::GitDone, Clock::time_point>> seen;

    bool until(std::size_t count) {
        const auto give_up = Clock::now() + watch_test::kEventWait;
        for (;;) {
            while (auto event = channel.events.try_receive())
                if (auto* done = app::event_if<git::GitDone>(*event)) seen.emplace_back(std::move(*done), Clock::now());
            if (seen.size() >= count || Clock::now() >= give_up) return seen.size() >= count;
            std::this_thread::sleep_for(watch_test::kLook);
        }
    }
};

class ProjectGitWatch : public ::testing::Test {
protected:
    ProjectGitWatch() {
        env.set("GH_CONFIG_DIR", box.path("gh-config"));
        env.set("GH_TOKEN", std::nullopt);
        env.set("GITHUB_TOKEN", std::nullopt);
        box.make_project();
    }
    GitSandbox box;
    ScopedEnv env;
    GitChannel c;
    app::WatchGeneration shared = std::make_shared<std::atomic<std::uint64_t>>(3);
};

}  // namespace

TEST_F(ProjectGitWatch, an_outside_commit_is_reported_within_five_seconds) {
    ASSERT_TRUE(app::start_git_watch(c.channel.wake, shared, box.project()));
    ASSERT_TRUE(c.until(1));
    const git::GitDone first = c.seen[0].first;  // a copy: more come into the list
    EXPECT_EQ(first.project, box.project());
    EXPECT_FALSE(first.final) << "the watch ends no Git job";
    EXPECT_FALSE(first.outcome);
    ASSERT_TRUE(first.status && std::holds_alternative<git::GitStatus>(*first.status));
    ASSERT_TRUE(first.history);

    box.write("project/b.txt", "two\n");
    box.sh("project", "git add b.txt && git commit -qm 'made elsewhere'");
    const auto committed = Clock::now();
    ASSERT_TRUE(c.until(2)) << "the commit was never reported";
    EXPECT_LE(c.seen[1].second - committed, 5s);
    const auto& status = std::get<git::GitStatus>(*c.seen[1].first.status);
    EXPECT_NE(status.head, std::get<git::GitStatus>(*first.status).head);

    app::stop_project_watch(shared);
    EXPECT_TRUE(watch_test::ends(shared));
}

TEST_F(ProjectGitWatch, a_project_switch_stops_it_within_its_wait_step) {
    ASSERT_TRUE(app::start_git_watch(c.channel.wake, shared, box.project()));
    ASSERT_TRUE(c.until(1));
    // It now waits out its four seconds; the switch must not wait for them.
    const auto switched = Clock::now();
    app::stop_project_watch(shared);
    ASSERT_TRUE(watch_test::ends(shared));
    // The design bound is one wait step (200 ms); the deadline leaves room
    // for a slow machine but not for the whole wait.
    EXPECT_LT(Clock::now() - switched, 2s);
}
