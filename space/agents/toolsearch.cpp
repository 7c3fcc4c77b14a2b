#include "space/agents/toolsearch.h"

#include <algorithm>

#include "plat/search_path.h"
#include "space/agents/tools.h"

namespace agents {

namespace {

constexpr auto install_search_pause = std::chrono::seconds(3);
constexpr auto install_search_limit = std::chrono::seconds(900);

}  // namespace

void relocate_agent_tools(ManagerChats& state, const ManagerHost& host) {
    const std::string search = plat::refreshed_path();
    AgentToolPaths located;
    located[0] = locate_agent_tool(AgentKind::ClaudeCode, search);
    located[1] = locate_agent_tool(AgentKind::Codex, search);
    const AgentKind preferred = host.context().default_agent;
    const bool default_found = located[static_cast<std::size_t>(preferred)].has_value();
    host.tools_found(std::move(located), preferred);
    state.tools_searched_at = host.now();
    if (default_found) state.tool_wait_since.reset();
}

void relocate_while_installing(ManagerChats& state, const ManagerHost& host, Clock::time_point now) {
    if (!state.tool_wait_since || now - *state.tool_wait_since >= install_search_limit) return;
    if (state.tools_searched_at && now - *state.tools_searched_at <= install_search_pause) return;
    relocate_agent_tools(state, host);
    host.repaint();
}

std::optional<Clock::time_point> next_tool_search(const ManagerChats& state, Clock::time_point now) {
    if (!state.tool_wait_since || now - *state.tool_wait_since >= install_search_limit) return std::nullopt;
    const Clock::time_point last = state.tools_searched_at.value_or(now);
    return std::max(now, last + install_search_pause + std::chrono::milliseconds(1));
}

}  // namespace agents
