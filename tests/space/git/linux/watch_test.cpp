// The Git watch over a real repository that another program commits to.
#include "space/git/watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kEventWait = 20s;  // only a fault waits this long

// The watch on a thread of its own, with what it read and sent. Its wait
// returns once per ask() and counts how often the watch entered it.
class RunningWatch {
public:
    explicit RunningWatch(const std::string& folder) {
        const git::GitWatchReads real = git::repository_reads();
        git::GitWatchReads reads;
        reads.status = [this, real](const std::string& at) {
            git::StatusRead status = real.status(at);
            ++polls_;
            return status;
        };
        reads.history = real.history;
        const git::GitWatchWait wait = [this] {
            std::unique_lock lock(mutex_);
            ++waits_;
            asked_.wait(lock, [this] { return asks_ > 0 || !running_; });
            if (asks_ > 0) --asks_;
            return running_.load();
        };
        thread_ = std::thread([this, folder, reads, wait] {
            git::watch_git(
                folder, [this] { return running_.load(); }, reads,
                [this](git::StatusRead status, git::HistoryRead) {
                    std::lock_guard lock(mutex_);
                    sent_.push_back(std::move(status));
                    return true;
                },
                wait);
        });
    }
    ~RunningWatch() {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        asked_.notify_all();
        thread_.join();
    }
    void ask() {
        {
            std::lock_guard lock(mutex_);
            ++asks_;
        }
        asked_.notify_all();
    }
    std::size_t sent() {
        std::lock_guard lock(mutex_);
        return sent_.size();
    }
    git::StatusRead last() {
        std::lock_guard lock(mutex_);
        return sent_.back();
    }
    int waits() {
        std::lock_guard lock(mutex_);
        return waits_;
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
    std::condition_variable asked_;
    int asks_ = 0;
    int waits_ = 0;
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

TEST_F(GitWatchRepository, it_reads_the_status_only_when_asked_and_sends_only_a_changed_one) {
    box.make_project();
    // Staged before the watch starts, so that the commit is the one change.
    box.write("project/b.txt", "two\n");
    box.sh("project", "git add b.txt");
    RunningWatch watch(box.project());
    ASSERT_TRUE(RunningWatch::until([&] { return watch.waits() == 1; }));
    EXPECT_EQ(watch.polls(), 1) << "one read at the start";
    EXPECT_EQ(watch.sent(), 1u) << "the first status is sent";

    // A commit made elsewhere is not read until the watch is asked.
    box.sh("project", "git commit -qm 'made elsewhere'");
    EXPECT_EQ(watch.polls(), 1) << "the watch waits for an ask, never reading on its own";
    watch.ask();
    ASSERT_TRUE(RunningWatch::until([&] { return watch.waits() == 2; }));
    EXPECT_EQ(watch.polls(), 2);
    ASSERT_EQ(watch.sent(), 2u) << "the commit is seen";
    const git::StatusRead last = watch.last();
    const auto* committed = std::get_if<git::GitStatus>(&last);
    ASSERT_TRUE(committed);
    EXPECT_TRUE(committed->entries.empty());

    // Asked again with nothing changed: read, but not sent.
    watch.ask();
    ASSERT_TRUE(RunningWatch::until([&] { return watch.waits() == 3; }));
    EXPECT_EQ(watch.polls(), 3);
    EXPECT_EQ(watch.sent(), 2u) << "an unchanged status is not sent again";
}
