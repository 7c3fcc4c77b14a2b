// The resources card's samples: read off the UI thread and taken in when
// they come back, or at once by a window with no one to hand them to.
#include "space/services/sampling.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// A host whose job threads run when the test says so.
struct Host {
    std::vector<std::function<void()>> threads;
    std::vector<services::ResourcesSampled> sent;
    services::SampleHost host(bool can_report = true) {
        services::SampleHost h;
        h.can_report = can_report;
        h.try_start_thread = [this](std::function<void()> job) {
            threads.push_back(std::move(job));
            return true;
        };
        h.send = [this](services::ResourcesSampled sampled) { sent.push_back(std::move(sampled)); };
        return h;
    }
};

TEST(ResourcesSample, is_read_on_a_job_thread_and_taken_in_when_it_arrives) {
    Host h;
    services::ResourceMonitor monitor;
    EXPECT_LT(services::sample_resources_later(monitor, services::MonitorClock::now(), h.host()), 0.0f)
        << "the frame waits for the sample";
    EXPECT_TRUE(monitor.sample_pending);
    EXPECT_FALSE(monitor.last_sample_time) << "nothing was read on the UI thread";
    EXPECT_LT(services::sample_resources_later(monitor, services::MonitorClock::now(), h.host()), 0.0f);
    ASSERT_EQ(h.threads.size(), 1u) << "one sample at a time";

    h.threads[0]();
    ASSERT_EQ(h.sent.size(), 1u) << "the sample did not come back";
    services::apply_resources_sampled(monitor, h.sent[0]);
    EXPECT_FALSE(monitor.sample_pending);
    EXPECT_TRUE(monitor.last_sample_time);
    EXPECT_GE(monitor.process_count, 1u) << "the program's own process";
    EXPECT_GT(monitor.machine_memory, 0u);

    const float next = services::sample_resources_later(monitor, services::MonitorClock::now(), h.host());
    EXPECT_GT(next, 0.0f);
    EXPECT_LE(next, 1.0f);
    EXPECT_FALSE(monitor.sample_pending) << "the next sample is not due yet";
}

TEST(ResourcesSample, a_window_without_a_channel_samples_at_once) {
    Host h;
    services::ResourceMonitor monitor;
    EXPECT_GT(services::sample_resources_later(monitor, services::MonitorClock::now(), h.host(false)), 0.0f);
    EXPECT_TRUE(h.threads.empty());
    EXPECT_FALSE(monitor.sample_pending);
    EXPECT_TRUE(monitor.last_sample_time);
    EXPECT_GE(monitor.process_count, 1u);
}

}  // namespace
