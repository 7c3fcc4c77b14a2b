#include "space/agents/commandline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;
using agents::AgentKind;
using agents::PaneShell;

TEST(AgentCommandLinux, the_bare_name_when_the_tools_folder_is_on_path_else_its_quoted_path) {
    const struct {
        PaneShell shell;
        const char* tool;
        const char* path;
        const char* word;
    } cases[] = {
        {PaneShell::Other, "/home/a/.local/bin/claude", "/usr/bin: /home/a/.local/bin/ :/bin", "claude"},
        {PaneShell::PowerShell, "/home/a/.local/bin/claude", "/home/a/.local/bin", "claude"},
        {PaneShell::Other, "/opt/it's/codex", "/usr/bin", "'/opt/it'\\''s/codex'"},
        {PaneShell::OwnShell, "/opt/it's/codex", "", "'/opt/it''s/codex'"},
        {PaneShell::PowerShell, "/opt/tools/codex", "/usr/bin::", "& '/opt/tools/codex'"},
        {PaneShell::Cmd, "/opt/tools/codex", "/opt/tool", "\"/opt/tools/codex\""},
        {PaneShell::Other, "/Home/a/claude", "/home/a", "'/Home/a/claude'"},  // Linux folders keep their case
    };
    for (const auto& c : cases) {
        const AgentKind kind = std::string(c.tool).ends_with("claude") ? AgentKind::ClaudeCode : AgentKind::Codex;
        EXPECT_EQ(agents::agent_command(kind, c.shell, c.tool, c.path), c.word) << c.tool << " in " << c.path;
    }
}

TEST(AgentCommandLinux, a_batch_shim_is_replaced_by_the_script_beside_it) {
    const fs::path dir = make_unique_temp_folder("tessaloo-shim");
    std::ofstream(dir / "codex") << "#!/bin/sh\n";
    std::ofstream(dir / "codex.cmd") << "@echo off\n";
    EXPECT_EQ(agents::agent_command(AgentKind::Codex, PaneShell::Other, (dir / "codex.cmd").string(), ""),
              "'" + (dir / "codex").string() + "'");
    fs::remove(dir / "codex");
    EXPECT_EQ(agents::agent_command(AgentKind::Codex, PaneShell::Other, (dir / "codex.cmd").string(), ""),
              "'" + (dir / "codex.cmd").string() + "'");
    fs::remove_all(dir);
}
