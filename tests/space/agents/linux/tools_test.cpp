#include "space/agents/tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;
using agents::AgentKind;

namespace {

void tool_at(const fs::path& path, bool runnable = true) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, runnable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace

TEST(LocateAgentTool, searches_local_bin_then_npm_then_path_for_a_runnable_file) {
    const fs::path root = fs::temp_directory_path() / "tessaloo-locate";
    fs::remove_all(root);
    ScopedEnv env;
    env.set("HOME", (root / "home").string());
    env.set("NPM_CONFIG_PREFIX", (root / "npm").string());
    env.set("npm_config_prefix", std::nullopt);
    const std::string path = (root / "a").string() + "::" + (root / "b").string();

    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path), std::nullopt);
    tool_at(root / "b" / "codex");
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path), (root / "b" / "codex").string())
        << "an empty PATH entry is skipped";
    tool_at(root / "a" / "codex", false);
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path), (root / "b" / "codex").string())
        << "a file without an execute bit is not a program";
    tool_at(root / "npm" / "bin" / "codex");
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path), (root / "npm" / "bin" / "codex").string());
    tool_at(root / "home" / ".local" / "bin" / "codex");
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::Codex, path), (root / "home" / ".local" / "bin" / "codex").string());
    EXPECT_EQ(agents::locate_agent_tool(AgentKind::ClaudeCode, path), std::nullopt);
    fs::remove_all(root);
}
