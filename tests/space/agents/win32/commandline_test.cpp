#include "space/agents/commandline.h"

#include <gtest/gtest.h>

using agents::AgentKind;
using agents::PaneShell;

TEST(AgentCommandWindows, path_folders_compare_without_case_or_trailing_backslash) {
    const char* path = "C:\\Windows;C:\\Users\\a\\AppData\\Roaming\\npm\\";
    const struct {
        PaneShell shell;
        const char* tool;
        const char* word;
    } cases[] = {
        {PaneShell::PowerShell, "c:\\users\\a\\appdata\\roaming\\npm\\claude.cmd", "claude.cmd"},
        {PaneShell::Cmd, "c:\\users\\a\\appdata\\roaming\\npm\\claude.cmd", "claude"},
        {PaneShell::OwnShell, "c:\\users\\a\\appdata\\roaming\\npm\\claude.CMD", "claude"},
        {PaneShell::PowerShell, "C:\\Users\\a\\.local\\bin\\claude.exe", "& 'C:\\Users\\a\\.local\\bin\\claude.exe'"},
        {PaneShell::Cmd, "C:\\Users\\a\\.local\\bin\\claude.exe", "\"C:\\Users\\a\\.local\\bin\\claude.exe\""},
        {PaneShell::OwnShell, "C:\\O'Neil\\codex.exe", "'C:\\O''Neil\\codex.exe'"},
        {PaneShell::Other, "C:\\tools\\codex.exe", "'C:/tools/codex.exe'"},
    };
    for (const auto& c : cases) {
        const AgentKind kind = std::string(c.tool).find("claude") != std::string::npos ? AgentKind::ClaudeCode : AgentKind::Codex;
        EXPECT_EQ(agents::agent_command(kind, c.shell, c.tool, path), c.word) << c.tool;
    }
}
