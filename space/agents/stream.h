#pragma once
// The two tools' output streams read into the Conversation: Claude Code's
// stream-JSON lines (partial messages, whole messages, tool results, the
// turn's result and permission questions) and Codex's exec events (thread,
// items, turn end). Lines that are not JSON objects are ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "space/agents/conversation.h"
#include "space/agents/handback.h"
#include "space/agents/session.h"

namespace agents {

// Applies one output line. Answers a line the caller must write back to the
// tool: only a Claude Code control request that nothing else answers, which
// gets an error response so that the tool does not wait for ever.
std::optional<std::string> parse_agent_stream(Conversation& conversation, AgentKind kind, std::string_view line);

// What the owner does with a reader event on the UI thread, once it has
// found the session by its key: events of another generation are dropped.
void apply_agent_event(AgentSession& session, std::uint64_t generation, const AgentEvent& event);

}  // namespace agents
