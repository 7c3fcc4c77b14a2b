#include "term/panethreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// What the pane threads handed over, as the UI thread would see it.
struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> chunks;
    int exits = 0;
    bool reader_done = false;

    bool wait_for(auto done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(); });
    }
};

plat::PaneProcess start(const std::string& script) {
    plat::PaneLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", script};
    auto opened = plat::open_pseudo_console(launch);
    if (!opened) {
        ADD_FAILURE() << opened.error();
        return {};  // no pane: the test's reads end at once
    }
    return std::move(*opened);
}

void follow(plat::PaneProcess& pane, Received& got, int stop_after = -1) {
    term::start_pane_output_reader(std::move(pane.output), [&got, stop_after](std::string bytes) {
        std::lock_guard lock(got.mutex);
        got.chunks.push_back(std::move(bytes));
        got.changed.notify_all();
        return stop_after < 0 || static_cast<int>(got.chunks.size()) < stop_after;
    });
    term::start_pane_exit_waiter(std::move(pane.process), [&got] {
        std::lock_guard lock(got.mutex);
        ++got.exits;
        got.changed.notify_all();
    });
}

}  // namespace

TEST(PaneThreads, silent_program_gives_one_exit_and_no_output) {
    Received got;
    plat::PaneProcess pane = start("exit 0");
    follow(pane, got);
    ASSERT_TRUE(got.wait_for([&] { return got.exits == 1; }));
    term::start_close_pane_console(std::move(pane.console));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(got.mutex);
    EXPECT_TRUE(got.chunks.empty());
    EXPECT_EQ(got.exits, 1);
}

TEST(PaneThreads, big_output_comes_in_chunks_of_at_most_8192_bytes) {
    Received got;
    // 50,000 bytes without line feeds, so the terminal adds nothing.
    plat::PaneProcess pane = start("head -c 50000 /dev/zero | tr '\\0' x; sleep 0.2");
    follow(pane, got);
    auto total = [&] {
        std::size_t n = 0;
        for (auto& c : got.chunks) n += c.size();
        return n;
    };
    ASSERT_TRUE(got.wait_for([&] { return total() >= 50000 && got.exits == 1; }));
    std::lock_guard lock(got.mutex);
    EXPECT_GT(got.chunks.size(), 1u);
    for (auto& chunk : got.chunks) {
        EXPECT_GE(chunk.size(), 1u);
        EXPECT_LE(chunk.size(), term::kPaneReadSize);
    }
    EXPECT_EQ(total(), 50000u);
    pane.console.close();
}

TEST(PaneThreads, reader_stops_when_the_receiver_has_gone) {
    Received got;
    plat::PaneProcess pane = start("while true; do echo tick; sleep 0.05; done");
    follow(pane, got, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    {
        std::lock_guard lock(got.mutex);
        EXPECT_EQ(got.chunks.size(), 1u);  // nothing handed over after the refusal
    }
    pane.console.close();
    ASSERT_TRUE(got.wait_for([&] { return got.exits == 1; }));
}
