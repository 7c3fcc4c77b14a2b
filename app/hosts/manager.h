#pragma once
// What the App hands the Manager chats (their context and host, built from
// the App), and the App's side of their panel: where it lies beside the
// panes and the project's page, its model for the frame, its key, and the
// dialog of the Manager's files.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/rect.h"
#include "plat/events.h"
#include "space/agents/managerstate.h"
#include "space/views/space_models.h"

namespace app {

struct App;

// The open project, the settings' coding agent and the task Work's located
// tools, as they are now.
agents::ManagerContext manager_context(const App& app);
// Over the App: the settings folder, the workspace save, the task Work's
// tools, the project's toasts, the ids, the roles and the panes the tools
// answer from, repaints, and the App's events for the Manager's output and
// its tool calls. Built for each call; only the event callbacks outlive it.
agents::ManagerHost manager_host(App& app);

// The panel's model for this frame; agent state 2 (no panel) while closed.
views::ManagerChatModel manager_chat_model(const App& app);

// Ctrl+Shift+M opens or closes the chat while a project is open, whatever
// has the keyboard. True when the key was taken.
bool manager_key(App& app, const std::variant<plat::KeyCode, std::string>& key);

// The "Manager prompt and project files" dialog, opened on the Manager
// prompt, CLAUDE.md or AGENTS.md, and index.md as they are on disk.
void open_manager_files(App& app);

}  // namespace app
