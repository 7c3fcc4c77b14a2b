#include "space/agents/hooks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file.h"
#include "core/path.h"
#include "tests/plat/env_fixture.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;
using namespace agents;

TEST(HookSettings, the_document_runs_the_guard_with_the_agents_limits) {
    EXPECT_EQ(hook_settings_json("/opt/tessaloo", "/work/shop", {"web", "api"}),
              R"({
  "hooks": {
    "PreToolUse": [
      {
        "matcher": "Edit|Write|MultiEdit|NotebookEdit",
        "hooks": [
          {
            "type": "command",
            "command": "/opt/tessaloo",
            "args": [
              "guard",
              "role",
              "/work/shop",
              "shell",
              "web",
              "api"
            ]
          }
        ]
      }
    ]
  }
})");
}

TEST(HookSettings, job_settings_files_are_named_by_branch_or_in_place_task) {
    EXPECT_EQ(folder_hash(""), 0x811C9DC5u);
    EXPECT_EQ(folder_hash("a"), 0xE40C292Cu);  // FNV-1a of "a"
    EXPECT_EQ(folder_hash("D:\\Work\\Shop"), folder_hash("d:\\work\\shop"));
    char hash[16];
    std::snprintf(hash, sizeof hash, "%x", folder_hash("d:\\work\\shop"));
    const struct {
        JobSettingsFor job;
        const char* project;
        std::string name;
    } cases[] = {
        {{"tessaloo/t-12-login", "T-12", 1}, "/p", "tessaloo-t-12-login-2.json"},
        {{"task\\x", "T-1", std::nullopt}, "/p", "task-x-0.json"},
        {{std::nullopt, "SH-3", std::nullopt}, "D:\\Work\\Shop", "in-place-" + std::string(hash) + "-SH-3-0.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(job_settings_name(c.job, c.project), c.name);
}

// The run's end removes the file (the session's tests see it go).
TEST(HookSettings, a_job_settings_file_is_written_with_its_guard) {
    const fs::path dir = make_unique_temp_folder("tessaloo-hook-settings") / "settings";
    ScopedEnv env;
    env.set("TESSALOO_DIR", core::path_to_utf8(dir));
    auto path = prepare_job_settings({"task/a-1", "A-1", 0}, "/work/shop", {"src"});
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, core::path_to_utf8(dir / "jobs" / "task-a-1-1.json"));
    auto text = core::read_file(*path);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"guard\""), std::string::npos);
    // A settings folder that cannot be made: the job must not start unguarded.
    env.set("TESSALOO_DIR", core::path_to_utf8(dir / "jobs" / "task-a-1-1.json" / "x"));
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(dir / "jobs" / "task-a-1-1.json"), "file, not folder"));
    auto failed = prepare_job_settings({"task/a-1", "A-1", 0}, "/work/shop", {"src"});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with(core::path_to_utf8(dir / "jobs" / "task-a-1-1.json" / "x"))) << failed.error();
    fs::remove_all(dir.parent_path());
}

TEST(WorkerTail, claude_workers_get_their_prompt_settings_and_limits) {
    WorkerRole role{"tester", "Test everything.", true, {"web", "api"}, {"lint"}};
    WorkerTail tail = worker_command_tail(AgentKind::ClaudeCode, role, "/opt/tessaloo", "/work/shop", "/cfg/roles",
                                          PaneShell::Other);
    const std::string prompt_file = core::path_to_utf8(core::path_from_utf8("/cfg/roles") / "role-tester.md");
    const std::string settings_file = core::path_to_utf8(core::path_from_utf8("/cfg/roles") / "role-tester-settings.json");
    EXPECT_EQ(tail.tail, " --append-system-prompt-file '" + prompt_file + "' --settings '" + settings_file + "'");
    ASSERT_EQ(tail.files.size(), 2u);
    EXPECT_EQ(tail.files[0], (std::pair<std::string, std::string>{prompt_file, "Test everything."}));
    EXPECT_NE(tail.files[1].second.find("\"Edit|Write|MultiEdit|NotebookEdit|Bash|PowerShell\""), std::string::npos);
    EXPECT_NE(tail.files[1].second.find("\"shell\",\n              \"web\",\n              \"api\""), std::string::npos);

    role.shell = false;
    role.skills.clear();
    tail = worker_command_tail(AgentKind::ClaudeCode, role, "/opt/tessaloo", "/work/shop", "/cfg/roles", PaneShell::OwnShell);
    EXPECT_TRUE(tail.tail.ends_with(" --disallowedTools 'Bash' 'PowerShell' --disable-slash-commands")) << tail.tail;
    EXPECT_NE(tail.files[1].second.find("\"noshell\""), std::string::npos);
}

TEST(WorkerTail, codex_workers_get_the_sandbox_and_their_instructions) {
    const WorkerRole role{"docs", "Write \"docs\".\nOnly docs.", true, {}, {}};
    const WorkerTail tail =
        worker_command_tail(AgentKind::Codex, role, "/opt/tessaloo", "/work/shop", "/cfg/roles", PaneShell::Other);
    EXPECT_EQ(tail.tail, " --sandbox workspace-write -c 'developer_instructions=\"Write \\\"docs\\\".\\nOnly docs.\"'");
    EXPECT_TRUE(tail.files.empty());
}
