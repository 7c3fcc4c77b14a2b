#pragma once
// Where the coding-agent tools are installed, how a missing one is
// installed, and the user's API keys for them, sealed for the user.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "space/agents/commandline.h"

namespace agents {

// The tool's executable: in the user's ".local/bin" folder, then npm's global
// folder, then along `path_text`; nothing when it is in none of them.
// Windows looks for "<name>.exe" then "<name>.cmd"; Linux for an executable
// file named "claude" or "codex".
std::optional<std::string> locate_agent_tool(AgentKind kind, std::string_view path_text);

// The command line a pane runs to install the tool, watched by the user:
// npm's global install once Node.js is new enough. The script is written to
// a new folder of this user's in the temporary folder; nothing when it cannot
// be written.
std::optional<std::string> install_command(AgentKind kind);
// The script text itself (PowerShell on Windows, sh elsewhere).
std::string install_script(AgentKind kind, bool windows);

// <settings folder>/keys/claude.key or codex.key.
std::string agent_key_path(AgentKind kind);
// The saved key, trimmed; nothing when none is saved or it cannot be read.
std::optional<std::string> load_agent_key(AgentKind kind);

struct KeySaved {
    bool saved = false;
    std::string title;  // "Claude Code key saved", or "The key was not saved"
    std::string text;   // what to tell the user
};
KeySaved save_agent_key(AgentKind kind, std::string_view key);

}  // namespace agents
