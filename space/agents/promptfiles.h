#pragma once
// The prompt files the Manager and the agents read: the Manager prompt
// (.tessaloo/manager.md), CLAUDE.md or AGENTS.md, and index.md, opened in
// the prompt editor as they are on disk and saved one at a time.

#include <string_view>

#include "space/agents/managerstate.h"

namespace agents {

// Opens the editor on the Manager prompt, CLAUDE.md (AGENTS.md for a Codex
// Manager) and index.md; nothing without an open project.
void open_prompt_editor(ManagerChats& state, const ManagerHost& host);
// The "Manager prompt and project files" dialog: the editor opened as
// above and handed to the host to show; nothing without an open project.
void open_manager_files(ManagerChats& state, const ManagerHost& host);
// Saves one of the four prompt files; any other name is ignored.
void save_prompt_file(const ManagerHost& host, std::string_view name, std::string_view content);

}  // namespace agents
