/*
 * Builds callbacks over the App for the Roles dialog. They hold it by reference, so the App must
 * outlive the host; redraw marks the project and repaint asks for a frame.
 */
#include "app/hosts/roles.h"

#include <utility>

#include "app/app.h"
#include "app/project/project.h"

namespace app {

agents::RolesHost roles_host(App& app) {
    agents::RolesHost host;
    host.project_open = [&app] { return app.project.open.has_value(); };
    host.toast = [&app](core::Toast toast) { app.project.toasts.push_back(project_toast(std::move(toast))); };
    host.redraw = [&app] { app.project.needs_redraw = true; };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    return host;
}

}  // namespace app
