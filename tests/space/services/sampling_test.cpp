// The resources card's samples: read off the UI thread when they fall due
// and taken in when they come back, or at once by a window with no one to
// hand them to.
#include "space/services/sampling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A host whose reads run when the test says so.
struct Host {
    std::vector<std::pair<services::MonitorClock::time_point, std::function<void()>>> reads;
    std::vector<services::ResourcesSampled> sent;
    services::SampleHost host(bool can_report = true) {
        services::SampleHost h;
        h.can_report = can_report;
        h.try_run_at = [this](services::MonitorClock::time_point at, std::function<void()> job) {
            reads.emplace_back(at, std::move(job));
            return true;
        };
        h.send = [this](services::ResourcesSampled sampled) { sent.push_back(std::move(sampled)); };
        return h;
    }
};

TEST(ResourcesSample, is_read_off_the_ui_thread_when_due_and_taken_in_when_it_arrives) {
    Host h;
    services::ResourceMonitor monitor;
    const auto first_ask = services::MonitorClock::now();
    EXPECT_LT(services::sample_resources_later(monitor, first_ask, h.host()), 0.0f) << "the window waits for the sample";
    EXPECT_TRUE(monitor.sample_pending);
    EXPECT_FALSE(monitor.last_sample_time) << "nothing was read on the UI thread";
    EXPECT_LT(services::sample_resources_later(monitor, services::MonitorClock::now(), h.host()), 0.0f);
    ASSERT_EQ(h.reads.size(), 1u) << "one sample at a time";
    EXPECT_LE(h.reads[0].first, first_ask) << "the first sample is due at once";

    h.reads[0].second();
    ASSERT_EQ(h.sent.size(), 1u) << "the sample did not come back";
    services::apply_resources_sampled(monitor, h.sent[0]);
    EXPECT_FALSE(monitor.sample_pending);
    ASSERT_TRUE(monitor.last_sample_time);
    EXPECT_GE(monitor.process_count, 1u) << "the program's own process";
    EXPECT_GT(monitor.machine_memory, 0u);

    // The next is asked for at once, to be read a second after the last:
    // the window is not woken to ask for it, only by its arrival.
    const auto now = services::MonitorClock::now();
    EXPECT_LT(services::sample_resources_later(monitor, now, h.host()), 0.0f);
    EXPECT_TRUE(monitor.sample_pending);
    ASSERT_EQ(h.reads.size(), 2u);
    EXPECT_GT(h.reads[1].first, now) << "not due yet";
    EXPECT_LE(h.reads[1].first, *monitor.last_sample_time + std::chrono::milliseconds(1001));
}

TEST(ResourcesSample, a_host_that_cannot_read_off_the_ui_thread_is_sampled_at_once) {
    services::SampleHost h;
    h.can_report = true;
    h.try_run_at = [](services::MonitorClock::time_point, std::function<void()>) { return false; };
    h.send = [](services::ResourcesSampled) { ADD_FAILURE() << "nothing is sent"; };
    services::ResourceMonitor monitor;
    EXPECT_GT(services::sample_resources_later(monitor, services::MonitorClock::now(), h), 0.0f);
    EXPECT_FALSE(monitor.sample_pending);
    EXPECT_TRUE(monitor.last_sample_time);
}

TEST(ResourcesSample, a_window_without_a_channel_samples_at_once) {
    Host h;
    services::ResourceMonitor monitor;
    EXPECT_GT(services::sample_resources_later(monitor, services::MonitorClock::now(), h.host(false)), 0.0f);
    EXPECT_TRUE(h.reads.empty());
    EXPECT_FALSE(monitor.sample_pending);
    EXPECT_TRUE(monitor.last_sample_time);
    EXPECT_GE(monitor.process_count, 1u);
}

}  // namespace
