#pragma once
// Waiting for an open as the event loop does: a project's files are read on
// a thread of their own and come back as an App event, which is applied.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "app/projectopen.h"
#include "app/app.h"
#include "app/dispatch.h"
#include "app/frame.h"
#include "app/project/opening.h"
#include "app/project/project.h"
#include "app/events.h"
#include "core/path.h"
#include "tests/app/tempdir.h"

namespace test {

// Applies the reads that come to `events` until no open is under way; the
// other events are handed back to the channel in their order. False when
// the read did not come back in time.
inline bool finish_opening(app::App& app, app::Project& project, app::EventReceiver& events,
                           std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::vector<app::AppEvent> others;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (project.opening && std::chrono::steady_clock::now() < until) {
        std::optional<app::AppEvent> event = events.try_receive();
        if (!event) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (auto* read = std::get_if<app::ProjectRead>(&*event)) app::apply_project_read(app, project, *read);
        else others.push_back(std::move(*event));
    }
    for (app::AppEvent& event : others) app::wake_app(app.wake, std::move(event));
    return !project.opening;
}

// The same for the event loop's own host, whose events are all applied.
inline bool finish_opening(app::AppHost& host, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (host.app.project.opening && std::chrono::steady_clock::now() < until) {
        app::drain_app_events(host);
        if (host.app.project.opening) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !host.app.project.opening;
}

// An App with a settings folder and a project folder "shop" of its own,
// which `open` opens as the start page's Load… does.
struct OpenedApp {
    TempDir dir;  // first, so that it outlives the App
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    std::filesystem::path project = dir.path / "shop";

    OpenedApp() {
        app.wake = channel.wake;
        app.project.settings_dir = core::path_to_utf8(dir.path / "settings");
        std::filesystem::create_directories(project);
    }
    ~OpenedApp() {
        app.terminals.panes.clear();
        app.project.watch.stop();
    }
    std::string folder() const { return core::path_to_utf8(project); }
    void open() {
        app::dispatch(app, app::OpenProjectFolder{folder()});
        ASSERT_TRUE(finish_opening(app, app.project, channel.events));
        ASSERT_TRUE(app.project.open);
    }
};

}  // namespace test
