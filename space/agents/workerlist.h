#pragma once
// The Manager's list_workers answer: the terminals of its session as it
// may see them, without their output.

#include <string>
#include <vector>

#include "space/agents/commandline.h"

namespace agents {

struct WorkerEntry {
    std::string kind;    // the pane's kind, "shell" for a plain terminal
    AgentKind agent = AgentKind::None;  // the coding agent it runs, if any
    std::string folder;  // where it works; empty when unknown
    bool working = false;  // its agent works on a prompt
};

// A JSON array in pane order: each entry's "kind", "agent" ("claude",
// "codex" or null), "folder" (null when unknown) and "state" ("working" or "idle").
std::string workers_tool_answer(const std::vector<WorkerEntry>& workers);

}  // namespace agents
