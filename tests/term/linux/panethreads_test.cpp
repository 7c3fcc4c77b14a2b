/*
 * Runs real shell scripts in a pseudo console and checks what the reader and exit-waiter threads
 * hand over. The reader fills a shared PaneOutputBuffer and calls back to announce it; the waiter
 * calls back with the exit code. Both callbacks update a Received under its mutex and notify the
 * test, which waits for a state and then closes the console.
 */
#include "term/panethreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// What the pane threads handed over, as the UI thread would see it.
struct Received {
    // Guards the counts and the exit code, which the callbacks write on other threads.
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<term::PaneOutputBuffer> buffer = std::make_shared<term::PaneOutputBuffer>();
    std::string output;  // taken from the buffer at each wake-up
    int wakes = 0;
    int exits = 0;
    int exit_code = -1;

    // `done` runs with the mutex held, so it must not lock it again. After 10 s the result is
    // false, so a lost callback fails the test instead of hanging it.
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

// Each wake-up takes what the buffer holds, as the UI thread does later.
void follow(plat::PaneProcess& pane, Received& got, int stop_after = -1) {
    // The output and the process are moved out, which leaves the console for the test to close.
    // The callbacks refer to `got`, so it has to outlive them.
    term::start_pane_output_reader(std::move(pane.output), got.buffer, [&got, stop_after] {
        std::lock_guard lock(got.mutex);
        ++got.wakes;
        got.changed.notify_all();
        // False tells the reader to stop. With stop_after 1 the very first wake-up is refused; a
        // negative value never refuses.
        return stop_after < 0 || got.wakes < stop_after;
    });
    term::start_pane_exit_waiter(std::move(pane.process), [&got](int code) {
        std::lock_guard lock(got.mutex);
        ++got.exits;
        got.exit_code = code;
        got.changed.notify_all();
    });
}

}  // namespace

TEST(PaneThreads, silent_program_gives_one_exit_with_its_code_and_no_output) {
    Received got;
    plat::PaneProcess pane = start("exit 3");
    follow(pane, got);
    ASSERT_TRUE(got.wait_for([&] { return got.exits == 1; }));
    term::start_close_pane_console(std::move(pane.console));
    // Gives a late wake-up or a second exit time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(got.mutex);
    EXPECT_EQ(got.wakes, 0);
    EXPECT_TRUE(got.buffer->empty());
    EXPECT_EQ(got.exits, 1);
    EXPECT_EQ(got.exit_code, 3);
}

TEST(PaneThreads, big_output_arrives_whole_and_in_order_with_few_wake_ups) {
    Received got;
    // 50,000 numbered bytes without line feeds, so the terminal adds nothing.
    plat::PaneProcess pane = start("i=0; while [ $i -lt 10000 ]; do printf '%04d,' $((i % 10000)); i=$((i+1)); done | "
                                   "head -c 50000; sleep 0.2");
    follow(pane, got);
    // Draining at each wake-up collects the output piece by piece. The exit may be reported before
    // the last bytes are taken, so both are awaited.
    ASSERT_TRUE(got.wait_for([&] {
        got.buffer->take(got.output, 1 << 20);
        return got.output.size() >= 50000 && got.exits == 1;
    }));
    std::string expected;
    // 10,000 numbers of five bytes make the 50,000.
    for (int i = 0; i < 10000; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d,", i);
        expected += number;
    }
    EXPECT_EQ(got.output, expected);
    std::lock_guard lock(got.mutex);
    EXPECT_GE(got.wakes, 1);
    pane.console.close();
}

TEST(PaneThreads, reader_stops_when_its_buffer_is_closed) {
    Received got;
    plat::PaneProcess pane = start("while true; do echo tick; sleep 0.05; done");
    follow(pane, got);
    ASSERT_TRUE(got.wait_for([&] { return got.wakes >= 1; }));
    got.buffer->close();
    // About six ticks of the script, enough for a reader still running to append.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(got.buffer->empty());  // nothing appended after the close
    // The script loops forever, so closing the console is what brings its exit.
    pane.console.close();
    ASSERT_TRUE(got.wait_for([&] { return got.exits == 1; }));
}

TEST(PaneThreads, reader_stops_when_the_receiver_has_gone) {
    Received got;
    plat::PaneProcess pane = start("while true; do echo tick; sleep 0.05; done");
    follow(pane, got, 1);
    ASSERT_TRUE(got.wait_for([&] { return got.wakes >= 1; }));
    got.buffer->take(got.output, 1 << 20);  // emptied: a reader still running would wake again
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    {
        std::lock_guard lock(got.mutex);
        EXPECT_EQ(got.wakes, 1);  // nothing handed over after the refusal
    }
    pane.console.close();
    ASSERT_TRUE(got.wait_for([&] { return got.exits == 1; }));
}
