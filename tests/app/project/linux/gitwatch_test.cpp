// The project's Git watch as the App starts it, over a real repository.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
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
    std::size_t refreshes = 0;  // the folder watch's

    bool until(std::size_t count) {
        return until_both(count, 0);
    }
    bool until_both(std::size_t count, std::size_t refreshed) {
        const auto give_up = Clock::now() + watch_test::kEventWait;
        for (;;) {
            while (auto event = channel.events.try_receive()) {
                if (auto* done = app::event_if<git::GitDone>(*event)) seen.emplace_back(std::move(*done), Clock::now());
                if (std::holds_alternative<app::ProjectRefresh>(*event)) ++refreshes;
            }
            const bool reached = seen.size() >= count && refreshes >= refreshed;
            if (reached || Clock::now() >= give_up) return reached;
            std::this_thread::sleep_for(watch_test::kLook);
        }
    }
};

// The real reads, counting the status reads.
git::GitWatchReads counted_reads(std::shared_ptr<std::atomic<int>> count) {
    git::GitWatchReads reads = git::repository_reads();
    reads.status = [real = reads.status, count](const std::string& folder) {
        ++*count;
        return real(folder);
    };
    return reads;
}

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

TEST_F(ProjectGitWatch, an_outside_commit_seen_by_the_folder_watch_is_reported_within_five_seconds) {
    auto opened = std::make_shared<std::promise<void>>();
    std::future<void> watching = opened->get_future();
    ASSERT_TRUE(app::start_project_watch(c.channel.wake, shared, box.project(), false, [opened] { opened->set_value(); }));
    ASSERT_EQ(watching.wait_for(watch_test::kEventWait), std::future_status::ready);
    // The folder watch moved the generation on: the Git watch joins it, as
    // the App starts them.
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

TEST_F(ProjectGitWatch, a_burst_of_changes_in_the_work_tree_is_read_once) {
    auto opened = std::make_shared<std::promise<void>>();
    std::future<void> watching = opened->get_future();
    ASSERT_TRUE(app::start_project_watch(c.channel.wake, shared, box.project(), false, [opened] { opened->set_value(); }));
    ASSERT_EQ(watching.wait_for(watch_test::kEventWait), std::future_status::ready);
    auto reads = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(app::start_git_watch(c.channel.wake, shared, box.project(), counted_reads(reads)));
    ASSERT_TRUE(c.until(1));
    ASSERT_EQ(reads->load(), 1);

    // Written together: one settle, one read. The config file also has the
    // folder watch send its refresh once the changes have been quiet for
    // two seconds, long after the Git watch's settle: the refresh marks the
    // moment by which the one read has been made.
    box.sh("project", "for i in $(seq 20); do echo x > new$i.txt; done; echo 'a: 1' > config.yaml");
    ASSERT_TRUE(c.until_both(2, 1)) << "the change was never read, or the folder watch never refreshed";
    EXPECT_EQ(reads->load(), 2) << "one read for the burst";
    const auto& status = std::get<git::GitStatus>(*c.seen[1].first.status);
    EXPECT_EQ(status.entries.size(), 21u) << "every new file is in the one read";

    app::stop_project_watch(shared);
    EXPECT_TRUE(watch_test::ends(shared));
}

TEST_F(ProjectGitWatch, without_a_folder_watch_a_change_is_read_when_asked) {
    ASSERT_TRUE(app::start_git_watch(c.channel.wake, shared, box.project()));
    ASSERT_TRUE(c.until(1));
    box.write("project/b.txt", "two\n");
    box.sh("project", "git add b.txt && git commit -qm 'made elsewhere'");
    // What the window's focus does: the status is read again.
    app::ask_git_read(shared);
    ASSERT_TRUE(c.until(2)) << "the ask never read the commit";
    const auto& status = std::get<git::GitStatus>(*c.seen[1].first.status);
    EXPECT_NE(status.head, std::get<git::GitStatus>(*c.seen[0].first.status).head);
    app::stop_project_watch(shared);
    EXPECT_TRUE(watch_test::ends(shared));
}

TEST_F(ProjectGitWatch, a_project_switch_stops_it_at_once) {
    ASSERT_TRUE(app::start_git_watch(c.channel.wake, shared, box.project()));
    ASSERT_TRUE(c.until(1));
    // It now waits for an ask; the switch ends that wait.
    const auto switched = Clock::now();
    app::stop_project_watch(shared);
    ASSERT_TRUE(watch_test::ends(shared));
    // The deadline leaves room for a slow machine.
    EXPECT_LT(Clock::now() - switched, 2s);
}
