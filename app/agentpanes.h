#pragma once
// Coding agents in terminal panes: starting Claude Code or Codex (or its
// install, when it is missing) in a new pane or at the focused pane's
// prompt, the worker panes the Manager's tools name (a shell, an agent or
// one of the project's roles), and the changes to the roles and their
// approvals that the views ask for.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "space/agents/commandline.h"

namespace app {

struct App;
struct Project;
struct Screen;

// Request flags of start_agent: zero asks for the install; any other value
// opens the agent, in the pane given by index when this bit is set.
inline constexpr std::uint64_t start_in_pane = 1;

// The canvas of a session holds at most this many live terminals.
inline constexpr std::size_t max_session_panes = 24;

// Installs or opens the agent. A request that does not fit (an install of a
// tool that is there, an open of one that is not, a pane not at its prompt)
// does nothing. Choosing the other agent makes it the default, in config.toml too.
void start_agent(App& app, std::uint64_t flags, std::size_t pane, agents::AgentKind agent);

// A worker pane of the kind ("shell", "agent" or a role name) in the shown
// session. A refusal is shown as a warning toast and returned.
std::optional<std::string> open_worker_pane(App& app, std::string_view kind);

// Reads the project's roles again after the views changed them.
void reload_project_roles(Project& project, Screen& screen);

}  // namespace app
