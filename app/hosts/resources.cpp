#include "app/hosts/resources.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "space/agents/handback.h"

namespace app {

services::SampleHost sample_host(App& app) {
    services::SampleHost host;
    // A window with no channel (a test's) has no one to hand the sample to.
    host.can_report = app.wake.channel != nullptr;
    host.try_start_thread = [](std::function<void()> job) { return agents::try_start_job_thread(std::move(job)); };
    host.send = [wake = app.wake](services::ResourcesSampled sampled) { wake_app(wake, std::move(sampled)); };
    return host;
}

}  // namespace app
