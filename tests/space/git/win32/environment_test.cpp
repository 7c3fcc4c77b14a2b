// Windows reads its environment's names whatever their case, and so does
// git there: a redirect spelt in any case is left out of git's environment.
#include "space/git/run.h"

#include <gtest/gtest.h>

#include "tests/plat/env_fixture.h"

TEST(GitEnvironmentWindows, redirects_in_any_case_are_removed) {
    ScopedEnv env;
    env.set("Git_Dir", "C:\\elsewhere\\.git");
    env.set("git_config_parameters", "'core.pager'='more'");
    env.set("Git_Ssh_Command", "ssh -v");
    std::vector<std::string> removed;
    for (const auto& [name, value] : git::git_environment())
        if (!value) removed.push_back(name);
    auto has = [&](std::string_view upper) {
        for (const std::string& name : removed) {
            std::string folded = name;
            for (char& c : folded)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (folded == upper) return true;
        }
        return false;
    };
    EXPECT_TRUE(has("GIT_DIR"));
    EXPECT_TRUE(has("GIT_CONFIG_PARAMETERS"));
    EXPECT_FALSE(has("GIT_SSH_COMMAND"));
}
