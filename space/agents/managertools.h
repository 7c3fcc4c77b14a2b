#pragma once
// The window's side of the Manager's two tools: the listener its runs call
// through, and the answers from the open project's roles and the shown
// session's terminals.

#include <string_view>

#include "space/agents/managerstate.h"

namespace agents {

// list_roles: the open project's roles; list_workers: the terminals of the
// session the run belongs to (none for a session that is not the shown one,
// whose panes do not run).
ToolAnswer answer_manager_tool(const ManagerHost& host, const ToolRequest& request);

// Starts the listener; each admitted call is handed to the UI thread through
// the host's post_tool_call. When it cannot listen the Manager's tools are
// off, said on standard error.
void start_tool_server(ManagerChats& state, const ManagerHost& host);

// At start-up: drops the Manager run folders that no living process owns;
// nothing without a settings folder.
void sweep_old_manager_runs(std::string_view settings_dir);

}  // namespace agents
