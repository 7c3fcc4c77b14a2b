#pragma once
// What a job's agent is started with, in one place: the tool found on this
// machine, its base arguments, the guard's settings for an agent that may
// change files, the environment with the project's database and the saved
// key, and the job's working folder.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/commandline.h"
#include "space/agents/hooks.h"
#include "space/agents/session.h"

namespace agents {

struct JobAgent {
    AgentKind kind = AgentKind::ClaudeCode;
    bool read_only = false;
    bool ask = false;  // Claude Code only: Codex never asks
    std::string project;               // the project folder
    std::string folder;                // where the job works (its worktree, or the project)
    std::vector<std::string> scope;    // folders the job may change
    JobSettingsFor names;              // what names its settings file
    const ProjectDatabase* database = nullptr;
};

// Fills the session for the job; an error when the guard's settings cannot
// be written, in which case the agent must not start.
std::expected<void, std::string> prepare_job_agent(AgentSession& session, const JobAgent& job,
                                                   std::string_view tool_path);

}  // namespace agents
