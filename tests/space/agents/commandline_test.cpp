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
