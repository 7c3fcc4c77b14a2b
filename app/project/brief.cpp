#include "app/project/brief.h"

#include <utility>

#include "app/app.h"
#include "space/agents/handback.h"
#include "space/scan/brief.h"
#include "space/scan/cache.h"
#include "space/scan/fileindex.h"
#include "space/scan/files.h"

namespace app {

void start_project_brief(App& app) {
    scan::StackState& r = app.stack;
    // The last scan's findings stand until the next scan replaces them.
    r.scan = app.project.open ? scan::load_scan_state(app.project.open->folder) : scan::ScanState{};
    r.scan_changed = false;
    r.file_index = {};
    r.file_index_reading = false;
    r.file_index_again = false;
    start_file_index(app);
}

void start_file_index(App& app) {
    // An App with no channel (a test's) has no one to hand the list to.
    if (!app.project.open || !app.wake.channel) return;
    scan::StackState& r = app.stack;
    if (r.file_index_reading) {
        r.file_index_again = true;
        return;
    }
    r.file_index_reading = true;
    const std::uint64_t serial = ++r.file_index_serial;
    agents::start_job_thread([wake = app.wake, serial, folder = app.project.open->folder] {
        wake_app(wake, scan::FileIndexDone{folder, serial, scan::file_index_of(scan::project_files(folder))});
    });
}

void apply_file_index(App& app, scan::FileIndexDone& done) {
    scan::StackState& r = app.stack;
    if (done.serial != r.file_index_serial) return;
    r.file_index_reading = false;
    r.file_index = std::move(done.index);
    write_project_brief(app);
    if (std::exchange(r.file_index_again, false)) start_file_index(app);
}

void write_project_brief(App& app) {
    // Eco Mode, whose setting would keep the brief unwritten, is not built
    // yet: every open project has its brief.
    if (!app.project.open) return;
    const scan::StackState& r = app.stack;
    const std::string text = scan::build_brief(app.project.open->name, r.scan.result, r.file_index);
    if (auto written = scan::write_brief(app.project.open->folder, text); !written) {
        app.project.toasts.push_back({scan::brief_problem(written.error()), "", 4});
        app.project.needs_redraw = true;
    }
}

}  // namespace app
