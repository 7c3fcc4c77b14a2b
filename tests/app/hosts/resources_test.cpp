// The resources card's samples in the window: its host hands a sample back
// on the App's channel, and the feature table takes it in.
#include "app/hosts/resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "app/app.h"
#include "app/features.h"
#include "tests/app/opened.h"

namespace {

float sample_later(app::App& app) {
    return services::sample_resources_later(app.services.resources, services::MonitorClock::now(), app::sample_host(app));
}

TEST(ResourcesSampleHost, is_read_on_a_job_thread_and_taken_in_when_it_arrives) {
    test::OpenedApp o;
    app::App& app = o.app;
    EXPECT_LT(sample_later(app), 0.0f) << "the frame waits for the sample";
    EXPECT_TRUE(app.services.resources.sample_pending);
    EXPECT_FALSE(app.services.resources.last_sample_time) << "nothing was read on the UI thread";
    EXPECT_LT(sample_later(app), 0.0f);  // one sample at a time

    std::optional<app::AppEvent> event;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(event = o.channel.events.try_receive()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(event) << "the sample did not come back";
    ASSERT_TRUE(app::event_if<services::ResourcesSampled>(*event));
    app.ui.overlay.dirty = false;
    EXPECT_TRUE(app::feature_event(app::feature_table(), app, *event));
    EXPECT_FALSE(app.services.resources.sample_pending);
    EXPECT_TRUE(app.services.resources.last_sample_time);
    EXPECT_GE(app.services.resources.process_count, 1u) << "the program's own process";
    EXPECT_GT(app.services.resources.machine_memory, 0u);
    EXPECT_TRUE(app.ui.overlay.dirty) << "the card is drawn again with the numbers";

    const float next = sample_later(app);
    EXPECT_GT(next, 0.0f);
    EXPECT_LE(next, 1.0f);
    EXPECT_FALSE(app.services.resources.sample_pending) << "the next sample is not due yet";
}

}  // namespace
