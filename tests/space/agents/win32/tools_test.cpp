#include "space/agents/tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;
using agents::AgentKind;

TEST(LocateAgentToolWindows, local_bin_wins_and_exe_comes_before_cmd) {
    const fs::path root = fs::temp_directory_path() / "tessaloo-locate";
    fs::remove_all(root);
    ScopedEnv env;
    env.set("USERPROFILE", (root / "profile").string());
    env.set("APPDATA", (root / "roaming").string());
    const std::string path = (root / "a").string() + ";;" + (root / "b").string();
    const auto make = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    };
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path), std::nullopt);
    make(root / "b" / "codex.cmd");
    make(root / "b" / "codex.exe");
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path), (root / "b" / "codex.exe").string());
    make(root / "roaming" / "npm" / "codex.cmd");
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path), (root / "roaming" / "npm" / "codex.cmd").string());
    make(root / "profile" / ".local" / "bin" / "codex.exe");
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path),
              (root / "profile" / ".local" / "bin" / "codex.exe").string());
    fs::remove_all(root);
}
