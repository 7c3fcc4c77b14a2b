/*
 * Builds Eco Mode's host, whose reader thread reports through wake_app while toasts, the clipboard
 * and the project brief are handled on App itself.
 */
#include "app/hosts/eco.h"

#include <filesystem>
#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "app/hosts/scan.h"
#include "core/path.h"
#include "plat/clipboard.h"
#include "plat/paths.h"
#include "space/agents/handback.h"
#include "space/scan/work.h"
#include "space/tasks/work.h"

namespace app {

eco::EcoHost eco_host(App& app) {
    eco::EcoHost host;
    host.toast = [&app](core::Toast toast) {
        app.project.toasts.push_back(project_toast(std::move(toast)));
        app.project.needs_redraw = true;
    };
    host.copy = [&app](const std::string& text) { plat::set_clipboard_text(app.window.handle, text); };
    host.start_thread = [](std::function<void()> body) { return agents::try_start_job_thread(std::move(body)); };
    // Turns wake_app's answer round: this is true when wake_app returns false.
    host.send = [wake = app.wake](eco::Event event) { return !wake_app(wake, std::move(event)); };
    host.write_brief = [&app] { scan::write_project_brief(app.stack, scan_host(app)); };
    host.now = [] { return eco::system_seconds(); };
    if (app.project.open) {
        // The name "x" stands for no real worktree. The path is built to take its parent, the
        // folder the project's worktrees share: a path ending in p/x gives p. Without an open
        // project the field is not filled in.
        const std::string one = tasks::worktree_path(plat::settings_dir(), app.project.open->folder, "x");
        host.worktrees = core::path_to_utf8(core::path_from_utf8(one).parent_path());
    }
    host.homes = eco::agent_homes();
    host.program = eco::own_exe_path();
    return host;
}

}  // namespace app
