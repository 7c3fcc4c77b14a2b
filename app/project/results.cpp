#include "app/project/results.h"

#include "app/app.h"
#include "app/hosts/linux.h"
#include "app/hosts/services.h"
#include "app/project/brief.h"
#include "app/project/scanjob.h"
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
    ProjectResults& r = app.project.results;
    if (done.final) r.git_busy = false;
    if (done.outcome) r.git_error = done.outcome->has_value() ? std::nullopt : std::optional(done.outcome->error());
    if (done.status) {
        r.git_status = done.status;
        if (app.tasks.work.project && *app.tasks.work.project == done.project)
            app.tasks.work.git = tasks::project_git_of(*done.status);
    }
    if (done.history) r.git_history = done.history;
    show(app, git::git_done_toast(done.operation, done.outcome));
}

void apply_checks(App& app, const ChecksDone& done) {
    ProjectResults& r = app.project.results;
    if (r.checks_run != done.run) return;
    r.checks_tally = done.tally;
    if (!done.final) return;
    r.checks_run.reset();
    show(app, checks::checks_done_toast(done.tally, r.checks_report));
}

void apply_postgres(App& app, const PostgresJobDone& done) {
    ProjectResults& r = app.project.results;
    if (!app.project.services.store.find(done.service)) return;
    if (const auto* progress = std::get_if<PostgresInstallProgress>(&done.job)) {
        r.postgres_progress = progress->line;
    } else if (const auto* install = std::get_if<PostgresInstallFinished>(&done.job)) {
        r.postgres_progress.reset();
        show(app, pg::install_finished_toast(install->outcome));
    } else if (const auto* copy = std::get_if<PostgresCopyFinished>(&done.job)) {
        show(app, pg::data_copy_toast(copy->outcome));
    }
}

}  // namespace

bool apply_result_event(App& app, AppEvent& event) {
    bool handled = true;
    std::visit(
        [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, git::GitDone> || std::is_same_v<E, services::ServiceEvent> ||
                          std::is_same_v<E, ChecksDone> || std::is_same_v<E, DependencyCheckDone> ||
                          std::is_same_v<E, DependencyUpdateDone> || std::is_same_v<E, PostgresJobDone> ||
                          std::is_same_v<E, DbEditorJobDone> || std::is_same_v<E, ProjectScanDone> ||
                          std::is_same_v<E, DependencyListDone> || std::is_same_v<E, LicenceScanDone> ||
                          std::is_same_v<E, IssuesDone> || std::is_same_v<E, CodeMapDone> ||
                          std::is_same_v<E, FileIndexDone>) {
                if (!same_project(app, e.project)) return;
                ProjectResults& r = app.project.results;
                if constexpr (std::is_same_v<E, git::GitDone>) apply_git(app, e);
                if constexpr (std::is_same_v<E, services::ServiceEvent>) apply_service_report(app, e);
                if constexpr (std::is_same_v<E, ChecksDone>) apply_checks(app, e);
                if constexpr (std::is_same_v<E, DependencyCheckDone>) {
                    r.dependency_checking = false;
                    ++r.dependency_checks;
                    show(app, deps::dependency_check_toast(e.outcome));
                    if (e.outcome) r.dependency_check = *e.outcome;
                }
                if constexpr (std::is_same_v<E, DependencyUpdateDone>) {
                    show(app, deps::update_finished_toast(e.job, e.outcome, e.package));
                    if (e.job != deps::UpdateJob::Rollback) r.rescan_wanted = true;
                }
                if constexpr (std::is_same_v<E, PostgresJobDone>) apply_postgres(app, e);
                if constexpr (std::is_same_v<E, DbEditorJobDone>) show(app, db::apply_editor_job(r.db_editor, e.outcome));
                if constexpr (std::is_same_v<E, ProjectScanDone>) apply_scan_step(app, e);
                if constexpr (std::is_same_v<E, FileIndexDone>) apply_file_index(app, e);
                if constexpr (std::is_same_v<E, DependencyListDone>) deps::replace_dependency_list(r.dependencies, std::move(e.list));
                if constexpr (std::is_same_v<E, LicenceScanDone>) deps::apply_licence_report(r.dependencies, std::move(e.report));
                if constexpr (std::is_same_v<E, CodeMapDone>) {
                    r.code_map_running = false;
                    r.log.push_back(tasks::code_map_done(r.board, e.scan, static_cast<std::int64_t>(core::unix_now())));
                    // Saved at once: the deadline is now.
                    app.tasks.page.feature_map_save = std::chrono::steady_clock::now();
                }
                if constexpr (std::is_same_v<E, IssuesDone>) {
                    show(app, tasks::issues_done(app.tasks.page.cards, std::move(e.state)));
                    app.ui.overlay.dirty = true;
                }
                app.screen.needs_frame = true;
            } else if constexpr (std::is_same_v<E, PackPoll>) {
                pack::apply_pack_poll(app.pack, e.status, pack_host(app));
                app.screen.needs_frame = true;
            } else if constexpr (std::is_same_v<E, PackJobDone>) {
                pack::apply_pack_job(app.pack, std::move(e.result), pack_host(app));
                app.screen.needs_frame = true;
            } else {
                handled = false;
            }
        },
        event);
    return handled;
}

}  // namespace app
