#include "space/agents/modellist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "core/path.h"
#include "plat/linux/procfs.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;

namespace {

using agents::ModelChoice;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

fs::path script(const fs::path& path, const std::string& body) {
    write(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// A temporary HOME with Claude's settings and Codex's cache in it.
struct FakeHome {
    fs::path root = make_unique_temp_folder("tessaloo-models");
    ScopedEnv env;
    FakeHome() {
        env.set("HOME", root.string());
        env.set("USERPROFILE", std::nullopt);
        env.set("CODEX_HOME", std::nullopt);
    }
    ~FakeHome() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string path(const fs::path& p) const { return core::path_to_utf8(p); }
};

const char* kHelp =
    "cat <<'HELP'\n"
    "Usage: claude [options]\n"
    "  --model <model>  An alias ('sonnet' or 'opus') or a full name ('claude-sonnet-4-5'),\n"
    "                   ('opus' again), 'bad name', 'x;rm'\n"
    "  --verbose        'ignored'\n"
    "HELP\n";

std::vector<std::string> ids(const std::vector<ModelChoice>& list) {
    std::vector<std::string> out;
    for (const ModelChoice& c : list) out.push_back(c.id);
    return out;
}

bool process_gone(const std::string& pid) {
    // A process that ends while it is read throws from a stream; procfs reads it as gone.
    const auto read = plat::procfs::read_path("/proc/" + pid + "/stat");
    if (!read) return true;
    const std::string& text = *read;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

}  // namespace

TEST(ListAgentModels, claude_help_names_then_the_settings_model_each_labelled_for_where_it_came_from) {
    FakeHome home;
    const fs::path claude = script(home.root / "bin" / "claude", kHelp);
    write(home.root / ".claude" / "settings.json", R"({"model":"claude-opus-4-1"})");
    const agents::AgentModels models = agents::list_agent_models(home.path(claude), std::nullopt);
    ASSERT_TRUE(models.listed);
    EXPECT_TRUE(models.codex.empty());
    const std::vector<ModelChoice> expected{
        {"", "Default", "Claude's own pick", 0},
        {"sonnet", "Sonnet", "The latest of this model", 0},
        {"opus", "Opus", "The latest of this model", 0},
        {"claude-sonnet-4-5", "claude-sonnet-4-5", "This exact model version", 0},
        {"claude-opus-4-1", "claude-opus-4-1", "Pinned in your Claude settings", 0},
    };
    EXPECT_EQ(models.claude, expected);
}

TEST(ListAgentModels, a_settings_model_the_help_names_or_an_empty_one_adds_nothing) {
    FakeHome home;
    const fs::path claude = script(home.root / "bin" / "claude", kHelp);
    for (const char* settings : {R"({"model":"opus"})", R"({"model":""})", R"({"model":7})", "not json"}) {
        write(home.root / ".claude" / "settings.json", settings);
        EXPECT_EQ(ids(agents::list_agent_models(home.path(claude), std::nullopt).claude),
                  (std::vector<std::string>{"", "sonnet", "opus", "claude-sonnet-4-5"}))
            << settings;
    }
}

TEST(ListAgentModels, an_absent_or_failing_tool_leaves_only_what_the_files_give) {
    FakeHome home;
    write(home.root / ".claude" / "settings.json", R"({"model":"claude-opus-4-1"})");
    const std::string missing = home.path(home.root / "bin" / "not-there");
    EXPECT_EQ(ids(agents::list_agent_models(missing, std::nullopt).claude),
              (std::vector<std::string>{"", "claude-opus-4-1"}));
    const fs::path no_option = script(home.root / "bin" / "quiet", "echo 'sonnet' 'opus'\nexit 3\n");
    EXPECT_EQ(ids(agents::list_agent_models(home.path(no_option), std::nullopt).claude),
              (std::vector<std::string>{"", "claude-opus-4-1"}));
}

TEST(ListAgentModels, codex_lists_its_cache_from_codex_home_else_the_home_folder) {
    FakeHome home;
    const fs::path codex = script(home.root / "bin" / "codex", "exit 0\n");
    write(home.root / ".codex" / "models_cache.json",
          R"({"models":[{"slug":"gpt-5","visibility":"list","display_name":"GPT-5","description":"d","context_window":272000},)"
          R"({"slug":"hidden","visibility":"hide"},{"slug":"gpt-5","visibility":"list"},{"visibility":"list"}]})");
    const agents::AgentModels models = agents::list_agent_models(std::nullopt, home.path(codex));
    const std::vector<ModelChoice> expected{
        {"", "Default", "Codex's own pick", 0},
        {"gpt-5", "GPT-5", "d", 272000},
        {"gpt-5", "gpt-5", "", 0},  // entries are never merged
    };
    EXPECT_EQ(models.codex, expected);
    EXPECT_TRUE(models.claude.empty());

    const fs::path elsewhere = home.root / "elsewhere";
    fs::create_directories(elsewhere);
    home.env.set("CODEX_HOME", home.path(elsewhere));
    EXPECT_EQ(ids(agents::list_agent_models(std::nullopt, home.path(codex)).codex), (std::vector<std::string>{""}));
    write(elsewhere / "models_cache.json", "{not json");
    EXPECT_EQ(ids(agents::list_agent_models(std::nullopt, home.path(codex)).codex), (std::vector<std::string>{""}));
}

TEST(ListAgentModels, a_help_that_hangs_is_killed_with_its_tree_at_the_limit_and_the_list_is_built_without_it) {
    FakeHome home;
    write(home.root / ".claude" / "settings.json", R"({"model":"claude-opus-4-1"})");
    const fs::path pid_file = home.root / "child.pid";
    const fs::path claude = script(home.root / "bin" / "claude",
                                   "echo \"--model 'sonnet'\"\nsleep 600 &\necho $! > '" + pid_file.string() +
                                       "'\nwait\n");
    auto listing = std::async(std::launch::async, [&] { return agents::list_agent_models(home.path(claude), std::nullopt); });
    // The limit is ten seconds; a list that never comes fails here.
    ASSERT_EQ(listing.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(ids(listing.get().claude), (std::vector<std::string>{"", "claude-opus-4-1"}));
    std::string pid;
    std::ifstream(pid_file) >> pid;
    ASSERT_FALSE(pid.empty());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!process_gone(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(process_gone(pid)) << "the help's own child outlived it";
}
