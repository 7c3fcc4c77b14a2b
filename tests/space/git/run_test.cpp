#include "space/git/run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "plat/paths.h"
#include "tests/plat/env_fixture.h"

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

// Variables that would point git at another repository or at other
// settings go; git's others and everything else stay.
TEST(GitEnvironment, RedirectingVariablesAreNamedWhole) {
    const std::pair<const char*, bool> cases[] = {
        {"GIT_DIR", true},
        {"GIT_WORK_TREE", true},
        {"GIT_INDEX_FILE", true},
        {"GIT_OBJECT_DIRECTORY", true},
        {"GIT_ALTERNATE_OBJECT_DIRECTORIES", true},
        {"GIT_COMMON_DIR", true},
        {"GIT_NAMESPACE", true},
        {"GIT_CEILING_DIRECTORIES", true},
        {"GIT_CONFIG", true},
        {"GIT_CONFIG_GLOBAL", true},
        {"GIT_CONFIG_SYSTEM", true},
        {"GIT_CONFIG_COUNT", true},
        {"GIT_CONFIG_KEY_0", true},
        {"GIT_CONFIG_VALUE_12", true},
        {"GIT_CONFIG_PARAMETERS", true},
        {"GIT_CONFIG_KEY_", false},
        {"GIT_CONFIG_NOSYSTEM", false},
        {"GIT_DIRECTORY", false},
        {"GIT_DIR_", false},
        {"MY_GIT_DIR", false},
        {"GIT_TERMINAL_PROMPT", false},
        {"GIT_SSH_COMMAND", false},
        {"GIT_AUTHOR_NAME", false},
        {"PATH", false},
        {"", false},
    };
    for (const auto& [name, redirects] : cases) EXPECT_EQ(git::redirects_git(name), redirects) << name;
}

TEST(GitEnvironment, ThisProcesssRedirectsAreRemovedAndTheGivenSetAfter) {
    ScopedEnv env;
    env.set("GIT_DIR", "/elsewhere/.git");
    env.set("GIT_CONFIG_KEY_3", "core.fsmonitor");
    env.set("GIT_SSH_COMMAND", "ssh -v");
    const plat::EnvChanges changes = git::git_environment({{"GIT_TERMINAL_PROMPT", "0"}, {"GIT_DIR", "/given"}});
    auto position = [&](const std::string& name, const std::optional<std::string>& value) {
        auto at = std::find(changes.begin(), changes.end(), std::pair<std::string, std::optional<std::string>>(name, value));
        return at == changes.end() ? -1 : static_cast<int>(at - changes.begin());
    };
    EXPECT_GE(position("GIT_DIR", std::nullopt), 0);
    EXPECT_GE(position("GIT_CONFIG_KEY_3", std::nullopt), 0);
    // What the caller sets comes after what is removed, so it holds.
    EXPECT_GT(position("GIT_DIR", "/given"), position("GIT_DIR", std::nullopt));
    EXPECT_GE(position("GIT_TERMINAL_PROMPT", "0"), 0);
    for (const auto& [name, value] : changes) EXPECT_NE(name, "GIT_SSH_COMMAND");
}

// The GitHub CLI's git gets the monitor switched off as its only setting
// from the environment, whatever this process's environment holds.
TEST(GitEnvironment, MonitorOffIsTheOnlySettingTheGithubCliPassesOn) {
    const git::EnvPairs monitor_off = {
        {"GIT_CONFIG_COUNT", "1"}, {"GIT_CONFIG_KEY_0", "core.fsmonitor"}, {"GIT_CONFIG_VALUE_0", "false"}};
    for (const std::optional<std::string>& count : {std::optional<std::string>(), std::optional<std::string>("2"),
                                                   std::optional<std::string>("two")}) {
        ScopedEnv env;
        env.set("GIT_CONFIG_COUNT", count);
        env.set("GIT_CONFIG_KEY_1", "core.pager");
        EXPECT_EQ(git::git_fsmonitor_off_env(), monitor_off) << count.value_or("unset");
        const plat::EnvChanges gh = git::gh_command().env;
        std::optional<std::string> last_count = std::string("never set");
        bool key_1_removed = false;
        for (const auto& [name, value] : gh) {
            if (name == "GIT_CONFIG_COUNT") last_count = value;
            if (name == "GIT_CONFIG_KEY_1") key_1_removed = !value;
        }
        EXPECT_EQ(last_count, "1") << count.value_or("unset");
        EXPECT_TRUE(key_1_removed) << count.value_or("unset");
    }
}

}  // namespace
