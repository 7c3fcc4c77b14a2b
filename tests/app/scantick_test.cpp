// The scan the folder watcher or a finished job asked for, started by the
// feature table's scan tick in the window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/features.h"
#include "tests/app/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Holds an App with a project already open on `folder` and a live channel, so a tick can start a
// real scan. The channel's wake callback does nothing, which means nothing announces an event and
// apply_until has to poll for it.
struct ScanWindow {
    app::AppChannel channel = app::make_app_channel(std::make_shared<std::atomic<bool>>(false), [] {});
    app::App app;
    std::string folder;

    explicit ScanWindow(std::string project) : folder(std::move(project)) {
        app.wake = channel.wake;
        core::Workspace open;
        open.folder = folder;
        open.name = "shop";
        app.project.open = open;
    }
    // Applies what the scan threads send until `done` holds; false when it
    // never did.
    template <class Done>
    bool apply_until(Done done) {
        // Thirty seconds bounds the wait, so a scan that never finishes fails the test instead of
        // hanging it.
        const auto give_up = Clock::now() + 30s;
        for (;;) {
            while (auto event = channel.events.try_receive()) EXPECT_TRUE(app::feature_event(app::feature_table(), app, *event));
            // Checked only after the queue is drained, so `done` sees every event received so far.
            // It is asked again on return, so a condition met right at the deadline still counts.
            if (done() || Clock::now() >= give_up) return done();
            std::this_thread::sleep_for(10ms);
        }
    }
};

}  // namespace

TEST(AppProjectScan, a_rescan_asked_by_the_watcher_or_a_job_starts_once) {
    TempDir dir;
    ScanWindow w(dir.text());
    w.app.project.pending_scan.rescan = true;
    w.app.deps.rescan_wanted = true;
    // Ticks the scan feature alone. Without a feature of that name nothing would start and
    // `pending` would stay 0.
    for (const app::Feature& feature : app::feature_table())
        if (feature.name == "scan") feature.tick(w.app, Clock::now());
    scan::ScanState& state = w.app.stack.scan;
    // No event has been applied yet, so these values come from the tick itself.
    EXPECT_NE(state.pending, 0u);
    EXPECT_TRUE(state.lists_pending && state.routes_pending);
    EXPECT_FALSE(w.app.project.pending_scan.rescan || w.app.deps.rescan_wanted);
    ASSERT_TRUE(w.apply_until([&] { return state.pending == 0; }));
    // Two requests were raised, yet none may be left waiting after the scan ends, or a second one
    // would follow.
    EXPECT_FALSE(state.lists_requested || state.routes_requested);
}

TEST(AppProjectScan, the_watchers_two_flags_ask_for_the_lists_and_the_routes) {
    struct Row {
        bool rescan, remap, job;
        bool lists, routes;
    };
    // The last row tells the job apart from the watcher: remap alone asks for routes only, as in
    // the second row, and the job adds the lists.
    const Row rows[] = {{true, false, false, true, false},
                        {false, true, false, false, true},
                        {true, true, false, true, true},
                        {false, true, true, true, true}};
    for (const Row& row : rows) {
        TempDir dir;
        ScanWindow w(dir.text());
        w.app.project.pending_scan = {row.rescan, row.remap};
        w.app.deps.rescan_wanted = row.job;
        for (const app::Feature& feature : app::feature_table())
            if (feature.name == "scan") feature.tick(w.app, Clock::now());
        scan::ScanState& state = w.app.stack.scan;
        SCOPED_TRACE(testing::Message() << row.rescan << row.remap << row.job);
        EXPECT_NE(state.pending, 0u);
        EXPECT_EQ(state.lists_pending, row.lists);
        EXPECT_EQ(state.routes_pending, row.routes);
        EXPECT_FALSE(w.app.project.pending_scan.rescan || w.app.project.pending_scan.remap);
        // Lets the scan finish before this row's window and folder go out of scope.
        ASSERT_TRUE(w.apply_until([&] { return state.pending == 0; }));
    }
}
