#pragma once
// What the App hands the Manager chats: their context and host, built from
// the App.

#include "space/agents/managerstate.h"

namespace app {

struct App;

// The open project, the settings' coding agent and the task Work's located
// tools, as they are now.
agents::ManagerContext manager_context(const App& app);
// Over the App: the settings folder, the workspace save, the task Work's
// tools, the project's toasts, the ids, the roles and the panes the tools
// answer from, repaints, the overlay's dialog of the Manager's files, and
// the App's events for the Manager's output and its tool calls. Built for
// each call; only the event callbacks outlive it.
agents::ManagerHost manager_host(App& app);

}  // namespace app
