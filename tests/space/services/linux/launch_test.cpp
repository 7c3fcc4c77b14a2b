// Real launches through /bin/sh: lines from both pipes, one end with the
// exit code, and a caller that never waits for the process.
#include "space/services/launch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/tempdir.h"
#include "tests/space/services/events.h"

namespace {

using services::OutputEnded;
using services::ServiceEvent;

// Counts the ends, where a plain search would do for their presence, because a second end for the
// same run is as wrong as none.
std::size_t ends_in(const std::vector<ServiceEvent>& events) {
    return std::count_if(events.begin(), events.end(),
                         [](const ServiceEvent& e) { return std::holds_alternative<OutputEnded>(e.event); });
}

// Lines from two pipes have no fixed order between them, so a test that uses both compares sorted
// texts. The argument is a copy, which leaves the caller's order alone.
std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(ServiceLaunch, lines_of_both_pipes_then_one_end_with_the_exit_code) {
    TempDir dir;
    EventLog log;
    // Four ways a line can come: plain, on the error output with a carriage return, wrapped in
    // colour codes, and last without a line end. All four must arrive as bare text, and the
    // shell's exit code 3 with the end.
    const std::string script =
        R"(printf 'one\n'; printf 'two\r\n' >&2; printf '\033[31mbuild error\033[0m\n'; printf 'tail'; exit 3)";
    auto process = services::launch_service(
        services::service_command(script, core::path_to_utf8(dir.path), std::nullopt), log.notifier(), 11, 4);
    ASSERT_TRUE(process) << process.error();
    ASSERT_TRUE(log.wait_for_end());
    const auto events = log.snapshot();
    ASSERT_FALSE(events.empty());
    // An ASSERT, since the std::get below would throw on any other kind of event. It also holds
    // that no line comes after the end.
    ASSERT_TRUE(std::holds_alternative<OutputEnded>(events.back().event));
    EXPECT_EQ(std::get<OutputEnded>(events.back().event).exit_code, 3);
    EXPECT_EQ(ends_in(events), 1u);
    EXPECT_EQ(sorted(line_texts(events)), (std::vector<std::string>{"build error", "one", "tail", "two"}));
    for (const ServiceEvent& event : events) {
        EXPECT_EQ(event.project, "/project");
        EXPECT_EQ(event.id, 11u);
        EXPECT_EQ(event.run, 4u);
        // This line was printed to the normal output, so its error level can't have come from the
        // pipe it was read from.
        if (auto* line = std::get_if<services::OutputLine>(&event.event); line && line->text == "build error") {
            EXPECT_EQ(line->level, services::kLevelError);
        }
    }
}

TEST(ServiceLaunch, the_command_runs_in_its_folder_with_its_environment_and_no_input) {
    TempDir dir;
    EventLog log;
    const services::DatabaseEnvironment database{"postgres://localhost:5433/app", "/pg/bin"};
    // "10" is NO_COLOR and FORCE_COLOR printed with nothing between them. `${PATH%%:*}` keeps what
    // stands before the first colon, so the database's folder must come first in PATH. `read`
    // fails at the end of its input, which brings out "no input"; with an open input it would wait
    // instead.
    const std::string script =
        R"(pwd; echo "$NO_COLOR$FORCE_COLOR $DATABASE_URL"; echo "${PATH%%:*}"; echo "a \"b\" c" && read x || echo "no input")";
    auto process = services::launch_service(services::service_command(script, core::path_to_utf8(dir.path), database),
                                            log.notifier(), 1, 1);
    ASSERT_TRUE(process) << process.error();
    ASSERT_TRUE(log.wait_for_end());
    const auto events = log.snapshot();
    // Everything here goes through one pipe, so the order is fixed and the texts are compared
    // unsorted.
    EXPECT_EQ(line_texts(events),
              (std::vector<std::string>{core::path_to_utf8(std::filesystem::canonical(dir.path)),
                                        "10 postgres://localhost:5433/app", "/pg/bin", "a \"b\" c", "no input"}));
    EXPECT_EQ(std::get<OutputEnded>(events.back().event).exit_code, 0);
}

TEST(ServiceLaunch, a_child_that_closes_its_outputs_and_sleeps_never_blocks_the_caller) {
    EventLog log;
    // The shell closes both outputs and then becomes the sleep, so the pipes reach their end while
    // the process lives on. The end of the output alone therefore doesn't mean that the process
    // has ended.
    auto process = services::launch_service(
        services::service_command("exec >&- 2>&-; exec sleep 600", "", std::nullopt), log.notifier(), 1, 1);
    ASSERT_TRUE(process) << process.error();
    // The launch has returned while the process sleeps; stopping returns at
    // once too, and the end comes from the reader that waited for it.
    (*process)->stop();
    ASSERT_TRUE(log.wait_for_end());
    const auto events = log.snapshot();
    EXPECT_EQ(ends_in(events), 1u);
    // 137, the shell's way to tell of a process ended by signal 9, SIGKILL.
    EXPECT_EQ(std::get<OutputEnded>(events.back().event).exit_code, 128 + 9);
}

TEST(ServiceLaunch, a_grandchild_holding_a_pipe_never_blocks_the_caller_and_ends_with_the_tree) {
    EventLog log;
    // The shell exits right after its echo, but the sleep it left in the background has inherited
    // both pipes and keeps them from ending.
    auto process = services::launch_service(services::service_command("sleep 600 & echo started", "", std::nullopt),
                                            log.notifier(), 1, 1);
    ASSERT_TRUE(process) << process.error();
    ASSERT_TRUE(log.wait_for([](const auto& events) { return !line_texts(events).empty(); }));
    EXPECT_EQ(ends_in(log.snapshot()), 0u);  // the grandchild still holds the output open
    (*process)->stop();
    // The end can come only when the grandchild is gone too, so reaching it shows that the stop
    // took the whole tree and not just the shell.
    ASSERT_TRUE(log.wait_for_end());
    EXPECT_EQ(line_texts(log.snapshot()), std::vector<std::string>{"started"});
}

TEST(ServiceLaunch, a_process_that_cannot_start_is_an_error_and_sends_nothing) {
    EventLog log;
    // The working folder doesn't exist. The failure is told through the returned error alone: an
    // end event as well would report a run that never was.
    auto process = services::launch_service(
        services::service_command("echo unseen", "/nonexistent/folder/of/tests", std::nullopt), log.notifier(), 1, 1);
    ASSERT_FALSE(process);
    EXPECT_NE(process.error().find("No such file"), std::string::npos) << process.error();
    EXPECT_TRUE(log.snapshot().empty());
}

}  // namespace
