#include "space/agents/handback.h"

#include <system_error>

#include "core/fatal.h"
#include "plat/detached.h"
#include "plat/threadname.h"

namespace agents {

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

}  // namespace agents
