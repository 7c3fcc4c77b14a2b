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

TEST(ResourcesSampleHost, is_read_off_the_ui_thread_and_taken_in_when_it_arrives) {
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

    // The next is asked for at once and read when it falls due, a second
    // after the last, by the same sampling thread.
    const auto last = *app.services.resources.last_sample_time;
    EXPECT_LT(sample_later(app), 0.0f);
    EXPECT_TRUE(app.services.resources.sample_pending);
    std::optional<app::AppEvent> second;
    while (!(second = o.channel.events.try_receive()) && std::chrono::steady_clock::now() < until + std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(second) << "the next sample did not come";
    auto* sampled = app::event_if<services::ResourcesSampled>(*second);
    ASSERT_TRUE(sampled);
    EXPECT_GE(sampled->asked, last + std::chrono::milliseconds(990)) << "read when it fell due, not at once";
}

std::optional<app::AppEvent> next_event(test::OpenedApp& o) {
    std::optional<app::AppEvent> event;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(event = o.channel.events.try_receive()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return event;
}

// A page at rest stays at rest: the card's samples come on the feature
// table's tick while it is on the screen, and a sample that reads as the
// one before draws no frame.
TEST(ResourcesSampleHost, samples_while_the_card_is_shown_and_draws_only_what_changed) {
    test::OpenedApp o;
    app::App& app = o.app;
    const auto now = std::chrono::steady_clock::now();
    (void)app::feature_ticks(app::feature_table(), app, now);
    EXPECT_FALSE(app.services.resources.sample_pending) << "no card on the screen: nothing is sampled";

    app.ui.overlay.frames_built = 5;
    app.services.resources.card_frame = 4;  // the last frame built drew the card
    (void)app::feature_ticks(app::feature_table(), app, now);
    ASSERT_TRUE(app.services.resources.sample_pending) << "the tick starts a sample";
    std::optional<app::AppEvent> event = next_event(o);
    ASSERT_TRUE(event) << "the sample did not come back";
    auto* first = app::event_if<services::ResourcesSampled>(*event);
    ASSERT_TRUE(first);
    services::ResourcesSampled again = *first;
    app.ui.overlay.dirty = false;
    app::feature_event(app::feature_table(), app, *event);
    EXPECT_TRUE(app.ui.overlay.dirty) << "the first numbers are drawn";
    (void)app::feature_ticks(app::feature_table(), app, std::chrono::steady_clock::now());
    EXPECT_TRUE(app.services.resources.sample_pending) << "the next sample is asked for: its arrival wakes the window";

    // The same figures again: nothing to draw.
    again.asked += std::chrono::seconds(1);
    app.ui.overlay.dirty = false;
    app::AppEvent same{services::Event{again}};
    app::feature_event(app::feature_table(), app, same);
    EXPECT_FALSE(app.ui.overlay.dirty) << "a sample that changes nothing shown draws no frame";

    // More memory in use: the card shows it.
    again.asked += std::chrono::seconds(1);
    for (services::ProcessRecord& record : again.snapshot.records) record.memory += 512ull << 20;
    app::AppEvent more{services::Event{again}};
    app::feature_event(app::feature_table(), app, more);
    EXPECT_TRUE(app.ui.overlay.dirty);

    // A frame without the card: the samples stop.
    app.ui.overlay.frames_built = 7;
    app.services.resources.last_sample_time.reset();  // a sample would be due at once
    (void)app::feature_ticks(app::feature_table(), app, std::chrono::steady_clock::now());
    EXPECT_FALSE(app.services.resources.sample_pending);
}

}  // namespace
