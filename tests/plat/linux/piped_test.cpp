// A piped child lives until its job is ended or the program ends, never only
// as long as the thread that started it.

#include "plat/piped.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "plat/paths.h"

namespace {

constexpr char kProgramVariable[] = "TESSALOO_TEST_PIPED_PROGRAM";
constexpr auto kPatience = std::chrono::seconds(10);

// Starts `cat` from a thread of its own and returns once that thread has
// ended and the system has finished with it (its entry under /proc/self/task
// is gone), so that any signal its end sends has been sent.
void start_cat_from_a_finished_thread(std::optional<plat::PipedChild>& child) {
    std::optional<std::expected<plat::PipedChild, plat::SysError>> started;
    pid_t thread_id = 0;
    std::thread starter([&] {
        thread_id = ::gettid();
        plat::PipedLaunch launch;
        launch.program = "/bin/cat";
        started = plat::start_piped(launch);
    });
    starter.join();
    ASSERT_TRUE(*started) << started->error().message;
    child = std::move(**started);
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(thread_id);
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (std::filesystem::exists(task)) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the starting thread never went";
        std::this_thread::yield();
    }
}

// Whether cat still runs: a line written to it comes back.
bool answers(plat::PipedChild& child) {
    if (!plat::write_stream(child.input, "ping\n")) return false;
    std::string got;
    char buffer[16];
    while (got.size() < 5) {
        auto n = plat::read_stream(child.output, buffer, sizeof buffer);
        if (!n || *n == 0) return false;
        got.append(buffer, *n);
    }
    return got == "ping\n";
}

TEST(PipedChild, outlives_the_thread_that_started_it) {
    plat::report_broken_pipes_as_errors();
    std::optional<plat::PipedChild> child;
    ASSERT_NO_FATAL_FAILURE(start_cat_from_a_finished_thread(child));
    EXPECT_TRUE(answers(*child)) << "the child ended with the thread that started it";
    child->job.end_job();
    (void)child->process.wait();
}

// Run by the test below as a program of its own: starts cat from a thread
// that ends, says cat's process id, and ends when its input does, leaving
// cat to the program's end alone.
TEST(PipedChildOfProgram, starts_cat_from_a_thread_that_ends) {
    if (!plat::env(kProgramVariable)) GTEST_SKIP() << "only run as the program of the test below";
    plat::report_broken_pipes_as_errors();
    std::optional<plat::PipedChild> child;
    ASSERT_NO_FATAL_FAILURE(start_cat_from_a_finished_thread(child));
    ASSERT_TRUE(answers(*child)) << "the child ended with the thread that started it";
    std::printf("cat-pid=%ld\n", static_cast<long>(child->job.release()));
    std::fflush(stdout);
    char rest[64];
    while (plat::read_std_input(rest, sizeof rest).value_or(0) > 0) {
    }
}

TEST(PipedChild, ends_with_the_program_that_started_it) {
    auto input = plat::make_pipe();
    auto output = plat::make_pipe();
    ASSERT_TRUE(input && output);
    plat::LaunchPlan plan;
    plan.program = plat::program_path();
    plan.args = {"--gtest_filter=PipedChildOfProgram.*"};
    plan.env = {{kProgramVariable, "1"}};
    auto program = plat::start_process(plan, {&input->read, &output->write, nullptr});
    ASSERT_TRUE(program) << program.error().message;
    input->read.close();
    output->write.close();

    std::string said;
    long cat = 0;
    char buffer[4096];
    while (cat == 0) {
        auto n = plat::read_stream(output->read, buffer, sizeof buffer);
        if (!n || *n == 0) break;
        said.append(buffer, *n);
        if (auto at = said.find("cat-pid="); at != std::string::npos && said.find('\n', at) != std::string::npos)
            cat = std::stol(said.substr(at + 8));
    }
    ASSERT_GT(cat, 0) << said;
    const int watch = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(cat), 0));
    if (watch < 0 && errno == ENOSYS) {
        input->write.close();
        (void)program->wait();
        GTEST_SKIP() << "this kernel cannot watch another process's end (pidfd_open)";
    }
    ASSERT_GE(watch, 0) << "cat was gone before its program ended";

    input->write.close();  // the program ends now
    said += plat::read_to_end(output->read);
    auto status = program->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << said;
    pollfd ended{watch, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())), 1)
        << "cat outlived the program that started it";
    ::close(watch);
}

}  // namespace
