/*
 * Gives the API bench its view of the open project and the callbacks it acts through. The services
 * and routes are copies from the moment the host is built, while `scan` points into the app's own
 * result. Most callbacks work on App directly; a run instead goes to a job thread with its own
 * copies, and its messages return as events through wake_app.
 */
#include "app/hosts/checks.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "app/hosts/services.h"
#include "plat/open.h"
#include "space/agents/handback.h"

namespace app {

namespace {

void show(App& app, const core::Toast& toast) {
    app.project.toasts.push_back({toast.title, toast.detail, static_cast<int>(toast.level)});
}

// An id that is no longer in the store counts as not running.
bool running(App& app, std::uint64_t id) {
    services::ServiceEntry* entry = app.services.work.store.find(id);
    return entry && entry->state == services::RunState::Running;
}

}  // namespace

std::vector<checks::ServiceView> bench_services(const App& app) {
    std::vector<checks::ServiceView> out;
    for (const services::ServiceEntry& entry : app.services.work.store.entries) {
        checks::ServiceView view;
        view.id = entry.id;
        view.folder = entry.record.dir;
        view.command = entry.record.cmd;
        view.site = entry.record.site;
        view.postgres = entry.record.postgres.has_value();
        view.running = entry.state == services::RunState::Running;
        view.announced_port = entry.known_port;
        view.url = entry.url;
        out.push_back(std::move(view));
    }
    return out;
}

checks::BenchHost checks_host(App& app) {
    checks::BenchHost host;
    host.project = app.project.open ? app.project.open->folder : std::string();
    host.services = bench_services(app);
    if (const auto& scanned = app.stack.scan.result) {
        // This points at the stored result without copying it, so the host is good only while that
        // result stays in place. Before a first scan neither the pointer nor the routes are filled
        // in here.
        host.scan = &*scanned;
        if (scanned->routes) host.routes = *scanned->routes;
    }
    host.toast = [&app](const core::Toast& toast) { show(app, toast); };
    host.start_service = [&app](std::uint64_t id) {
        services::apply_action(app.services, services::StartServiceRow{id, false}, services_host(app));
        // The answer is the entry's state right after the request, so true means it is marked
        // Running, not that it already answers on a port.
        return running(app, id);
    };
    host.start_databases = [&app] {
        // Passes over entries that run already, have no postgres record or have one without a
        // version; a stopped entry with a version is started.
        for (const services::ServiceEntry& entry : app.services.work.store.entries)
            if (entry.state != services::RunState::Running && entry.record.postgres &&
                !entry.record.postgres->version.empty())
                services::apply_action(app.services, services::StartServiceRow{entry.id, false}, services_host(app));
    };
    // The project's folder is copied when the host is built, so a run's messages name the project
    // it was started for even after a switch to another.
    host.start_thread = [wake = app.wake, project = host.project](checks::RunInputs inputs, std::uint64_t id) {
        agents::start_job_thread([wake, project, id, inputs = std::move(inputs)] {
            // The inner callback borrows the job's own captures, so it may be called only until
            // bench_run_thread returns.
            checks::bench_run_thread(inputs, checks::real_run_world(), [&](checks::RunMessage message) {
                wake_app(wake, checks::Event{checks::BenchRunEvent{project, id, std::move(message)}});
            });
        });
    };
    host.open_file = [&app](const std::string& path, std::uint64_t line) -> std::optional<core::Toast> {
        auto opened = plat::open_link(core::LinkFile{path, std::to_string(line)}, app.settings.derived.editor);
        if (!opened) return core::Toast{"The file did not open", path + ": " + opened.error(), core::ToastLevel::Error};
        // A refused editor command comes back as a value, not as an error, so it needs this second
        // test; an empty return means the file was opened.
        if (*opened == plat::OpenOutcome::Refused)
            return core::Toast{"The file did not open", "The editor command in the settings holds a character it may not.",
                               core::ToastLevel::Error};
        return std::nullopt;
    };
    host.repaint = [&app] {
        app.ui.overlay.dirty = true;
        app.screen.needs_frame = true;
    };
    return host;
}

}  // namespace app
