#pragma once
// Which coding agent a command line starts, directly or through a package
// runner (npx, bunx, pnpm dlx).

#include <cstdint>
#include <string_view>

namespace agents {

enum class AgentKind : std::uint8_t { ClaudeCode = 0, Codex = 1, None = 2 };

AgentKind agent_kind_of_command(std::string_view line);

}  // namespace agents
