#pragma once
// An App with its channel and /bin/sh panes but no window, whose start-page
// jobs (clones, set-ups) report through the channel to apply_start_event.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/projectopen.h"
#include "app/app.h"
#include "app/dispatch.h"
#include "app/panes/paneedit.h"
#include "app/hosts/views.h"
#include "app/startpage.h"
#include "app/project/project.h"
#include "app/events.h"

namespace test {

struct StartWindow {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    explicit StartWindow(const std::string& settings) {
        app.wake = channel.wake;
        app.settings.derived.shell = "/bin/sh";
        app.project.settings_dir = settings;
    }
    ~StartWindow() { app::close_all_panes(app.terminals); }
    void act(const git::StartRequest& request) {
        git::handle_start_action(request, app::start_host(app));
    }
    // The clone form's request, as the App applies it.
    void clone(git::CloneAction action) { app::dispatch(app, app::Action{std::move(action)}); }
    // Applies the channel's reports until done() holds, for at most ten
    // seconds; a project they open opens once its files are read.
    bool drain_until(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            while (auto event = channel.events.try_receive()) {
                if (auto* read = std::get_if<app::ProjectRead>(&*event)) app::apply_project_read(app, app.project, *read);
                else app::apply_start_event(app, *event);
            }
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
};

}  // namespace test
