#pragma once
// Every Claude Code settings file on this machine, so that the program's
// hooks can be taken out of all of them: one in each configuration folder
// of the home folder (.claude, .claude-work, ...: those with a "projects"
// folder, which the tool makes on first use) and one in CLAUDE_CONFIG_DIR.

#include <string>
#include <vector>

namespace agents {

// <folder>/settings.json of each configuration folder, sorted by path, each once.
std::vector<std::string> agent_settings_files();

}  // namespace agents
