#pragma once
// Which coding-agent tool: the number is the one settings and role files keep.
// In core so that the window's requests can name an agent without the agents.

#include <cstdint>

namespace core {

enum class AgentKind : std::uint8_t { ClaudeCode = 0, Codex = 1, None = 2 };

}  // namespace core
