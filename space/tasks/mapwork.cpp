/*
 * Starts the build of the open project's code map, takes its result in and writes the board to
 * disk. A build's result comes back through the host's `send` as a CodeMapDone, is laid into the
 * board and arms `pending`; the save call, given the current time, writes the board once that
 * deadline is due.
 */
#include "space/tasks/mapwork.h"

#include <utility>

#include "core/workspace.h"

namespace tasks {

void start_code_map_scan(CodeMapState& map, const CodeMapHost& host) {
    MapJobHost job;
    job.start_thread = host.start_thread;
    // `send` is copied into the closure because the build's thread calls it later, when `host` may
    // be gone.
    job.post = [send = host.send](std::string project, CodeMapScan scan) {
        send(CodeMapDone{std::move(project), std::move(scan)});
    };
    job.log = host.log;
    job.toast = host.toast;
    if (start_code_map_scan(map.running, host.project, job)) host.frame();
}

void schedule_code_map_save(MapSave& pending, const CodeMapHost& host) {
    schedule_map_save(pending, MapClock::now());
    host.frame();
}

void save_code_map_if_due(const CodeMapState& map, MapSave& pending, MapClock::time_point now, const CodeMapHost& host) {
    if (auto toast = save_pending_code_map(pending, now, map.board, host.project, save_code_map)) host.toast(*toast);
}

void install_code_map(CodeMapState& map, MapSave& pending, MapLoad loaded, const CodeMapHost& host) {
    map.board = std::move(loaded.map);
    // A build of the project before does not count for this one.
    map.running = false;
    // The deadline names no project: left armed, it would write the board just loaded.
    pending.reset();
    if (loaded.damaged) host.toast({"The code map was not read", std::move(*loaded.damaged), core::ToastLevel::Warning});
    if (map.board.relayout) start_code_map_scan(map, host);
}

void apply_code_map_done(CodeMapState& map, MapSave& pending, const CodeMapDone& done, const CodeMapHost& host) {
    if (host.project != done.project) return;
    host.log(apply_code_map_done(map, done.scan, static_cast<std::int64_t>(core::unix_now())));
    // Saved at once: the deadline is now.
    pending = MapClock::now();
    host.frame();
}

}  // namespace tasks
