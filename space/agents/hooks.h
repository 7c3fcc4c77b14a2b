#pragma once
// The per-agent settings that install the program's guard before Claude
// Code's edit tools (and, for a worker without a shell, its shell tools),
// and the command-line tail of a role's worker started in a pane.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/agents/commandline.h"

namespace agents {

inline constexpr std::string_view kJobMatcher = "Edit|Write|MultiEdit|NotebookEdit";
inline constexpr std::string_view kWorkerMatcher = "Edit|Write|MultiEdit|NotebookEdit|Bash|PowerShell";

// 32-bit FNV-1a over the lowered path text.
std::uint32_t folder_hash(std::string_view path);

// The settings document: one PreToolUse hook that runs `executable` with
// "guard", "role", the project folder, the shell word and the scope folders.
std::string hook_settings_json(std::string_view executable, std::string_view project,
                               const std::vector<std::string>& scope, std::string_view matcher = kJobMatcher,
                               bool shell = true);

// What names a job's settings file.
struct JobSettingsFor {
    std::optional<std::string> branch;  // the task's branch; nothing for a task in the project folder
    std::string display_id;             // the task's display id ("SH-3")
    std::optional<std::size_t> job;     // the job's index when the task has jobs
};
// "<branch with / and \ as ->-<n>.json" or "in-place-<hash>-<id>-<n>.json".
std::string job_settings_name(const JobSettingsFor& job, std::string_view project);

// Writes the job's settings file under the settings folder's "jobs" folder and
// returns its path, which the caller adds after "--settings".
std::expected<std::string, std::string> prepare_job_settings(const JobSettingsFor& job, std::string_view project,
                                                             const std::vector<std::string>& scope);

// A worker role as its role file gives it.
struct WorkerRole {
    std::string name;
    std::string prompt;
    bool shell = true;                // may run Bash and PowerShell
    std::vector<std::string> allow;   // folders it may edit; all of the project when empty
    std::vector<std::string> skills;
};
struct WorkerTail {
    std::string tail;  // begins with a blank
    std::vector<std::pair<std::string, std::string>> files;  // (path, content) to write before the pane starts
};
WorkerTail worker_command_tail(AgentKind kind, const WorkerRole& role, std::string_view executable,
                               std::string_view project, std::string_view roles_folder, PaneShell shell);

}  // namespace agents
