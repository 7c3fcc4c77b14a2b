#pragma once
// Waiting for an open as the event loop does: a project's files are read on
// a thread of their own and come back as an App event, which is applied.

#include <chrono>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "app/app.h"
#include "app/frame.h"
#include "app/project/opening.h"
#include "app/project/project.h"
#include "app/wake.h"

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

}  // namespace test
