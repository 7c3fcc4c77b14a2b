// A hidden cmd.exe run: its line, then the end with the exit code.
#include "space/services/launch.h"

#include <gtest/gtest.h>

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

}  // namespace
