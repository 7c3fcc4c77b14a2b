#pragma once
// The window's side of the Manager's two tools: the listener its runs call
// through, and the answers from the roles and panes the window holds.

#include <expected>
#include <string>

#include "space/agents/toolrelay.h"

namespace app {

struct App;

// list_roles: the open project's roles; list_workers: the terminals of the
// session the run belongs to (none for a session that is not the shown one,
// whose panes do not run).
std::expected<std::string, std::string> answer_manager_tool(const App& app, const agents::ToolRequest& request);

// Starts the listener; each admitted call is answered on the UI thread. When
// it cannot listen the Manager's tools are off, said on standard error.
void start_tool_server(App& app);

// At start-up: drops the Manager run folders that no living process owns.
void sweep_old_manager_runs(const App& app);

}  // namespace app
