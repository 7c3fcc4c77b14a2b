#include "app/hosts/git.h"

#include <utility>

#include "app/app.h"
#include "app/hosts/views.h"
#include "app/wake.h"
#include "space/scan/version.h"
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

git::InstallRules setup_install_rules() {
    auto fits = [](std::string_view range, std::string_view version) {
        switch (scan::satisfies(range, version)) {
            case scan::Satisfaction::Yes: return git::VersionFit::Yes;
            case scan::Satisfaction::No: return git::VersionFit::No;
            case scan::Satisfaction::CannotTell: break;
        }
        return git::VersionFit::Unreadable;
    };
    return {git::this_setup_system(), fits};
}

}  // namespace app
