#include "space/agents/workerlist.h"

#include "core/json.h"

namespace agents {

std::string workers_tool_answer(const std::vector<WorkerEntry>& workers) {
    core::Json list = core::Json::array();
    for (const WorkerEntry& worker : workers) {
        core::Json entry = core::Json::object();
        entry.set("kind", core::Json::string(worker.kind));
        switch (worker.agent) {
        case AgentKind::ClaudeCode: entry.set("agent", core::Json::string("claude")); break;
        case AgentKind::Codex: entry.set("agent", core::Json::string("codex")); break;
        case AgentKind::None: entry.set("agent", core::Json::null()); break;
        }
        entry.set("folder", worker.folder.empty() ? core::Json::null() : core::Json::string(worker.folder));
        entry.set("state", core::Json::string(worker.working ? "working" : "idle"));
        list.push(std::move(entry));
    }
    return core::json_to_compact_text(list);
}

}  // namespace agents
