/*
 * Checks that the name tables fold ASCII case, and that not_found adds the PowerShell hint only to
 * names it takes for PowerShell commands.
 */
#include "shell/names.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(Names, tables_compare_in_ascii_lower_case) {
    EXPECT_TRUE(is_state_builtin("CD"));
    EXPECT_TRUE(is_standalone_builtin("Echo"));
    EXPECT_TRUE(is_cmd_command("DEL"));
    EXPECT_FALSE(is_standalone_builtin("cd"));
    EXPECT_FALSE(is_state_builtin("ls"));
}

TEST(Names, powershell_commands_get_a_hint) {
    const char* hinted[] = {"irm", "Get-ChildItem", "gci", "Set-ExecutionPolicy", "WHERE"};
    for (const char* name : hinted) {
        Failure f = not_found(name);
        EXPECT_TRUE(f.not_found);
        EXPECT_EQ(f.message, "command not found: " + std::string(name) +
                                 " (a PowerShell command; run the line in PowerShell: powershell -c \"...\")");
    }
    // Near misses that get no hint: a lower-case verb, a one-letter verb, an empty noun, a second
    // hyphen and an underscore in the noun.
    const char* plain[] = {"get-childitem", "G-Item", "Get-", "Get-Item-X", "nosuch", "Get-It_em"};
    for (const char* name : plain) EXPECT_EQ(not_found(name).message, "command not found: " + std::string(name));
}

}  // namespace
}  // namespace shell
