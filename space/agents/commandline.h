#pragma once
// The words the coding-agent tools are started with: the base arguments of
// a headless session, the environment added for a job, the word a pane's
// shell types to start a tool, and which tool a typed command line starts,
// directly or through a package runner (npx, bunx, pnpm dlx).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/agents/kind.h"

namespace agents {

AgentKind agent_kind_of_command(std::string_view line);
// "claude" and "codex" in any case; anything else is None.
AgentKind agent_kind_of_name(std::string_view name);
// "claude" or "codex".
std::string_view program_name(AgentKind kind);

// Base arguments: read only forbids edits (Claude Code) or sandboxes the
// run read-only (Codex); ask routes Claude Code's permission questions to the
// user (Codex never asks).
std::vector<std::string> agent_base_arguments(AgentKind kind, bool read_only, bool ask);
// The Manager and the set-up probe: read only, no questions, and on Claude
// Code no shell tools either.
std::vector<std::string> manager_arguments(AgentKind kind);

// A project's own database, when it has one: its tools folder and its
// variables (DATABASE_URL).
struct ProjectDatabase {
    std::string tools_folder;
    std::vector<std::pair<std::string, std::string>> variables;
};
using EnvPairs = std::vector<std::pair<std::string, std::string>>;
// The pairs added to a job agent's environment: PATH and the database's
// variables when the project has a database, then the tool's key variable
// when a key is saved.
EnvPairs job_agent_environment(const ProjectDatabase* database, std::string_view refreshed_path,
                               const std::optional<std::string>& key, AgentKind kind);
// "ANTHROPIC_API_KEY" or "OPENAI_API_KEY".
std::string_view key_variable(AgentKind kind);

// The shell a pane runs, as the pane code tells it apart.
enum class PaneShell : std::uint8_t { OwnShell = 0, Cmd = 1, PowerShell = 2, Other = 3 };

// The word that starts the tool at `tool_path` in a pane's shell: the bare
// program name when the tool's folder is on `path_text`, else its quoted path.
std::string agent_command(AgentKind kind, PaneShell shell, std::string_view tool_path, std::string_view path_text);

// `text` as one argument for the pane's shell, on one line.
std::string quote_for_shell(PaneShell shell, std::string_view text);

}  // namespace agents
