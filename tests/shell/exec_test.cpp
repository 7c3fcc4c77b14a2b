/*
 * Calls the shell's history, variable lookup and word expansion directly, each test on its own
 * ShellState. The lookup test also changes the process environment, so it puts back or removes the
 * values it sets.
 */
#include "shell/exec.h"

#include <gtest/gtest.h>

#include "plat/paths.h"

namespace shell {
namespace {

TEST(History, records_non_blank_lines_once_and_keeps_the_latest_500) {
    ShellState state;
    // Only a repeat of the line just before is dropped: the second ls goes, while the one after
    // pwd and the spaced one stay.
    for (const char* line : {"ls", "ls", "  ", "", "pwd", "ls", ";", " ls "}) record_history(state, line);
    EXPECT_EQ(state.history, (std::deque<std::string>{"ls", "pwd", "ls", ";", " ls "}));

    ShellState full;
    for (int i = 0; i < 501; ++i) record_history(full, "line " + std::to_string(i));
    ASSERT_EQ(full.history.size(), 500u);
    EXPECT_EQ(full.history.front(), "line 1");
    EXPECT_EQ(full.history.back(), "line 500");
}

TEST(LookupVariable, shell_values_first_then_environment_then_fallbacks) {
    ShellState state;
    plat::set_env("SHELL_LOOKUP_TEST", "from-env");
    EXPECT_EQ(lookup_variable(state, "SHELL_LOOKUP_TEST"), "from-env");
    state.variables["SHELL_LOOKUP_TEST"] = "mine";
    EXPECT_EQ(lookup_variable(state, "shell_lookup_test"), "mine");
    // An empty optional is a removal that hides the environment's from-env; erasing the key would
    // let it show again.
    state.variables["SHELL_LOOKUP_TEST"] = std::nullopt;
    EXPECT_EQ(lookup_variable(state, "SHELL_LOOKUP_TEST"), std::nullopt);
    plat::set_env("SHELL_LOOKUP_TEST", std::nullopt);

    EXPECT_EQ(lookup_variable(state, ""), std::nullopt);
    // PWD follows the current folder, whatever the environment says.
    std::optional<std::string> pwd = plat::env("PWD");
    plat::set_env("PWD", "/somewhere/stale");
    EXPECT_EQ(lookup_variable(state, "PWD"), current_folder());
    plat::set_env("PWD", pwd);
    // A removed HOME still answers with the home folder.
    state.variables["HOME"] = std::nullopt;
    EXPECT_EQ(lookup_variable(state, "HOME"), plat::home_dir());
}

TEST(ExpandWord, values_never_carry_wildcards) {
    ShellState state;
    state.variables["A"] = "*";
    state.last_status = -3;
    auto parsed = parse_line("x*$A\"*\"$?");
    ASSERT_TRUE(parsed);
    // Six characters: x, the typed star, the star from A, the quoted star, then - and 3. Just the
    // typed one at index 1 may match names.
    GlobText chars = expand_word(state, (*parsed)[0].pipeline[0].words[0]);
    EXPECT_EQ(chars_to_text(chars), "x***-3");
    ASSERT_EQ(chars.size(), 6u);
    EXPECT_TRUE(chars[1].wildcard);
    EXPECT_FALSE(chars[2].wildcard);
    EXPECT_FALSE(chars[3].wildcard);
}

}  // namespace
}  // namespace shell
