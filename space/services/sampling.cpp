/*
 * Hands the reading of a sample to the host's thread and takes the result in when it returns, with
 * sample_pending keeping a second request from going out in between.
 */
#include "space/services/sampling.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace services {

float sample_resources_later(ResourceMonitor& monitor, MonitorClock::time_point now, const SampleHost& host) {
    if (!host.can_report) return std::max(0.0f, sample_resources(monitor, now));
    if (monitor.sample_pending) return -1;
    const auto due = sample_due(monitor, now)
                         ? now
                         : now + std::chrono::duration_cast<MonitorClock::duration>(
                                     std::chrono::duration<float>(seconds_to_next_sample(monitor, now)));
    // Read here, on the caller's thread: the job carries the answer by value and does not touch
    // the monitor.
    const bool memory_known = monitor.machine_memory != 0;
    monitor.sample_pending = host.try_run_at(due, [send = host.send, memory_known] {
        const ResourceProbe probe = system_resource_probe();
        const MonitorClock::time_point taken = MonitorClock::now();
        Snapshot snapshot = probe.snapshot();
        send(ResourcesSampled{taken, std::move(snapshot), memory_known ? 0 : probe.machine_memory()});
    });
    // No thread took the job, so the sample is handled on the calling thread after all.
    if (!monitor.sample_pending) return std::max(0.0f, sample_resources(monitor, now));
    return -1;
}

void apply_resources_sampled(ResourceMonitor& monitor, ResourcesSampled& sampled) {
    monitor.sample_pending = false;
    take_sample(monitor, sampled.asked, std::move(sampled.snapshot), sampled.machine_memory);
}

}  // namespace services
