#include "plat/cmdline.h"
#include "plat/pty.h"

#include <gtest/gtest.h>

using Env = std::vector<std::pair<std::string, std::string>>;

TEST(QuoteCommandWord, follows_the_command_line_convention) {
    struct Case {
        std::string word;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"C:\\tools\\x.exe", "C:\\tools\\x.exe"},
        {"a \"b\" c\\", "\"a \\\"b\\\" c\\\\\""},
        {"ends with\\", "\"ends with\\\\\""},
        {"", "\"\""},
        {"tab\there", "\"tab\there\""},
        {"x\\\\\"y", "\"x\\\\\\\\\\\"y\""},  // two backslashes before a quote double and escape it
        {"\\\\server\\share dir", "\"\\\\server\\share dir\""},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::quote_command_word(c.word), c.quoted) << c.word;
}

TEST(PaneEnvironment, overrides_filters_and_sorts_by_upper_cased_name) {
    Env inherited = {{"Path", "C:\\old"}, {"b_", "3"}, {"claude_code_session_id", "s"}, {"NO_COLOR", "1"},
                     {"a", "1"}, {"HOME", "h"}};
    Env overrides = {{"PATH", "C:\\new"}, {"B", "2"}};
    Env expected = {{"a", "1"}, {"B", "2"}, {"b_", "3"}, {"HOME", "h"}, {"PATH", "C:\\new"}};
    EXPECT_EQ(plat::pane_environment(inherited, overrides), expected);
}

TEST(PaneEnvironment, keeps_all_but_agent_session_variables) {
    for (std::string refused : {"NO_COLOR", "ClaudeCode", "CLAUDE_PID", "claude_code_messaging_token",
                                "CLAUDE_CODE_CHILD_NOTES_DIR"})
        EXPECT_FALSE(plat::keep_pane_variable(refused)) << refused;
    for (std::string kept : {"CLAUDE", "CLAUDE_CODE_API_KEY_HELPER", "PATH", "NO_COLORS", ""})
        EXPECT_TRUE(plat::keep_pane_variable(kept)) << kept;
}
