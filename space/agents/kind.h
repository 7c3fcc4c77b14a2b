#pragma once
// Which coding-agent tool: the number is the one settings and role files keep.

#include <cstdint>

namespace agents {

enum class AgentKind : std::uint8_t { ClaudeCode = 0, Codex = 1, None = 2 };

}  // namespace agents
