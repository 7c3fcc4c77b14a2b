#include "space/agents/modellist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;

TEST(ListAgentModelsOnWindows, a_batch_file_whose_path_the_command_processor_would_read_again_is_not_run) {
    for (const char* name : {"a&b", "a^b", "a%b%"}) {
        EXPECT_FALSE(agents::help_runnable(std::string("C:\\tools\\") + name + "\\claude.CMD")) << name;
        EXPECT_TRUE(agents::help_runnable(std::string("C:\\tools\\") + name + "\\claude.exe")) << name;
    }
    EXPECT_TRUE(agents::help_runnable("C:\\Program Files\\nodejs\\claude.cmd"));

    const fs::path root = make_unique_temp_folder("tessaloo-models");
    ScopedEnv env;
    env.set("USERPROFILE", core::path_to_utf8(root));
    fs::create_directories(root / ".claude");
    std::ofstream(root / ".claude" / "settings.json") << R"({"model":"claude-opus-4-1"})";
    const fs::path folder = root / "x&y";
    fs::create_directories(folder);
    const fs::path marker = root / "ran.txt";
    std::ofstream(folder / "claude.cmd") << "@echo ran> \"" << core::path_to_utf8(marker) << "\"\r\n"
                                         << "@echo --model 'sonnet'\r\n";
    const agents::AgentModels models = agents::list_agent_models(core::path_to_utf8(folder / "claude.cmd"), std::nullopt);
    ASSERT_EQ(models.claude.size(), 2u);
    EXPECT_EQ(models.claude[0].label, "Default");
    EXPECT_EQ(models.claude[1].id, "claude-opus-4-1");
    EXPECT_EQ(models.claude[1].description, "Pinned in your Claude settings");
    EXPECT_FALSE(fs::exists(marker));
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
