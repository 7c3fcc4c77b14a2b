#include "space/agents/tools.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file.h"
#include "core/path.h"
#include "plat/seal.h"
#include "tests/plat/env_fixture.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;
using agents::AgentKind;

namespace {

class AgentKeys : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_unique_temp_folder("tessaloo-agent-keys");
        env_.set("TESSALOO_DIR", core::path_to_utf8(dir_));
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    ScopedEnv env_;
};

}  // namespace

TEST_F(AgentKeys, a_saved_key_is_sealed_on_disk_and_loads_trimmed) {
    EXPECT_EQ(agents::load_agent_key(AgentKind::ClaudeCode), std::nullopt) << "no key saved yet";
    const agents::KeySaved saved = agents::save_agent_key(AgentKind::ClaudeCode, "  sk-ant-123\n");
    ASSERT_TRUE(saved.saved) << saved.text;
    EXPECT_EQ(saved.title, "Claude Code key saved");
    EXPECT_EQ(saved.text, "The manager uses it from its next start.");
    EXPECT_EQ(agents::agent_key_path(AgentKind::ClaudeCode), core::path_to_utf8(dir_ / "keys" / "claude.key"));
    auto on_disk = core::read_file(agents::agent_key_path(AgentKind::ClaudeCode));
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->find("sk-ant-123"), std::string::npos) << "never plain text on disk";
    EXPECT_EQ(agents::load_agent_key(AgentKind::ClaudeCode), "sk-ant-123");
    EXPECT_EQ(agents::load_agent_key(AgentKind::Codex), std::nullopt) << "each tool has its own key";
}

TEST_F(AgentKeys, blank_damaged_or_unsealed_keys_count_as_none) {
    ASSERT_TRUE(agents::save_agent_key(AgentKind::Codex, " \n\t ").saved);
    EXPECT_EQ(agents::load_agent_key(AgentKind::Codex), std::nullopt);
    ASSERT_TRUE(core::write_file_atomic(agents::agent_key_path(AgentKind::Codex), "sk-plain"));
    EXPECT_EQ(agents::load_agent_key(AgentKind::Codex), std::nullopt) << "plain text is not a sealed key";
    auto sealed = plat::seal_data("caf\xE9", true);
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(core::write_file_atomic(agents::agent_key_path(AgentKind::Codex), *sealed));
    EXPECT_EQ(agents::load_agent_key(AgentKind::Codex), std::nullopt) << "not UTF-8";
}

TEST_F(AgentKeys, a_codex_key_replaces_the_earlier_one_and_a_file_in_the_way_is_reported) {
    ASSERT_TRUE(agents::save_agent_key(AgentKind::Codex, "sk-first").saved);
    const agents::KeySaved saved = agents::save_agent_key(AgentKind::Codex, "sk-second");
    ASSERT_TRUE(saved.saved) << saved.text;
    EXPECT_EQ(saved.title, "Codex key saved");
    auto on_disk = core::read_file(core::path_to_utf8(dir_ / "keys" / "codex.key"));
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->find("sk-second"), std::string::npos) << "never plain text on disk";
    EXPECT_EQ(agents::load_agent_key(AgentKind::Codex), "sk-second");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "keys")) names.push_back(core::path_to_utf8(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{"codex.key"}) << "no temporary file is left";

    fs::remove_all(dir_ / "keys");
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(dir_ / "keys"), "in the way"));
    const agents::KeySaved blocked = agents::save_agent_key(AgentKind::Codex, "sk-third");
    EXPECT_FALSE(blocked.saved);
    EXPECT_EQ(blocked.title, "The key was not saved");
    EXPECT_FALSE(blocked.text.empty()) << "the system's reason is shown";
    EXPECT_EQ(blocked.text.find("sk-third"), std::string::npos);
    EXPECT_EQ(*core::read_file(core::path_to_utf8(dir_ / "keys")), "in the way");
}

TEST(AgentInstall, the_script_installs_through_npm_and_never_runs_downloaded_code) {
    for (bool windows : {false, true})
        for (AgentKind kind : {AgentKind::ClaudeCode, AgentKind::Codex}) {
            const std::string script = agents::install_script(kind, windows);
            const std::string package = kind == AgentKind::Codex ? "@openai/codex" : "@anthropic-ai/claude-code";
            EXPECT_NE(script.find("install -g " + package), std::string::npos) << script;
            EXPECT_EQ(script.find("Invoke-Expression"), std::string::npos);
            EXPECT_EQ(script.find("Invoke-RestMethod"), std::string::npos);
            EXPECT_EQ(script.find("| sh"), std::string::npos);
            const std::string minimum = kind == AgentKind::Codex ? "20" : "18";
            const std::string check = windows ? "Use-Node '" + std::string(kind == AgentKind::Codex ? "Codex" : "Claude Code") + "' " + minimum
                                              : "Node.js " + minimum + " or newer";
            EXPECT_NE(script.find(check), std::string::npos) << "the Node check names its minimum";
        }
    EXPECT_NE(agents::install_script(AgentKind::Codex, true).find("Write-Host 'Codex is installed.' -ForegroundColor Green"),
              std::string::npos);
}

TEST(AgentInstall, each_install_writes_its_script_in_a_new_folder) {
    auto first = agents::install_command(AgentKind::Codex);
    auto second = agents::install_command(AgentKind::Codex);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The script's path is the last word, quoted one way or the other.
    std::string path = first->substr(first->find_first_of("'\"") + 1);
    path.pop_back();
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_TRUE(fs::path(path).filename().string().starts_with("tessaloo-install-codex"));
    fs::remove_all(fs::path(path).parent_path());
    std::string other = second->substr(second->find_first_of("'\"") + 1);
    other.pop_back();
    fs::remove_all(fs::path(other).parent_path());
}
