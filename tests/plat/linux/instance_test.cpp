#include "plat/instance.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "../env_fixture.h"
#include "plat/events.h"
#include "plat/paths.h"

extern char** environ;

namespace {

constexpr char second_start_variable[] = "TESSALOO_TEST_SECOND_INSTANCE";

// Run by the test below in a second process of this same program file.
TEST(SingleInstanceSecondStart, AsksTheRunningInstanceToShowItself) {
    if (!plat::env(second_start_variable)) GTEST_SKIP() << "only run as the second process of the test below";
    EXPECT_TRUE(plat::ensure_single_instance());
}

TEST(SingleInstance, ASecondStartOfTheSameProgramShowsTheFirstAndEnds) {
    namespace fs = std::filesystem;
    fs::path runtime = fs::temp_directory_path() / ("tessaloo-instance-" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.string());

    ASSERT_FALSE(plat::ensure_single_instance());  // this process is the first

    env.set(second_start_variable, "1");
    std::string self = plat::program_path();
    std::string filter = "--gtest_filter=SingleInstanceSecondStart.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);

    bool shown = false;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    plat::run_event_loop([&](const plat::WindowEvent& e) {
        if (std::holds_alternative<plat::ev::ShowApp>(e)) {
            shown = true;
            return plat::LoopControl::exit();
        }
        if (std::chrono::steady_clock::now() > give_up) return plat::LoopControl::exit();
        return plat::LoopControl::wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
    });
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second start did not hand over";
    fs::remove_all(runtime);
}

}  // namespace
