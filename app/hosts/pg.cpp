/*
 * Builds the host for the project's Postgres jobs. The project folder is copied when the host is
 * built, while toasts, clipboard and terminals go through the App when called.
 */
#include "app/hosts/pg.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "app/hosts/tasks.h"
#include "plat/clipboard.h"

namespace app {

services::PgHost pg_host(App& app) {
    services::PgHost host;
    // Empty when no project is open. A host kept across a project switch still names the earlier
    // folder.
    host.project = app.project.open ? app.project.open->folder : std::string();
    // Holds the wake handle alone, so a job's thread can call it without touching the App.
    host.send = [wake = app.wake](pg::Event event) { return !wake_app(wake, std::move(event)); };
    host.toast = [&app](const core::Toast& toast) {
        app.project.toasts.push_back({toast.title, toast.detail, static_cast<int>(toast.level)});
    };
    host.copy_text = [&app](std::string_view text) { plat::set_clipboard_text(app.window.handle, text); };
    host.open_terminal = [&app](const services::TerminalCommand& command) {
        return open_command_terminal(app, command.title, command.program, command.args);
    };
    host.download_base = std::string(pg::kPostgresDownloadBase);
    host.repaint = [&app] {
        app.ui.overlay.dirty = true;
        app.screen.needs_frame = true;
    };
    return host;
}

}  // namespace app
