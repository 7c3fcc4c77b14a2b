#include "space/agents/jobagent.h"

#include "core/file.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "space/agents/tools.h"

namespace agents {

std::expected<void, std::string> prepare_job_agent(AgentSession& session, const JobAgent& job,
                                                   std::string_view tool_path) {
    session.kind = job.kind;
    session.program = std::string(tool_path);
    session.folder = job.folder;
    session.arguments = agent_base_arguments(job.kind, job.read_only, job.ask && job.kind == AgentKind::ClaudeCode);
    session.settings_file.reset();
    if (job.kind == AgentKind::ClaudeCode && !job.read_only) {
        auto path = prepare_job_settings(job.names, job.project, job.scope);
        if (!path) return std::unexpected(path.error());
        auto content = core::read_file(*path);
        if (!content) return std::unexpected(*path + ": " + content.error().message);
        session.settings_file.emplace(*path, std::move(*content));
        session.arguments.push_back("--settings");
        session.arguments.push_back(*path);
    }
    session.environment = job_agent_environment(job.database, plat::refreshed_path(), load_agent_key(job.kind), job.kind);
    return {};
}

}  // namespace agents
