#include "space/agents/handback.h"

#include <system_error>

#include "core/fatal.h"
#include "core/utf8.h"
#include "plat/detached.h"
#include "plat/threadname.h"

namespace agents {

bool JobFlags::try_start(JobKind kind) {
    if (running_[index(kind)]) return false;
    running_[index(kind)] = true;
    return true;
}

bool result_is_current(const std::optional<std::string>& open_project, std::string_view result_project) {
    return open_project && *open_project == result_project;
}

bool try_start_job_thread(std::function<void()> body) {
    try {
        // A job that is a thread of its own kind (the Eco reader) names itself again.
        plat::start_detached([body = std::move(body)] {
            plat::name_this_thread("job");
            body();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void start_job_thread(std::function<void()> body) {
    if (!try_start_job_thread(std::move(body))) core::fatal("failed to spawn thread");
}

void AgentEventSink::operator()(std::uint64_t key, std::uint64_t generation, AgentEvent event) {
    std::lock_guard lock(mutex_);
    if (deliver_) deliver_(key, generation, std::move(event));
}

MapNodeAskAnswer ask_agent_about_map_node(std::string_view agent, std::string_view node,
                                          std::string_view prompt, std::size_t attachments) {
    std::size_t chars = 0;
    for (std::size_t at = 0; at < prompt.size(); ++chars) at += core::decode_utf8(prompt, at).length;
    MapNodeAskAnswer answer;
    answer.log_line = "Asked agent " + std::string(agent) + " about " + std::string(node) + ": " +
                      std::to_string(chars) + " chars, " + std::to_string(attachments) + " attachments";
    answer.notice_title = "No coding agent to ask";
    answer.notice_text = "Coding agents can't be set up yet, so the prompt was not sent.";
    return answer;
}

}  // namespace agents
