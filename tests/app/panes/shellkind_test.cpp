/*
 * Checks how a shell setting is classified and how the cd command and the quoting differ by kind.
 * The later calls take the setting itself, not the kind.
 */
#include "app/panes/shellkind.h"

#include <gtest/gtest.h>

using app::ShellKind;

TEST(ShellKind, classifies_the_configured_shell) {
    struct Case {
        std::optional<std::string> setting;
        ShellKind kind;
    };
    const Case cases[] = {
        {std::nullopt, ShellKind::OwnShell},
        {"C:\\Windows\\System32\\CMD.EXE", ShellKind::Cmd},
        {"cmd", ShellKind::Cmd},
        {"pwsh.exe -NoProfile", ShellKind::PowerShell},
        {"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", ShellKind::PowerShell},
        {"C:\\Program Files\\Git\\bin\\bash.exe", ShellKind::PosixShell},
        {"/usr/bin/zsh", ShellKind::PosixShell},
        {"tessaloo-shell", ShellKind::OwnShell},
        {"D:\\apps\\Tessaloo_Shell.exe", ShellKind::OwnShell},
    };
    for (const Case& c : cases) EXPECT_EQ(app::shell_kind(c.setting), c.kind) << c.setting.value_or("(none)");
}

TEST(ShellKind, cd_commands_and_quoting_per_kind) {
    const std::optional<std::string> own, cmd = "cmd.exe", ps = "pwsh", sh = "bash";
    // For a POSIX shell backslashes become slashes, and an apostrophe closes the quote, is escaped
    // and reopens it. The PowerShell and own forms double it; cmd keeps it, as it quotes with
    // double quotes. The final \r enters the command.
    EXPECT_EQ(app::cd_command(sh, "C:\\It's"), "cd 'C:/It'\\''s'\r");
    EXPECT_EQ(app::cd_command(cmd, "C:\\It's"), "cd /d \"C:\\It's\"\r");
    EXPECT_EQ(app::cd_command(ps, "C:\\It's"), "cd -LiteralPath 'C:\\It''s'\r");
    EXPECT_EQ(app::cd_command(own, "C:\\It's"), "cd 'C:\\It''s'\r");

    // Each line break character becomes one space, so \r\n leaves two; left in, it would end the
    // line early.
    EXPECT_EQ(app::shell_quote(sh, "two\r\nlines it's"), "'two  lines it'\\''s'");
    EXPECT_EQ(app::shell_quote(cmd, "say \"hi\"\n"), "\"say \"\"hi\"\" \"");
    EXPECT_EQ(app::shell_quote(own, "it's"), "'it''s'");
    EXPECT_EQ(app::shell_quote(ps, ""), "''");
    EXPECT_EQ(app::shell_quote(sh, ""), "''");
    EXPECT_EQ(app::shell_quote(cmd, ""), "\"\"");
}
