/*
 * Gathers the open project's services, scan and dependencies into one card and reads the
 * dependencies on a job thread. Building the card starts that read when it is due; the result
 * comes back as an event, which apply_app_manager_event stores in app.services.card, where the
 * next drawing finds it. The revision folds the same state into one number, so a caller can
 * compare numbers to see whether the card is out of date.
 */
#include "app/hosts/appmanager.h"

#include <utility>
#include <variant>

#include "app/app.h"
#include "app/hosts/services.h"
#include "space/agents/handback.h"
#include "space/services/items.h"
#include "space/services/manager.h"
#include "space/tasks/page.h"
#include "space/services/servicerows.h"

namespace app {

// Reads the open project's dependencies off the UI thread when none were
// read for it yet, or the project was scanned since.
void read_packages_when_due(App& app) {
    services::AppManagerCard& state = app.services.card;
    const std::string& folder = app.project.open->folder;
    const std::uint64_t scan = app.stack.scan.generation;
    // The scan number is noted when a read starts, the project's name when its result lands. After
    // a switch during a read the name still differs, so a later call reads the new folder once the
    // running read has ended.
    if (state.packages_reading || (state.packages_project == folder && state.packages_scan == scan)) return;
    state.packages_reading = true;
    state.packages_scan = scan;
    const WakeHandle wake = app.wake;
    // `folder` is a reference, but the capture copies the string, so the thread keeps nothing that
    // belongs to App.
    agents::start_job_thread([wake, folder] { wake_app(wake, services::read_packages(folder)); });
}

tasks::CardContent app_manager_card(App& app) {
    if (!app.project.open) return {};
    read_packages_when_due(app);
    // The returned function holds App by reference and takes its values when it draws, not when
    // the card is built, so App must outlive it.
    return [&app](quorl::Ctx& ctx, const tasks::CardSetup& setup, tasks::PageActions& actions) {
        const scan::ScanState& scan = app.stack.scan;
        services::ManagerInputs in;
        in.store = &app.services.work.store;
        in.scan = scan.result ? &*scan.result : nullptr;
        in.platforms = scan.platforms;
        in.routes_scanning = scan.routes_pending;
        in.width = setup.width;
        // Both pointers stay null until a read for this folder has landed, so another project's
        // packages don't show. After a rescan the old list stays up while the new read runs.
        const bool read = app.services.card.packages_project == app.project.open->folder;
        in.packages = read ? &app.services.card.packages : nullptr;
        in.buckets = read ? &app.services.card.buckets : nullptr;
        std::vector<services::ServiceAction> row_actions;
        in.service_rows = [&app, &row_actions](quorl::Ctx& c) {
            return services::draw_service_rows(c, app.services.work.store, app.services.rows, row_actions);
        };
        services::ManagerAsks asks;
        tasks::open_card_panel(ctx);
        services::app_manager_page(ctx, in, app.services.card, asks);
        quorl::end_container(ctx);
        services::draw_service_windows(ctx, app.services.work, app.project.open ? app.project.open->folder : "",
                                    app.services.rows, row_actions);
        // The rows' requests, then the card's, as they were raised.
        for (services::ServiceAction& row : row_actions)
            actions.emplace_back(std::in_place_type<services::ServiceAction>, std::move(row));
        for (services::ServiceAction& ask : asks)
            actions.emplace_back(std::in_place_type<services::ServiceAction>, std::move(ask));
    };
}

std::uint64_t app_manager_revision(const App& app) {
    const services::ServicesStore& store = app.services.work.store;
    // Unsigned arithmetic wraps, so a long list is no problem. With 2 changes and 3 entries this
    // starts at 2 * 31 + 3 = 65; a first entry with run 1 then gives (65 * 31 + 1) * 4 = 8064
    // before its state is added.
    std::uint64_t revision = store.changes * 31 + store.entries.size();
    for (const services::ServiceEntry& entry : store.entries)
    {
        revision = (revision * 31 + entry.run) * 4 + static_cast<std::uint64_t>(entry.state) + (entry.ready ? 8 : 0);
        // The log window and the row's port follow the newest line.
        revision = (revision * 31 + static_cast<std::uint64_t>(entry.log_time * 1000)) * 31 + entry.known_port.value_or(0);
        // Two flags share the room the times 4 makes: 1 for not answering, 2 for a start problem,
        // 3 for both.
        revision = revision * 4 + (entry.not_answering ? 1 : 0) + (entry.start_problem.empty() ? 0 : 2);
    }
    revision = revision * 2 + (app.services.work.question ? 1 : 0);
    revision = (revision * 31 + store.items.size()) * 31 + store.caches.size();
    revision = revision * 31 + app.services.card.packages_revision;
    return revision * 31 + app.stack.scan.generation;
}

bool apply_app_manager_event(App& app, AppEvent& event) {
    auto* read = event_if<services::PackagesRead>(event);
    if (!read) return false;
    services::AppManagerCard& state = app.services.card;
    // Cleared before the project is compared, because a result for a project that was left must
    // still end the read; otherwise no further read could start.
    state.packages_reading = false;
    if (!app.project.open || read->project != app.project.open->folder) return true;
    state.packages_project = std::move(read->project);
    state.packages = std::move(read->packages);
    // The buckets hold positions in state.packages, so they are rebuilt from the new list whenever
    // it is replaced.
    state.buckets = services::group_dependencies_by_item(state.packages);
    // Besides the card's revision, refresh_declared_packages watches this number to know when to
    // rebuild its own list.
    ++state.packages_revision;
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
    return true;
}

}  // namespace app
