/*
 * Runs the open project's scan on a job thread and applies its steps as they come back as events.
 * The scan state decides whether a request starts now or waits, and the finishing step starts the
 * waiting one. Steps before it only update the shown result and note whether it changed.
 */
#include "app/project/scanjob.h"

#include <utility>

#include "app/app.h"
#include "app/project/brief.h"
#include "core/workspace.h"
#include "space/agents/handback.h"
#include "space/scan/cache.h"
#include "space/scan/scanjob.h"

namespace app {

namespace {

void run_scan(App& app, const scan::ScanRequest& request) {
    const std::string folder = app.project.open->folder;
    // The job holds its own copies of the wake handle, folder and request, because the open
    // project may change while it runs.
    const bool started = agents::try_start_job_thread([wake = app.wake, folder, request] {
        scan::run_project_scan(folder, request, scan::project_scan_steps(), [&](scan::ScanEvent event) {
            return !wake_app(wake, scan::ProjectScanDone{folder, request.id, std::move(event)});
        });
    });
    if (started) return;
    scan::scan_did_not_start(app.stack.scan);
    app.project.toasts.push_back({"The project scan did not start", "The system could not start a thread for it.", 4});
    app.project.needs_redraw = true;
}

}  // namespace

void start_project_scan(App& app, bool full, bool routes) {
    // An App with no channel (a test's) has no one to hand the scan to.
    if (!app.project.open || !app.wake.channel) return;
    if (auto request = scan::request_scan(app.stack.scan, full, routes)) run_scan(app, *request);
}

void apply_scan_step(App& app, const scan::ProjectScanDone& done) {
    scan::StackState& r = app.stack;
    // Copied before the event is applied, since applying it may replace the result that
    // same_findings compares against.
    const std::optional<scan::ScanResult> before = r.scan.result;
    if (!scan::apply_scan_event(r.scan, done.scan_id, done.event, core::unix_now())) return;
    if (!std::holds_alternative<scan::ScanFinished>(done.event)) {
        // A scan that finds what was shown (read back from the cache, or
        // found before) leaves scan.json as it is.
        if (!before || !r.scan.result || !scan::same_findings(*before, *r.scan.result)) r.scan_changed = true;
        return;
    }
    // Taking the flag also clears it for the next scan. An unchanged scan rewrites neither cache
    // nor brief; a failed save is logged and the brief is still written.
    if (std::exchange(r.scan_changed, false) && r.scan.result) {
        if (auto saved = scan::save_scan_cache(done.project, *r.scan.result, r.scan.scanned_at); !saved)
            app.project.log.push_back("The project scan was not saved: " + saved.error());
        write_project_brief(app);
    }
    if (auto next = scan::start_requested_scan(r.scan)) run_scan(app, *next);
}

void start_wanted_scans(App& app) {
    // Both requests are taken, whichever asked.
    const bool from_watch = std::exchange(app.project.pending_scan.rescan, false);
    // Read into its own variable because a short-circuited || would leave this request set and
    // cause a second scan later.
    const bool from_job = std::exchange(app.deps.rescan_wanted, false);
    if (from_watch || from_job) start_project_scan(app, true, true);
}

}  // namespace app
