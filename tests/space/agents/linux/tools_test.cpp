#include "space/agents/tools.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "core/file.h"
#include "core/path.h"
#include "tests/plat/env_fixture.h"
#include "tests/core/temp_folder.h"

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
    const fs::path root = make_unique_temp_folder("tessaloo-locate");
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

namespace {

class AgentKeysLinux : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_unique_temp_folder("tessaloo-agent-keys-linux");
        env_.set("TESSALOO_DIR", dir_.string());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    ScopedEnv env_;
};

}  // namespace

TEST_F(AgentKeysLinux, a_sealing_key_others_can_read_saves_nothing) {
    // The user's sealing key is refused when it is not private to the user.
    ASSERT_TRUE(core::write_file_atomic((dir_ / "seal.key").string(), std::string(32, 'k')));
    fs::permissions(dir_ / "seal.key", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const agents::KeySaved saved = agents::save_agent_key(AgentKind::Codex, "sk-secret");
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.title, "The key was not saved");
    EXPECT_EQ(saved.text, "the system would not encrypt it");
    EXPECT_FALSE(fs::exists(dir_ / "keys" / "codex.key")) << "never written unsealed";
}

TEST_F(AgentKeysLinux, a_save_that_cannot_write_keeps_the_earlier_key) {
    ASSERT_TRUE(agents::save_agent_key(AgentKind::Codex, "sk-first").saved);
    // Files may not grow past a few bytes: the new key's write fails part way.
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 8;
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const agents::KeySaved saved = agents::save_agent_key(AgentKind::Codex, "sk-second");
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.title, "The key was not saved");
    EXPECT_EQ(agents::load_agent_key(AgentKind::Codex), "sk-first");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_ / "keys")) ++files;
    EXPECT_EQ(files, 1u) << "no half-written file is left beside it";
}
