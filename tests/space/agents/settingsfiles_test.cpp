#include "space/agents/settingsfiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file.h"
#include "core/path.h"
#include "tests/plat/env_fixture.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class AgentSettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = make_unique_temp_folder("tessaloo-agent-settings-home");
        for (const char* folder : {".claude/projects", ".claude-work/projects", ".claudex", "claude/projects",
                                   ".claud/projects"})
            fs::create_directories(home_ / folder);
        ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(home_ / ".claude.json"), "{}"));
        env_.set("USERPROFILE", core::path_to_utf8(home_));
        env_.set("HOME", core::path_to_utf8(home_));
        env_.set("CLAUDE_CONFIG_DIR", std::nullopt);
    }
    void TearDown() override { fs::remove_all(home_); }
    std::string settings(const char* folder) const { return core::path_to_utf8(home_ / folder / "settings.json"); }

    fs::path home_;
    ScopedEnv env_;
};

}  // namespace

TEST_F(AgentSettingsFiles, each_configuration_folder_with_projects_gives_its_settings_file) {
    EXPECT_EQ(agents::agent_settings_files(),
              (std::vector<std::string>{settings(".claud"), settings(".claude"), settings(".claude-work")}));
}

TEST_F(AgentSettingsFiles, the_configured_folder_is_added_once) {
    env_.set("CLAUDE_CONFIG_DIR", core::path_to_utf8(home_ / ".claude") + "/");
    EXPECT_EQ(agents::agent_settings_files(),
              (std::vector<std::string>{settings(".claud"), settings(".claude"), settings(".claude-work")}));
    // Its own folder needs no projects folder.
    env_.set("CLAUDE_CONFIG_DIR", core::path_to_utf8(home_ / ".claudex"));
    EXPECT_EQ(agents::agent_settings_files().back(), settings(".claudex"));
}

TEST_F(AgentSettingsFiles, without_a_home_folder_only_the_configured_one_counts) {
    env_.set("USERPROFILE", std::nullopt);
    env_.set("HOME", std::nullopt);
    EXPECT_TRUE(agents::agent_settings_files().empty());
    env_.set("CLAUDE_CONFIG_DIR", core::path_to_utf8(home_ / "elsewhere"));
    EXPECT_EQ(agents::agent_settings_files(), (std::vector<std::string>{settings("elsewhere")}));
}
