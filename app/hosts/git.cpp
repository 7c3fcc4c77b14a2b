#include "app/hosts/git.h"

#include <utility>

#include "app/app.h"
#include "app/hosts/views.h"
#include "app/wake.h"
#include "space/views/recent.h"

namespace app {

git::SetupHost setup_host(App& app) {
    git::SetupHost host;
    host.post = [wake = app.wake](git::SetupAnswer answer) { return wake_app(wake, std::move(answer)); };
    host.toast = [&app](core::Toast toast) { app.project.toasts.push_back(project_toast(std::move(toast))); };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    host.is_open_project = [&app](std::string_view folder) {
        return app.project.open && views::same_path(app.project.open->folder, folder);
    };
    host.rescan = [&app] { app.project.pending_scan.rescan = true; };
    host.open_project = [&app](std::string folder) { views::open_start_project(folder, start_host(app)); };
    return host;
}

}  // namespace app
