#include "plat/captured.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "core/path.h"
#include "plat/paths.h"

namespace {

using namespace std::chrono_literals;

plat::CapturePlan child(std::vector<std::string> args) {
    plat::CapturePlan plan;
    plan.program = core::path_to_utf8(core::path_from_utf8(plat::program_path()).parent_path() / "capture_child.exe");
    plan.args = std::move(args);
    return plan;
}

// True once the process with this id has ended, waiting up to five seconds.
bool process_gone(DWORD id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) return true;
    const bool ended = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

TEST(RunCapturedWindows, gives_the_exit_status_and_both_outputs_exactly) {
    auto run = plat::run_captured(child({"say"}), 30s);
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_EQ(run->exit_code, 7);
    EXPECT_EQ(run->output, "out");
    EXPECT_EQ(run->error, "err");
    EXPECT_FALSE(run->timed_out);
}

TEST(RunCapturedWindows, drains_both_pipes_while_the_program_fills_them_in_turn) {
    auto run = plat::run_captured(child({"flood", "64"}), 60s);
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_FALSE(run->timed_out);
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(run->output, std::string(64 * 65536, 'o'));
    EXPECT_EQ(run->error, std::string(64 * 65536, 'e'));
}

TEST(RunCapturedWindows, gives_the_input_while_the_outputs_are_drained) {
    for (const std::string& input : {std::string("one\0two\r\n", 10), std::string(4 << 20, 'i')}) {
        plat::CapturePlan plan = child({"copy"});
        plan.input = input;
        auto run = plat::run_captured(plan, 60s);
        ASSERT_TRUE(run) << run.error().message;
        EXPECT_FALSE(run->timed_out);
        EXPECT_EQ(run->exit_code, 0);
        EXPECT_TRUE(run->output == input) << run->output.size() << " bytes came back";
    }
    // The input is never read: its writer ends with the program.
    plat::CapturePlan unread = child({"say"});
    unread.input = std::string(4 << 20, 'i');
    auto run = plat::run_captured(unread, 60s);
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_EQ(run->exit_code, 7);
}

TEST(RunCapturedWindows, a_program_past_its_limit_ends_with_the_child_it_started) {
    const auto started = std::chrono::steady_clock::now();
    auto run = plat::run_captured(child({"parent"}), 1000ms);
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_TRUE(run->timed_out);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1000ms);
    ASSERT_FALSE(run->output.empty()) << "the child's process id did not come back";
    EXPECT_TRUE(process_gone(static_cast<DWORD>(std::stoul(run->output))));
}

TEST(RunCapturedWindows, a_program_that_closed_its_outputs_still_keeps_the_limit) {
    auto run = plat::run_captured(child({"quiet"}), 500ms);
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_TRUE(run->timed_out);
    EXPECT_EQ(run->output, "");
}

TEST(RunCapturedWindows, stops_when_told_and_hands_output_on_as_it_comes) {
    std::string seen;
    plat::CaptureWatch watch;
    watch.on_output = [&](plat::CapturedStream which, std::string_view piece) {
        if (which == plat::CapturedStream::Output) seen += piece;
    };
    watch.keep_going = [&] { return seen.empty(); };
    auto run = plat::run_captured(child({"parent"}), 60s, watch);
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_TRUE(run->stopped);
    EXPECT_EQ(run->output, "");
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(process_gone(static_cast<DWORD>(std::stoul(seen))));
}

}  // namespace
