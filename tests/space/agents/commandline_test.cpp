#include "space/agents/commandline.h"

#include <gtest/gtest.h>

TEST(AgentCommandLine, the_agent_is_found_behind_runners_paths_and_extensions) {
    using agents::AgentKind;
    const struct {
        const char* line;
        AgentKind kind;
    } cases[] = {
        {"claude", AgentKind::ClaudeCode},
        {"  codex  --full-auto", AgentKind::Codex},
        {"npx -y @openai/codex", AgentKind::Codex},
        {"pnpm dlx @anthropic-ai/claude-code", AgentKind::ClaudeCode},
        {"bunx claude", AgentKind::ClaudeCode},
        {"C:\\bin\\Claude.EXE --resume", AgentKind::ClaudeCode},
        {"/usr/local/bin/codex", AgentKind::Codex},
        {"codex.ps1", AgentKind::Codex},
        {"npx", AgentKind::None},
        {"npx --yes", AgentKind::None},
        {"node claude.js", AgentKind::None},
        {"pnpm claude", AgentKind::None},
        {"claude.cmd.exe", AgentKind::None},  // one extension only
        {"", AgentKind::None},
        {"echo codex", AgentKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(agents::agent_kind_of_command(c.line), c.kind) << c.line;
}

TEST(AgentCommandLine, base_arguments_by_tool_access_and_questions) {
    using agents::AgentKind;
    using V = std::vector<std::string>;
    const V claude_start{"-p", "--input-format", "stream-json", "--output-format", "stream-json", "--verbose",
                         "--include-partial-messages"};
    const auto claude = [&](V tail) {
        V all = claude_start;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const struct {
        AgentKind kind;
        bool read_only;
        bool ask;
        V args;
    } cases[] = {
        {AgentKind::ClaudeCode, false, false, claude({"--permission-prompts", "none", "--permission-mode", "acceptEdits"})},
        {AgentKind::ClaudeCode, false, true, claude({"--permission-prompt-tool", "stdio", "--permission-mode", "acceptEdits"})},
        {AgentKind::ClaudeCode, true, false,
         claude({"--permission-prompts", "none", "--disallowedTools", "Edit,Write,MultiEdit,NotebookEdit"})},
        {AgentKind::Codex, true, true,
         {"--json", "--skip-git-repo-check", "-c", "sandbox_mode=\"read-only\"", "-c", "approval_policy=\"never\""}},
        {AgentKind::Codex, false, false,
         {"--json", "--skip-git-repo-check", "-c", "sandbox_mode=\"workspace-write\"", "-c", "approval_policy=\"never\""}},
    };
    for (const auto& c : cases) EXPECT_EQ(agents::agent_base_arguments(c.kind, c.read_only, c.ask), c.args);
    EXPECT_EQ(agents::manager_arguments(AgentKind::ClaudeCode),
              claude({"--permission-prompts", "none", "--disallowedTools", "Edit,Write,MultiEdit,NotebookEdit,Bash,PowerShell"}));
    EXPECT_EQ(agents::manager_arguments(AgentKind::Codex), agents::agent_base_arguments(AgentKind::Codex, true, false));
}

TEST(AgentCommandLine, job_environment_adds_the_database_and_the_key) {
    using agents::AgentKind;
    const agents::ProjectDatabase database{"/opt/pg/bin", {{"DATABASE_URL", "postgres://localhost:5499/shop"}}};
    const std::string path = "/usr/bin";
    const auto with_db = agents::job_agent_environment(&database, path, std::string("sk-1"), AgentKind::Codex);
    ASSERT_EQ(with_db.size(), 3u);
    EXPECT_EQ(with_db[0].first, "PATH");
    EXPECT_TRUE(with_db[0].second.starts_with("/opt/pg/bin") && with_db[0].second.ends_with("/usr/bin"));
    EXPECT_EQ(with_db[1], (std::pair<std::string, std::string>{"DATABASE_URL", "postgres://localhost:5499/shop"}));
    EXPECT_EQ(with_db[2], (std::pair<std::string, std::string>{"OPENAI_API_KEY", "sk-1"}));
    const auto key_only = agents::job_agent_environment(nullptr, path, std::string("sk-2"), AgentKind::ClaudeCode);
    EXPECT_EQ(key_only, (agents::EnvPairs{{"ANTHROPIC_API_KEY", "sk-2"}}));
    EXPECT_TRUE(agents::job_agent_environment(nullptr, path, std::nullopt, AgentKind::ClaudeCode).empty());
}

TEST(AgentCommandLine, names_of_the_tools) {
    EXPECT_EQ(agents::agent_kind_of_name("Claude"), agents::AgentKind::ClaudeCode);
    EXPECT_EQ(agents::agent_kind_of_name("CODEX"), agents::AgentKind::Codex);
    EXPECT_EQ(agents::agent_kind_of_name("codex.cmd"), agents::AgentKind::None);
}

TEST(AgentCommandLine, quoting_for_each_pane_shell) {
    using agents::PaneShell;
    const struct {
        PaneShell shell;
        const char* text;
        const char* quoted;
    } cases[] = {
        {PaneShell::OwnShell, "it's", "'it''s'"},
        {PaneShell::PowerShell, "it's", "'it''s'"},
        {PaneShell::Cmd, "say \"hi\"", "\"say \"\"hi\"\"\""},
        {PaneShell::Other, "it's\nme", "'it'\\''s me'"},
    };
    for (const auto& c : cases) EXPECT_EQ(agents::quote_for_shell(c.shell, c.text), c.quoted) << c.text;
}
