// Asking a child whether it has ended gives nothing while it runs and its
// exit code once it has, without waiting.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "plat/piped.h"

namespace {

// Asks until the child has ended; nothing when it has not within ten seconds.
std::optional<std::int32_t> exit_code_once_ended(plat::Child& child) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        auto asked = child.try_wait();
        if (!asked) return std::nullopt;
        if (*asked) return **asked;
        std::this_thread::yield();
    }
    return std::nullopt;
}

TEST(TryWait, gives_nothing_while_the_child_runs_and_its_code_once_it_ends) {
    plat::PipedLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", "read line; exit 3"};
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    auto running = child->process.try_wait();
    ASSERT_TRUE(running) << running.error().message;
    EXPECT_EQ(*running, std::nullopt);  // it waits for a line that has not come
    child->input.close();
    EXPECT_EQ(exit_code_once_ended(child->process), 3);
    EXPECT_FALSE(child->process.try_wait()) << "an ended child was asked about again";
}

TEST(TryWait, has_ended_answers_without_taking_the_exit_code) {
    plat::PipedLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", "read line; exit 5"};
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    EXPECT_FALSE(child->process.has_ended());  // it waits for a line that has not come
    child->input.close();
    ASSERT_TRUE(child->process.wait_ended());
    EXPECT_TRUE(child->process.has_ended());
    EXPECT_EQ(child->process.wait(), 5);  // the code is still there to take
}

}  // namespace
