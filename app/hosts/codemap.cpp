/*
 * Connects the code map's build to the app: its result returns through wake_app, while log lines,
 * toasts and frame requests change App directly.
 */
#include "app/hosts/codemap.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "app/project/work.h"
#include "space/agents/handback.h"

namespace app {

tasks::CodeMapHost code_map_host(App& app) {
    tasks::CodeMapHost host;
    if (app.project.open) host.project = app.project.open->folder;
    host.start_thread = [](std::function<void()> body) { return agents::try_start_job_thread(std::move(body)); };
    host.send = [wake = app.wake](tasks::CodeMapDone done) { wake_app(wake, std::move(done)); };
    host.log = [&app](std::string line) {
        // The line is passed on before it is moved into the project's log; in the other order
        // log_to_space would get a moved-from string.
        log_to_space(app, line);
        app.project.log.push_back(std::move(line));
    };
    host.toast = [&app](core::Toast toast) { app.project.toasts.push_back(project_toast(std::move(toast))); };
    host.frame = [&app] { app.screen.needs_frame = true; };
    return host;
}

}  // namespace app
