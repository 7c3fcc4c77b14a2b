/*
 * Builds the host through which the database feature runs jobs and reaches the open project, and
 * names the migration tool the project scan found first.
 */
#include "app/hosts/db.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "app/hosts/tasks.h"
#include "core/workspace.h"
#include "plat/paths.h"
#include "space/agents/handback.h"
#include "space/agents/projectacts.h"

namespace app {

db::DbHost db_host(App& app) {
    db::DbHost host;
    if (app.project.open) host.project = app.project.open->folder;
    host.local = db::local_root();
    host.source = db::built_in_editor_source();
    // Without a channel a job could not send its result back, so neither callback is set.
    if (app.wake.channel) {
        host.try_start_thread = [](std::function<void()> job) { return agents::try_start_job_thread(std::move(job)); };
        host.send = [wake = app.wake](db::Event event) { wake_app(wake, std::move(event)); };
    }
    host.settings = plat::settings_dir();
    host.environment = app.db.environment;
    if (app.project.open)
        host.database_url = [folder = app.project.open->folder] { return agents::database_url_for(std::nullopt, folder); };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    // A migration the table designer hands over becomes a backlog task.
    host.hand_off = [&app](std::string text) {
        // Tested at the call, since the project may have closed after the host was built; the text
        // is then dropped. Saving comes after adding, so that the new task is in what is saved.
        if (!app.project.open || !app.tasks.work.project) return;
        tasks::add_task(app.tasks.work.store, tasks::TaskKind::Change, text, false, {}, std::nullopt, core::unix_now());
        tasks::save_tasks(app.tasks.work, work_host(app, app.project));
        app.project.needs_redraw = true;
    };
    host.toast = [&app](core::Toast toast) {
        app.project.toasts.push_back(project_toast(std::move(toast)));
        app.project.needs_redraw = true;
    };
    return host;
}

std::optional<std::string> project_migration_tool(const App& app) {
    if (!app.project.open) return std::nullopt;
    const auto& scanned = app.stack.scan.result;
    // An empty list ends here, which keeps front() below from reading a list without elements.
    if (!scanned || scanned->migrations.empty()) return std::nullopt;
    return scanned->migrations.front();
}

}  // namespace app
