#pragma once
// The search for the coding-agent tools (Claude Code, Codex) along the
// PATH as it is now, and again every few seconds while an install the user
// started is awaited.

#include <optional>

#include "space/agents/managerstate.h"

namespace agents {

// Searches both tools again along the refreshed PATH and hands them to the
// task Work; the wait for an install ends once the default's tool is found.
void relocate_agent_tools(ManagerChats& state, const ManagerHost& host);
// For each frame: while an install is awaited (for at most 900 s), searches
// again when 3 s have passed since the last search.
void relocate_while_installing(ManagerChats& state, const ManagerHost& host, Clock::time_point now);
// When that next search is due; none while no install is awaited.
std::optional<Clock::time_point> next_tool_search(const ManagerChats& state, Clock::time_point now);

}  // namespace agents
