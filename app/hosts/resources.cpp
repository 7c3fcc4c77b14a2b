#include "app/hosts/resources.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"

namespace app {

services::SampleHost sample_host(App& app) {
    services::SampleHost host;
    // A window with no channel (a test's) has no one to hand the sample to.
    host.can_report = app.wake.channel != nullptr;
    host.try_run_at = [worker = app.services.sampler.get()](services::MonitorClock::time_point at, std::function<void()> job) {
        return worker->run_at(at, std::move(job));
    };
    host.send = [wake = app.wake](services::ResourcesSampled sampled) { wake_app(wake, std::move(sampled)); };
    return host;
}

}  // namespace app
