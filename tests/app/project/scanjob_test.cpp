#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/features.h"
#include "app/hosts/scan.h"
#include "core/file.h"
#include "space/scan/cache.h"
#include "tests/app/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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
        const auto give_up = Clock::now() + 30s;
        for (;;) {
            while (auto event = channel.events.try_receive()) EXPECT_TRUE(app::feature_event(app::feature_table(), app, *event));
            if (done() || Clock::now() >= give_up) return done();
            std::this_thread::sleep_for(10ms);
        }
    }
};

}  // namespace

TEST(AppProjectScan, a_routes_request_during_a_full_scan_runs_after_it_and_the_result_is_saved) {
    TempDir dir;
    ScanWindow w(dir.text());
    ASSERT_TRUE(core::write_file_atomic(w.folder + "/app.py",
                                        "from flask import Flask\napp = Flask(__name__)\n\n@app.post(\"/orders\")\n"
                                        "def order():\n    return \"ok\"\n"));
    scan::ScanState& state = w.app.stack.scan;
    scan::start_project_scan(w.app.stack, true, false, app::scan_host(w.app));
    const std::uint64_t first = state.pending;
    ASSERT_NE(first, 0u);
    scan::start_project_scan(w.app.stack, false, true, app::scan_host(w.app));
    EXPECT_EQ(state.pending, first) << "no second scan while one runs";
    EXPECT_TRUE(state.routes_requested);

    ASSERT_TRUE(w.apply_until([&] { return state.pending != first; })) << "the first scan never finished";
    EXPECT_NE(state.pending, 0u) << "the routes request started the next scan";
    EXPECT_TRUE(state.routes_pending && !state.lists_pending);
    EXPECT_FALSE(state.routes_requested);
    ASSERT_TRUE(w.apply_until([&] { return state.pending == 0; })) << "the routes scan never finished";

    ASSERT_TRUE(state.result && state.result->routes);
    ASSERT_EQ(state.result->routes->size(), 1u);
    EXPECT_EQ((*state.result->routes)[0].path, "/orders");
    const scan::ScanState saved = scan::load_scan_state(w.folder);
    ASSERT_TRUE(saved.result && saved.result->routes);
    EXPECT_EQ(saved.result->routes->size(), 1u) << "scan.json holds the routes";
}

TEST(AppProjectScan, a_rescan_asked_by_the_watcher_or_a_job_starts_once) {
    TempDir dir;
    ScanWindow w(dir.text());
    w.app.project.pending_scan.rescan = true;
    w.app.deps.rescan_wanted = true;
    for (const app::Feature& feature : app::feature_table())
        if (feature.name == "scan") feature.tick(w.app, Clock::now());
    scan::ScanState& state = w.app.stack.scan;
    EXPECT_NE(state.pending, 0u);
    EXPECT_TRUE(state.lists_pending && state.routes_pending);
    EXPECT_FALSE(w.app.project.pending_scan.rescan || w.app.deps.rescan_wanted);
    ASSERT_TRUE(w.apply_until([&] { return state.pending == 0; }));
    EXPECT_FALSE(state.lists_requested || state.routes_requested);
}
