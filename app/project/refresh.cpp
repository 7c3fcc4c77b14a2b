/*
 * Handles a folder watcher's refresh: an outdated one is discarded, a vanished folder gives a
 * warning, and otherwise its wishes are gathered for the scan and the tasks page is told that
 * files changed.
 */
#include "app/project/refresh.h"

#include <filesystem>

#include "app/app.h"
#include "app/project/brief.h"
#include "core/path.h"

namespace app {

bool apply_refresh_event(App& app, AppEvent& event) {
    auto* refresh = std::get_if<ProjectRefresh>(&event);
    if (!refresh) return false;
    // The generation catches a refresh queued by an earlier watch of the same folder, which the
    // folder comparison alone would let through.
    if (!app.project.open || refresh->generation != app.project.watch.current() ||
        refresh->folder != app.project.open->folder)
        return true;
    std::error_code error;
    if (!std::filesystem::is_directory(core::path_from_utf8(refresh->folder), error)) {
        app.project.toasts.push_back({"The project folder is missing",
                                      refresh->folder + " was moved or deleted. Open it again once it is back.", 3});
        app.screen.needs_frame = true;
        return true;
    }
    app.project.pending_scan.rescan |= refresh->rescan;
    app.project.pending_scan.remap |= refresh->remap;
    // The files the brief counts may have come or gone.
    if (refresh->rescan || refresh->remap) start_file_index(app);
    tasks::page_files_changed(app.tasks.page);
    app.screen.needs_frame = true;
    return true;
}

}  // namespace app
