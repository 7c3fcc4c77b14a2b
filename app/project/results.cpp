#include "app/project/results.h"

#include "app/app.h"
#include "app/hosts/linux.h"
#include "app/hosts/services.h"
#include "app/project/brief.h"
#include "app/project/scanjob.h"
#include "space/pg/results.h"
#include "core/workspace.h"
#include "space/scan/cache.h"
#include "space/tasks/results.h"

namespace app {

namespace {

void show(App& app, const std::optional<core::Toast>& toast) {
    if (!toast) return;
    app.project.toasts.push_back({toast->title, toast->detail, static_cast<int>(toast->level)});
}

bool same_project(const App& app, const std::string& folder) {
    return app.project.open && app.project.open->folder == folder;
}

void apply_git(App& app, const git::GitDone& done) {
    show(app, git::apply_git_done(app.git, done));
    if (done.status && app.tasks.work.project && *app.tasks.work.project == done.project)
        app.tasks.work.git = tasks::project_git_of(*done.status);
}

void apply_postgres(App& app, const pg::PostgresJobDone& done) {
    if (!app.services.work.store.find(done.service)) return;
    if (const auto* progress = std::get_if<pg::PostgresInstallProgress>(&done.job)) {
        app.pg.progress = progress->line;
    } else if (const auto* install = std::get_if<pg::PostgresInstallFinished>(&done.job)) {
        app.pg.progress.reset();
        show(app, pg::install_finished_toast(install->outcome));
    } else if (const auto* copy = std::get_if<pg::PostgresCopyFinished>(&done.job)) {
        show(app, pg::data_copy_toast(copy->outcome));
    }
}

}  // namespace

bool apply_result_event(App& app, AppEvent& event) {
    bool handled = true;
    const auto apply = [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, git::GitDone> || std::is_same_v<E, services::ServiceEvent> ||
                          std::is_same_v<E, checks::ChecksDone> || std::is_same_v<E, deps::DependencyCheckDone> ||
                          std::is_same_v<E, deps::DependencyUpdateDone> || std::is_same_v<E, pg::PostgresJobDone> ||
                          std::is_same_v<E, db::DbEditorJobDone> || std::is_same_v<E, scan::ProjectScanDone> ||
                          std::is_same_v<E, deps::DependencyListDone> || std::is_same_v<E, deps::LicenceScanDone> ||
                          std::is_same_v<E, tasks::IssuesDone> || std::is_same_v<E, tasks::CodeMapDone> ||
                          std::is_same_v<E, scan::FileIndexDone>) {
                if (!same_project(app, e.project)) return;
                if constexpr (std::is_same_v<E, git::GitDone>) apply_git(app, e);
                if constexpr (std::is_same_v<E, services::ServiceEvent>) apply_service_report(app, e);
                if constexpr (std::is_same_v<E, checks::ChecksDone>)
                    show(app, checks::apply_checks_step(app.checks, e.run, e.final, e.tally));
                if constexpr (std::is_same_v<E, deps::DependencyCheckDone>) show(app, deps::apply_check_done(app.deps, e.outcome));
                if constexpr (std::is_same_v<E, deps::DependencyUpdateDone>)
                    show(app, deps::apply_update_done(app.deps, e.job, e.outcome, e.package));
                if constexpr (std::is_same_v<E, pg::PostgresJobDone>) apply_postgres(app, e);
                if constexpr (std::is_same_v<E, db::DbEditorJobDone>) show(app, db::apply_editor_job(app.db.editor, e.outcome));
                if constexpr (std::is_same_v<E, scan::ProjectScanDone>) apply_scan_step(app, e);
                if constexpr (std::is_same_v<E, scan::FileIndexDone>) apply_file_index(app, e);
                if constexpr (std::is_same_v<E, deps::DependencyListDone>) deps::replace_dependency_list(app.deps.dependencies, std::move(e.list));
                if constexpr (std::is_same_v<E, deps::LicenceScanDone>) deps::apply_licence_report(app.deps.dependencies, std::move(e.report));
                if constexpr (std::is_same_v<E, tasks::CodeMapDone>) {
                    app.code_map.running = false;
                    app.project.log.push_back(tasks::code_map_done(app.code_map.board, e.scan, static_cast<std::int64_t>(core::unix_now())));
                    // Saved at once: the deadline is now.
                    app.tasks.page.feature_map_save = std::chrono::steady_clock::now();
                }
                if constexpr (std::is_same_v<E, tasks::IssuesDone>) {
                    show(app, tasks::issues_done(app.tasks.page.cards, std::move(e.state)));
                    app.ui.overlay.dirty = true;
                }
                app.screen.needs_frame = true;
            } else if constexpr (std::is_same_v<E, pack::PackPoll>) {
                pack::apply_pack_poll(app.pack, e.status, pack_host(app));
                app.screen.needs_frame = true;
            } else if constexpr (std::is_same_v<E, pack::PackJobDone>) {
                pack::apply_pack_job(app.pack, std::move(e.result), pack_host(app));
                app.screen.needs_frame = true;
            } else {
                handled = false;
            }
    };
    // A feature's reports come inside its alternative.
    std::visit(
        [&](auto& outer) {
            if constexpr (detail::is_variant<std::decay_t<decltype(outer)>>::value)
                std::visit(apply, outer);
            else
                apply(outer);
        },
        event);
    return handled;
}

}  // namespace app
