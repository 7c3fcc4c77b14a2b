#pragma once
// An App host as the event loop holds it, with its channel and /bin/sh
// panes but no window (nothing is painted), its settings in a folder of the
// test's own.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/events.h"

namespace test {

inline std::unique_ptr<app::AppHost> make_headless_host(const std::shared_ptr<std::atomic<bool>>& wake_flag,
                                                        const std::string& settings_dir) {
    app::AppChannel channel = app::make_app_channel(wake_flag, [] {});
    app::App state;
    state.wake = channel.wake;
    state.settings.derived.shell = "/bin/sh";
    state.project.settings_dir = settings_dir;
    state.screen.needs_frame = false;
    return std::make_unique<app::AppHost>(
        app::AppHost{std::move(state), std::move(channel.events), std::chrono::steady_clock::now(), false});
}

}  // namespace test
