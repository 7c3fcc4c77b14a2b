// A hidden cmd.exe run: its line, then the end with the exit code; Stop
// ends the whole tree, a child started in the background included.
#include "space/services/launch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/space/services/events.h"

namespace {

TEST(ServiceLaunchWindows, a_hidden_cmd_echo_gives_its_line_and_the_end) {
    EventLog log;
    auto process = services::launch_service(
        services::service_command("echo \"quoted\" && echo second", "", std::nullopt), log.notifier(), 3, 1);
    ASSERT_TRUE(process) << process.error();
    ASSERT_TRUE(log.wait_for_end());
    const auto events = log.snapshot();
    EXPECT_EQ(line_texts(events), (std::vector<std::string>{"\"quoted\" ", "second"}));
    ASSERT_TRUE(std::holds_alternative<services::OutputEnded>(events.back().event));
    EXPECT_EQ(std::get<services::OutputEnded>(events.back().event).exit_code, 0);
    EXPECT_TRUE((*process)->has_job());
}

TEST(ServiceLaunchWindows, stop_ends_a_child_started_in_the_background) {
    EventLog log;
    // The background ping holds the output too: the end comes only once it
    // has gone, long before its 300 s are up.
    auto process = services::launch_service(
        services::service_command("start /b ping -n 300 127.0.0.1 & echo started & ping -n 300 127.0.0.1 >nul", "",
                                  std::nullopt),
        log.notifier(), 4, 1);
    ASSERT_TRUE(process) << process.error();
    ASSERT_TRUE(log.wait_for([](const auto& events) {
        const auto texts = line_texts(events);
        return std::find(texts.begin(), texts.end(), "started ") != texts.end() ||
               std::find(texts.begin(), texts.end(), "started") != texts.end();
    })) << "the command did not start";
    (*process)->stop();
    ASSERT_TRUE(log.wait_for_end()) << "a child of the command still holds the output";
}

}  // namespace
