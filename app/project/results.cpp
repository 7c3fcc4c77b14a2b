/*
 * Routes a tool's report from the App's event to the feature that keeps its record.
 * apply_result_event finds the kind, a handler compares the report's folder with the open
 * project's, and the feature then takes the report in, in some cases giving back a toast to show.
 * Pack events skip the folder comparison. A true result means that the event was one of these
 * kinds, even when its report was dropped.
 */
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
    show(app, git::apply_git_done(app.git, done));
    // The task work names its own project, which may be unset or differ from the open one, so its
    // Git summary changes only when the folders match. A report without a status leaves the
    // earlier summary standing.
    if (done.status && app.tasks.work.project && *app.tasks.work.project == done.project)
        app.tasks.work.git = tasks::project_git_of(*done.status);
}

// The project folder a feature's report was started for.
template <class Event>
const std::string& project_of(const Event& event) {
    return std::visit([](const auto& report) -> const std::string& { return report.project; }, event);
}

}  // namespace

void apply_deps_event(App& app, deps::Event& event) {
    if (!same_project(app, project_of(event))) return;
    show(app, deps::apply_event(app.deps, event));
    app.screen.needs_frame = true;
}

void apply_checks_event(App& app, checks::Event& event) {
    if (!same_project(app, project_of(event))) return;
    show(app, checks::apply_event(app.checks, event));
    app.screen.needs_frame = true;
}

void apply_db_event(App& app, db::Event& event) {
    if (!same_project(app, project_of(event))) return;
    show(app, db::apply_event(app.db, event));
    app.screen.needs_frame = true;
}

void apply_pg_event(App& app, pg::Event& event) {
    if (!same_project(app, project_of(event))) return;
    // A job of a service removed meanwhile has no one to report to.
    if (app.services.work.store.find(std::get<pg::PostgresJobDone>(event).service))
        show(app, pg::apply_event(app.pg, event));
    app.screen.needs_frame = true;
}

// Applied even while no project is open. Whatever is not a poll is taken as a finished job, so a
// third kind of pack event would make std::get throw.
void apply_pack_event(App& app, pack::Event& event) {
    if (auto* poll = std::get_if<pack::PackPoll>(&event))
        pack::apply_pack_poll(app.pack, poll->status, pack_host(app));
    else
        pack::apply_pack_job(app.pack, std::move(std::get<pack::PackJobDone>(event).result), pack_host(app));
    app.screen.needs_frame = true;
}

namespace {

// A report of Git's jobs, a service's run, the scan, the issues or the code
// map, for the project it names. False for a report of another kind.
template <class Report>
bool apply_project_report(App& app, Report& e) {
    // Chosen at compile time, so a report type without a project member still compiles through the
    // else branch. A new kind needs a place in this list as well as a branch below; without the
    // first it comes back as not handled.
    if constexpr (std::is_same_v<Report, git::GitDone> || std::is_same_v<Report, services::ServiceEvent> ||
                  std::is_same_v<Report, scan::ProjectScanDone> || std::is_same_v<Report, scan::FileIndexDone> ||
                  std::is_same_v<Report, tasks::IssuesDone> || std::is_same_v<Report, tasks::CodeMapDone>) {
        if (!same_project(app, e.project)) return true;
        if constexpr (std::is_same_v<Report, git::GitDone>) apply_git(app, e);
        if constexpr (std::is_same_v<Report, services::ServiceEvent>) apply_service_report(app, e);
        if constexpr (std::is_same_v<Report, scan::ProjectScanDone>) apply_scan_step(app, e);
        if constexpr (std::is_same_v<Report, scan::FileIndexDone>) apply_file_index(app, e);
        if constexpr (std::is_same_v<Report, tasks::CodeMapDone>) {
            app.project.log.push_back(
                tasks::apply_code_map_done(app.code_map, e.scan, static_cast<std::int64_t>(core::unix_now())));
            // Saved at once: the deadline is now.
            app.tasks.page.feature_map_save = std::chrono::steady_clock::now();
        }
        if constexpr (std::is_same_v<Report, tasks::IssuesDone>) {
            show(app, tasks::issues_done(app.tasks.page.cards, std::move(e.state)));
            app.ui.overlay.dirty = true;
        }
        app.screen.needs_frame = true;
        return true;
    } else {
        return false;
    }
}

}  // namespace

bool apply_result_event(App& app, AppEvent& event) {
    // The five features' events are matched whole before the general visit. They are variants
    // themselves, so the visit would unpack them, find none of the kinds apply_project_report
    // lists, and return false.
    if (auto* deps = std::get_if<deps::Event>(&event)) {
        apply_deps_event(app, *deps);
        return true;
    }
    if (auto* checks = std::get_if<checks::Event>(&event)) {
        apply_checks_event(app, *checks);
        return true;
    }
    if (auto* db = std::get_if<db::Event>(&event)) {
        apply_db_event(app, *db);
        return true;
    }
    if (auto* pg = std::get_if<pg::Event>(&event)) {
        apply_pg_event(app, *pg);
        return true;
    }
    if (auto* pack = std::get_if<pack::Event>(&event)) {
        apply_pack_event(app, *pack);
        return true;
    }
    // The other features' reports come inside their alternatives.
    return std::visit(
        [&](auto& outer) {
            // The kinds are compared by exact type, so a wrapping variant would match none and
            // needs this second visit. A ProjectRefresh, held directly in the event, takes the
            // other branch and gives false.
            if constexpr (detail::is_variant<std::decay_t<decltype(outer)>>::value)
                return std::visit([&](auto& report) { return apply_project_report(app, report); }, outer);
            else
                return apply_project_report(app, outer);
        },
        event);
}

}  // namespace app
