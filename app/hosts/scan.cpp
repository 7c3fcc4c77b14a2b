/*
 * Builds the scan's host: project details are copied at the start, thread reports go through the
 * wake handle, and toasts and logs go straight to the App. When a scan's lists are ready, the
 * licence scan is started with the same folder and scan id.
 */
#include "app/hosts/scan.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "app/hosts/license.h"
#include "app/project/work.h"
#include "space/agents/handback.h"

namespace app {

scan::ScanHost scan_host(App& app) {
    scan::ScanHost host;
    if (app.project.open) {
        host.project = app.project.open->folder;
        host.project_name = app.project.open->name;
    }
    host.can_report = app.wake.channel != nullptr;
    // This form gives no result; the one below returns whether the thread started, for callers
    // that can act on a failure.
    host.start_thread = [](std::function<void()> job) { agents::start_job_thread(std::move(job)); };
    host.try_start_thread = [](std::function<void()> job) { return agents::try_start_job_thread(std::move(job)); };
    host.send = [wake = app.wake](scan::Event event) { return !wake_app(wake, std::move(event)); };
    host.toast = [&app](core::Toast toast) {
        app.project.toasts.push_back(project_toast(std::move(toast)));
        app.project.needs_redraw = true;
    };
    host.log = [&app](std::string line) {
        // Goes before the push, which moves the line away and would leave nothing to log here.
        log_to_space(app, line);
        app.project.log.push_back(std::move(line));
    };
    host.work_log = [&app](std::string line) {
        log_to_space(app, line);
        add_work_log(app.project.work_log, std::move(line));
    };
    host.redraw = [&app] {
        app.ui.overlay.dirty = true;
        app.screen.needs_frame = true;
    };
    host.frame = [&app] { app.screen.needs_frame = true; };
    // The licence scan follows each scan's lists, on a thread of its own.
    host.after_lists = [licence = license_host(app)](const std::string& folder, std::uint64_t scan_id) {
        license::start_license_scan(licence, folder, scan_id);
    };
    // Read once as the host is built, so a later switch of the setting reaches only hosts built
    // after it.
    host.brief_wanted = app.eco.on;
    return host;
}

}  // namespace app
