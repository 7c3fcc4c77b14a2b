#include "app/project/codemap.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "space/agents/handback.h"
#include "space/tasks/mapjob.h"

namespace app {

namespace {

std::optional<std::string> open_folder(const App& app) {
    if (!app.project.open) return std::nullopt;
    return app.project.open->folder;
}

}  // namespace

void start_code_map_scan(App& app) {
    tasks::MapJobHost host;
    host.start_thread = [](std::function<void()> body) { agents::start_job_thread(std::move(body)); };
    host.post = [wake = app.wake](std::string project, tasks::CodeMapScan scan) {
        wake_app(wake, tasks::CodeMapDone{std::move(project), std::move(scan)});
    };
    host.log = [&app](std::string line) { app.project.log.push_back(std::move(line)); };
    if (tasks::start_code_map_scan(app.code_map.running, open_folder(app), host)) app.screen.needs_frame = true;
}

void schedule_map_save(App& app) {
    tasks::schedule_map_save(app.tasks.page.feature_map_save, std::chrono::steady_clock::now());
    app.screen.needs_frame = true;
}

void save_code_map_if_due(App& app, std::chrono::steady_clock::time_point now) {
    const auto toast = tasks::save_pending_code_map(app.tasks.page.feature_map_save, now, app.code_map.board,
                                                    open_folder(app), tasks::save_code_map);
    if (toast) app.project.toasts.push_back({toast->title, toast->detail, static_cast<int>(toast->level)});
}

void install_code_map(App& app, tasks::MapLoad loaded) {
    tasks::CodeMapState& r = app.code_map;
    r.board = std::move(loaded.map);
    // A build of the project before does not count for this one.
    r.running = false;
    app.tasks.page.feature_map_save.reset();
    if (loaded.damaged) app.project.toasts.push_back({"The code map was not read", std::move(*loaded.damaged), 3});
    if (r.board.relayout) start_code_map_scan(app);
}

}  // namespace app
