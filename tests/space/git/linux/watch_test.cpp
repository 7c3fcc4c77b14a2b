// The Git watch over a real repository that another program commits to.
#include "space/git/watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kEventWait = 20s;  // only a fault waits this long

// The watch on a thread of its own, with what it read and sent.
class RunningWatch {
public:
    RunningWatch(const std::string& folder, git::GitWatchTiming timing) {
        const git::GitWatchReads real = git::repository_reads();
        git::GitWatchReads reads;
        reads.status = [this, real](const std::string& at) {
            git::StatusRead status = real.status(at);
            ++polls_;
            return status;
        };
        reads.history = real.history;
        thread_ = std::thread([this, folder, reads, timing] {
            git::watch_git(
                folder, [this] { return running_.load(); }, reads,
                [this](git::StatusRead status, git::HistoryRead) {
                    std::lock_guard lock(mutex_);
                    sent_.push_back(std::move(status));
                    return true;
                },
                timing);
        });
    }
    ~RunningWatch() {
        running_ = false;
        thread_.join();
    }
    std::size_t sent() {
        std::lock_guard lock(mutex_);
        return sent_.size();
    }
    git::StatusRead last() {
        std::lock_guard lock(mutex_);
        return sent_.back();
    }
    int polls() const { return polls_.load(); }
    // Waits until `done` holds; false when it never did.
    template <class Done>
    static bool until(Done done) {
        const auto give_up = Clock::now() + kEventWait;
        while (!done() && Clock::now() < give_up) std::this_thread::sleep_for(5ms);
        return done();
    }

private:
    std::atomic<bool> running_{true};
    std::atomic<int> polls_{0};
    std::mutex mutex_;
    std::vector<git::StatusRead> sent_;
    std::thread thread_;
};

class GitWatchRepository : public ::testing::Test {
protected:
    GitWatchRepository() {
        env.set("GH_CONFIG_DIR", box.path("gh-config"));
        env.set("GH_TOKEN", std::nullopt);
        env.set("GITHUB_TOKEN", std::nullopt);
    }
    GitSandbox box;
    ScopedEnv env;
};

}  // namespace

TEST_F(GitWatchRepository, it_sends_nothing_while_the_status_stays_and_once_after_an_outside_commit) {
    box.make_project();
    // Staged before the watch starts, so that the commit is the one change.
    box.write("project/b.txt", "two\n");
    box.sh("project", "git add b.txt");
    RunningWatch watch(box.project(), {50ms, 10ms});
    ASSERT_TRUE(RunningWatch::until([&] { return watch.sent() == 1; })) << "the first status is sent";
    const int first = watch.polls();
    ASSERT_TRUE(RunningWatch::until([&] { return watch.polls() >= first + 3; }));
    EXPECT_EQ(watch.sent(), 1u) << "an unchanged status is not sent again";

    box.sh("project", "git commit -qm 'made elsewhere'");
    ASSERT_TRUE(RunningWatch::until([&] { return watch.sent() == 2; })) << "the commit is seen";
    const git::StatusRead last = watch.last();
    const auto* committed = std::get_if<git::GitStatus>(&last);
    ASSERT_TRUE(committed);
    EXPECT_TRUE(committed->entries.empty());
    const int second = watch.polls();
    ASSERT_TRUE(RunningWatch::until([&] { return watch.polls() >= second + 3; }));
    EXPECT_EQ(watch.sent(), 2u) << "the commit is sent once";
}
