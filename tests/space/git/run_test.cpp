#include "space/git/run.h"

#include <gtest/gtest.h>

#include "plat/paths.h"

namespace {

TEST(GitMessage, FirstTellingLineWithoutItsPrefixes) {
    struct Case {
        const char* error;
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {"hint: one\nhint: two\nfatal: not a git repository\n", "", "not a git repository"},
        {"fatal: error: both go\n", "", "both go"},
        {"error: fatal: the second stays\n", "", "fatal: the second stays"},
        {"fatal: fatal: twice\n", "", "twice"},
        {"", "", "git failed"},
        {"  \n\t\n", "CONFLICT (content): in a.txt\n", "CONFLICT (content): in a.txt"},
        {"hint: only hints\n", "", "git failed"},
    };
    for (const Case& c : cases) EXPECT_EQ(git::git_message(c.error, c.output), c.message) << c.error;
}

TEST(GitMessage, NonblankLinesDropTrailingSpaceAndEmptyLines) {
    EXPECT_EQ(git::nonblank_lines("M\ta.txt  \n\n  \nA\tb c.txt\r\n"),
              (std::vector<std::string>{"M\ta.txt", "A\tb c.txt"}));
}

// Settings already handed to git through the environment stay; the monitor's
// comes after them.
TEST(GitEnvironment, MonitorOffFollowsTheSettingsAlreadyGiven) {
    struct Case {
        std::optional<std::string> count;
        git::EnvPairs env;
    };
    const Case cases[] = {
        {std::nullopt,
         {{"GIT_CONFIG_COUNT", "1"}, {"GIT_CONFIG_KEY_0", "core.fsmonitor"}, {"GIT_CONFIG_VALUE_0", "false"}}},
        {"2", {{"GIT_CONFIG_COUNT", "3"}, {"GIT_CONFIG_KEY_2", "core.fsmonitor"}, {"GIT_CONFIG_VALUE_2", "false"}}},
        {"two", {}},
    };
    const std::optional<std::string> saved = plat::env("GIT_CONFIG_COUNT");
    for (const Case& c : cases) {
        plat::set_env("GIT_CONFIG_COUNT", c.count);
        EXPECT_EQ(git::git_fsmonitor_off_env(), c.env) << c.count.value_or("unset");
    }
    plat::set_env("GIT_CONFIG_COUNT", saved);
}

}  // namespace
