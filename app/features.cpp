#include "app/projectopen.h"
#include "app/features.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/app.h"
#include "app/hosts/checks.h"
#include "app/hosts/codemap.h"
#include "app/hosts/eco.h"
#include "app/hosts/git.h"
#include "app/hosts/linux.h"
#include "app/hosts/manager.h"
#include "app/hosts/pg.h"
#include "app/hosts/redis.h"
#include "app/hosts/resources.h"
#include "app/hosts/scan.h"
#include "app/hosts/services.h"
#include "app/hosts/tasks.h"
#include "app/hosts/views.h"
#include "app/hosts/wizard.h"
#include "app/hosts/zen.h"
#include "app/pagecards.h"
#include "app/panes/input.h"
#include "app/route.h"
#include "app/popupframe.h"
#include "app/project/pickers.h"
#include "app/project/work.h"
#include "app/startpage.h"
#include "app/uilayer.h"
#include "core/path.h"
#include "space/agents/managerpanel.h"
#include "space/agents/managertools.h"
#include "space/agents/toolsearch.h"
#include "space/services/sampling.h"
#include "space/tasks/results.h"
#include "space/zen/alertwindow.h"
#include "space/zen/floats.h"
#include "space/zen/notchmode.h"
#include "space/zen/pillwindow.h"
#include "space/zen/traywindow.h"
#include "term/uireply.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// A drag that started on a pane stays the pane's.
bool pane_drag(const App& app) { return app.pointer.selecting || app.pointer.scroll_drag || app.pointer.pending_press; }

void show(App& app, const std::optional<core::Toast>& toast) {
    if (toast) app.project.toasts.push_back(project_toast(*toast));
}

bool same_project(const App& app, const std::string& folder) {
    return app.project.open && app.project.open->folder == folder;
}

// The project folder a feature's report was started for.
template <class Event>
const std::string& project_of(const Event& event) {
    return std::visit([](const auto& report) -> const std::string& { return report.project; }, event);
}

// A feature whose every report names its project and is applied to its
// record by `apply`; a report of a project no longer open is dropped.
template <class Event, class Apply>
bool project_report(App& app, AppEvent& event, Apply apply) {
    auto* reported = std::get_if<Event>(&event);
    if (!reported) return false;
    if (!same_project(app, project_of(*reported))) return true;
    show(app, apply(*reported));
    app.screen.needs_frame = true;
    return true;
}

bool deps_event(App& app, AppEvent& event) {
    return project_report<deps::Event>(app, event, [&](deps::Event& e) { return deps::apply_event(app.deps, e); });
}

bool license_event(App& app, AppEvent& event) {
    return project_report<license::Event>(app, event, [&](license::Event& e) {
        license::apply_event(app.license, e);
        return std::optional<core::Toast>{};
    });
}

bool eco_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<eco::Event>(&event);
    if (!reported) return false;
    if (!same_project(app, reported->project)) return true;
    eco::apply_eco_event(app.eco, *reported, eco_host(app));
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
    return true;
}

bool checks_event(App& app, AppEvent& event) {
    return project_report<checks::Event>(app, event,
                                         [&](checks::Event& e) { return checks::apply_event(app.checks, e, checks_host(app)); });
}

bool db_event(App& app, AppEvent& event) {
    // The DB editor is the program's, not a project's: its job slot frees
    // whichever project is open when it ends.
    auto* reported = std::get_if<db::Event>(&event);
    if (!reported) return false;
    db::editor_job_ended(app.db, *reported);
    // The helper serves the client whichever project is open.
    if (std::holds_alternative<db::HelperAnswered>(*reported)) {
        show(app, db::apply_event(app.db, *reported));
        app.screen.needs_frame = true;
        return true;
    }
    return project_report<db::Event>(app, event, [&](db::Event& e) { return db::apply_event(app.db, e); });
}

// Zen: the floats' keys, its own windows (notch, tray menu, floats, pill,
// alert), the pipe's reports and the hook installer's answer, and the
// windows' animations.
bool zen_key(App& app, const Key& key) { return zen::float_key(app.zen, key, zen_host(app)); }

bool zen_windows(App& app, const plat::WindowEvent& event) {
    bool took = true;
    if (const auto* notch = std::get_if<plat::ev::NotchPointer>(&event))
        zen::apply_notch_pointer(app.zen, *notch, zen_host(app));
    else if (const auto* tray = std::get_if<plat::ev::TrayMenu>(&event))
        zen::apply_tray_menu_event(app.zen, *tray, zen_host(app));
    else if (const auto* floating = std::get_if<plat::ev::FloatWindow>(&event))
        zen::apply_float_event(app.zen, *floating, zen_host(app));
    else if (std::holds_alternative<plat::ev::ZenClick>(event))
        zen::apply_pill_click(app.zen, zen_host(app));
    else if (const auto* click = std::get_if<plat::ev::AlertClick>(&event))
        zen::apply_alert_click(app.zen, *click, zen_host(app));
    else if (const auto* hover = std::get_if<plat::ev::AlertCloseHover>(&event))
        zen::apply_alert_close_hover(app.zen, hover->hovered);
    else
        took = false;
    // The user is back at the window: the alert has said its piece.
    if (const auto* focus = std::get_if<plat::ev::Focus>(&event); focus && focus->focused && app.zen.alert.terminal)
        zen::dismiss_alert(app.zen, zen_host(app));
    zen::update_alert(app.zen, zen_host(app));
    return took;
}

bool zen_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<zen::Event>(&event);
    if (!reported) return false;
    if (auto* line = std::get_if<zen::ZenPipeLine>(reported))
        zen::apply_agent_report(app.zen, line->pane, line->busy, line->needs_you, zen_host(app));
    else if (auto* hooks = std::get_if<zen::HooksChecked>(reported))
        for (const std::string& problem : hooks->problems) show_toast(app, problem, "", 3);
    return true;
}

Deadline zen_tick(App& app, Clock::time_point now) {
    // The notch stands in for the window: it sleeps until its next gesture.
    Deadline next = zen::tick_notch(app.zen, now, zen_host(app));
    next = earliest(next, zen::tick_floats(app.zen, now, zen_host(app)));
    next = earliest(next, zen::tick_tray_menu(app.zen, now, zen_host(app)));
    next = earliest(next, zen::tick_alert(app.zen, now, zen_host(app)));
    return earliest(next, zen::tick_pill(app.zen, now, zen_host(app)));
}

// The popups over the window.
bool popup_pointer(App& app, const plat::WindowEvent& event) {
    if (const auto* moved = std::get_if<plat::ev::PointerMoved>(&event))
        return !pane_drag(app) && popup_pointer_move(app, moved->x, moved->y);
    if (const auto* button = std::get_if<plat::ev::MouseButton>(&event))
        return popup_button(app, button->button, button->released);
    if (const auto* wheel = std::get_if<plat::ev::Wheel>(&event)) return popup_wheel(app, wheel->vertical);
    return false;
}

// The project: Ctrl+Shift+O asks for a folder to open as the project
// wherever the keyboard is, a text field's included; its files read for an
// open and its folder watch's reports; its workspace saved a second after
// the last change.
bool open_project_key(App& app, const Key& key) {
    if (pane_shortcut(key, app.terminals.modifiers, false) != PaneShortcut::OpenProject) return false;
    pick_project_folder(app.wake, app.window.handle, app.project);
    return true;
}

// Ctrl+Shift+P opens the command palette over the views wherever the
// keyboard is, a text field's included.
bool palette_key(App& app, const Key& key) {
    if (pane_shortcut(key, app.terminals.modifiers, false) != PaneShortcut::CommandPalette) return false;
    if (!open_palette(app)) return false;
    app.screen.needs_frame = true;
    return true;
}

// A refresh of the open project's current watch: a folder that is gone is
// shown as missing, else the scan's and the map's requests are noted until
// the scan takes them. A stale refresh is dropped.
void apply_refresh(App& app, const ProjectRefresh& refresh) {
    if (!app.project.open || refresh.generation != app.project.watch.current() || refresh.folder != app.project.open->folder)
        return;
    std::error_code error;
    if (!std::filesystem::is_directory(core::path_from_utf8(refresh.folder), error)) {
        app.project.toasts.push_back({"The project folder is missing",
                                      refresh.folder + " was moved or deleted. Open it again once it is back.", 3});
        app.screen.needs_frame = true;
        return;
    }
    app.project.pending_scan.rescan |= refresh.rescan;
    app.project.pending_scan.remap |= refresh.remap;
    // The files the brief counts may have come or gone.
    if (refresh.rescan || refresh.remap) scan::start_file_index(app.stack, scan_host(app));
    if (refresh.rescan) scan::start_language_stats(app.stack, scan_host(app));
    tasks::page_files_changed(app.tasks.page);
    app.screen.needs_frame = true;
}

bool project_event(App& app, AppEvent& event) {
    if (auto* read = std::get_if<ProjectRead>(&event)) {
        apply_project_read(app, app.project, *read);
        return true;
    }
    auto* refresh = std::get_if<ProjectRefresh>(&event);
    if (!refresh) return false;
    apply_refresh(app, *refresh);
    return true;
}

Deadline workspace_tick(App& app, Clock::time_point now) {
    note_workspace_changes(workspace_sources(app), app.project, now);
    save_if_due(workspace_sources(app), app.project, now);
    return app.project.save_deadline;
}

// The Manager chats: their keys, their runs' lines (a task's run takes the
// lines the Manager's do not), their tool calls and the tool search.
// Ctrl+Shift+M opens or closes the chat while a project is open, whatever
// has the keyboard.
bool manager_key(App& app, const Key& key) {
    return agents::manager_key(app.manager, manager_host(app), key,
                               {app.terminals.modifiers.shift, app.terminals.modifiers.control, app.terminals.modifiers.alt});
}

bool agents_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<agents::Event>(&event);
    if (!reported) return false;
    if (auto* tool = std::get_if<agents::ToolAsked>(reported))
        term::give_ui_answer(*tool->answer, agents::answer_manager_tool(manager_host(app), tool->request));
    else if (auto* listed = std::get_if<agents::ModelsListed>(reported)) {
        if (same_project(app, listed->project)) {
            agents::apply_model_list(app.manager, std::move(listed->models));
            app.screen.needs_frame = true;
        }
    } else
        apply_work_event(app.tasks.work, work_host(app, app.project), app.manager, manager_host(app), event);
    return true;
}

Deadline agents_tick(App& app, Clock::time_point now) {
    agents::relocate_while_installing(app.manager, manager_host(app), now);
    return agents::next_tool_search(app.manager, now);
}

// The tasks: the task page's keys, the lifecycle's jobs, the page's files
// and vaults, the issues and the code map, whose save waits for its deadline.
bool task_page_key(App& app, const Key& key) {
    return tasks::task_page_key(app.tasks.page, key_event(app, key), app.project.open.has_value(), task_page_host(app));
}

bool tasks_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<tasks::Event>(&event);
    if (!reported) return false;
    if (apply_work_event(app.tasks.work, work_host(app, app.project), app.manager, manager_host(app), event) ||
        tasks::apply_page_event(app.tasks.page, app.tasks.work, *reported, task_page_host(app))) return true;
    if (auto* map = std::get_if<tasks::CodeMapDone>(reported)) {
        tasks::apply_code_map_done(app.code_map, app.tasks.page.feature_map_save, *map, code_map_host(app));
    } else if (auto* issues = std::get_if<tasks::IssuesDone>(reported); issues && same_project(app, issues->project)) {
        show(app, tasks::issues_done(app.tasks.page.cards, std::move(issues->state)));
        app.ui.overlay.dirty = true;
        app.screen.needs_frame = true;
    }
    return true;
}

Deadline tasks_tick(App& app, Clock::time_point) { return app.tasks.page.feature_map_save; }

// The resources card's samples, due once a second while the card is on the
// screen; nothing is sampled while it is not.
Deadline services_tick(App& app, Clock::time_point now) {
    if (!resources_card_shown(app)) return std::nullopt;
    const float next = services::sample_resources_later(app.services.resources, services::MonitorClock::now(), sample_host(app));
    if (next < 0) return std::nullopt;  // a sample is under way: its arrival wakes the loop
    return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(next));
}

// The project scan and the Stack card; the scan the watcher or a job asked
// for starts on the tick.
bool scan_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<scan::Event>(&event);
    if (!reported) return false;
    const auto& scanned = app.stack.scan.result;
    const auto routes_before = scanned ? scanned->routes : std::nullopt;
    scan::apply_event(app.stack, *reported, scan_host(app));
    // New routes: the checks made from them follow.
    if (scanned && scanned->routes && scanned->routes != routes_before) checks::add_made_checks(app.checks, checks_host(app));
    return true;
}

Deadline scan_tick(App& app, Clock::time_point) {
    // Every request is taken, whichever asked: the watch's rescan asks for
    // the lists, its remap (code changed) for the API routes, a job for both.
    const bool lists = std::exchange(app.project.pending_scan.rescan, false);
    const bool routes = std::exchange(app.project.pending_scan.remap, false);
    const bool from_job = std::exchange(app.deps.rescan_wanted, false);
    if (lists || routes || from_job)
        scan::start_project_scan(app.stack, lists || from_job, routes || from_job, scan_host(app));
    return std::nullopt;
}

// Git: the set-up wizard and the start page's set-up see its answers
// first; then the set-up's checks, then the Git column's jobs.
bool git_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<git::Event>(&event);
    if (!reported) return false;
    if (git::apply_wizard_event(app.git, *reported, wizard_host(app)) || apply_start_event(app, event) ||
        git::apply_setup_report(app.git.start.setup, *reported, setup_host(app)))
        return true;
    auto* done = event_if<git::GitDone>(event);
    if (!done || !same_project(app, done->project)) return true;
    show(app, git::apply_git_done(app.git, *done));
    // The task lifecycle knows of the repository too.
    if (done->status && app.tasks.work.project && *app.tasks.work.project == done->project)
        app.tasks.work.git = tasks::project_git_of(*done->status);
    app.screen.needs_frame = true;
    return true;
}

// Services: a service's run, the App Manager's packages, the resource sample.
bool services_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<services::Event>(&event);
    if (!reported) return false;
    if (auto* run = std::get_if<services::ServiceEvent>(reported)) {
        if (!same_project(app, run->project)) return true;
        services::apply_report(app.services, *run, services_host(app));
        // The run waiting for the API learns its port, or that it ended.
        if (const services::ServiceEntry* entry = app.services.work.store.find(run->id))
            checks::api_service_changed(app.checks, run->id, entry->state == services::RunState::Running,
                                        entry->known_port, checks_host(app));
        app.screen.needs_frame = true;
    } else if (auto* sampled = std::get_if<services::ResourcesSampled>(reported)) {
        const std::string shown = resources_card_text(app.services.resources);
        services::apply_resources_sampled(app.services.resources, *sampled);
        // A sample that reads as the last one did draws nothing: a page at rest stays at rest.
        if (app.services.resources.window_open || resources_card_text(app.services.resources) != shown)
            app.ui.overlay.dirty = true;
    } else {
        services::apply_packages_read(app.services, std::move(std::get<services::PackagesRead>(*reported)),
                                      services_host(app));
    }
    return true;
}

// The Linux pack: its status polls and its jobs' results.
bool pack_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<pack::Event>(&event);
    if (!reported) return false;
    // Nothing runs cache servers in the pack yet; an open pack dialog
    // alone keeps its server from the idle stop.
    pack::want_pack_server(app.pack, false);
    if (auto* poll = std::get_if<pack::PackPoll>(reported))
        pack::apply_pack_poll(app.pack, poll->status, pack_host(app));
    else
        pack::apply_pack_job(app.pack, std::move(std::get<pack::PackJobDone>(*reported).result), pack_host(app));
    app.screen.needs_frame = true;
    return true;
}

// Postgres: a job of a service removed meanwhile has no one to report to.
bool pg_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<pg::Event>(&event);
    if (!reported) return false;
    if (!same_project(app, project_of(*reported))) return true;
    const auto& done = std::get<pg::PostgresJobDone>(*reported);
    if (app.services.work.store.find(done.service)) {
        if (const auto* progress = std::get_if<pg::PostgresInstallProgress>(&done.job)) app.pg.progress = progress->line;
        else app.pg.progress.reset();
        services::apply_pg_job(app.services.work, app.pg, done, pg_host(app));
    }
    app.screen.needs_frame = true;
    return true;
}

// The key store browser: a worker's report of a link that is no longer
// open is dropped.
bool redis_event(App& app, AppEvent& event) {
    auto* reported = std::get_if<redis::Event>(&event);
    if (!reported) return false;
    if (!redis::apply_report(app.redis, *reported)) return true;
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
    return true;
}

// The UI layer: the views over the cards.
bool ui_layer_pointer(App& app, const plat::WindowEvent& event) {
    if (const auto* moved = std::get_if<plat::ev::PointerMoved>(&event)) {
        if (pane_drag(app) || !ui_layer_pointer_move(app, moved->x, moved->y)) return false;
        app.ui.input_unseen = true;
        return true;
    }
    if (std::holds_alternative<plat::ev::PointerLeft>(event)) {
        ui_layer_pointer_leave(app);
        return true;
    }
    if (const auto* button = std::get_if<plat::ev::MouseButton>(&event)) {
        // A left press on the window's edge resizes it, over the title bar too.
        if (button->button == 0 && !button->released && window_resize_zone(app, app.pointer.x, app.pointer.y) != no_resize_zone)
            return false;
        if (!ui_layer_button(app, button->button, button->released)) return false;
        app.ui.input_unseen = true;
        return true;
    }
    if (const auto* wheel = std::get_if<plat::ev::Wheel>(&event))
        return ui_layer_wheel(app, wheel->horizontal, wheel->vertical);
    return false;
}

// The panes are last and take whatever reaches them.
bool pane_key(App& app, const Key& key) {
    route_key(app, key);
    return true;
}

bool pane_pointer(App& app, const plat::WindowEvent& event) {
    if (const auto* moved = std::get_if<plat::ev::PointerMoved>(&event)) {
        route_pointer_move(app, moved->x, moved->y);
        return true;
    }
    if (const auto* button = std::get_if<plat::ev::MouseButton>(&event)) {
        route_button(app, button->button, button->released);
        return true;
    }
    if (const auto* wheel = std::get_if<plat::ev::Wheel>(&event)) {
        route_wheel(app, wheel->vertical);
        return true;
    }
    return false;
}

// Highest priority first.
constexpr Feature features[] = {
    {"zen", zen_key, zen_windows, zen_event, zen_tick},
    {"popup", popup_key, popup_pointer, nullptr, nullptr},
    {"palette", palette_key, nullptr, nullptr, nullptr},
    {"project", open_project_key, nullptr, project_event, workspace_tick},
    {"manager", manager_key, nullptr, agents_event, agents_tick},
    {"tasks", task_page_key, nullptr, tasks_event, tasks_tick},
    {"scan", nullptr, nullptr, scan_event, scan_tick},
    {"git", nullptr, nullptr, git_event, nullptr},
    {"services", nullptr, nullptr, services_event, services_tick},
    {"deps", nullptr, nullptr, deps_event, nullptr},
    {"license", nullptr, nullptr, license_event, nullptr},
    {"eco", nullptr, nullptr, eco_event, nullptr},
    {"checks", nullptr, nullptr, checks_event, nullptr},
    {"db", nullptr, nullptr, db_event, nullptr},
    {"pg", nullptr, nullptr, pg_event, nullptr},
    {"redis", nullptr, nullptr, redis_event, nullptr},
    {"pack", nullptr, nullptr, pack_event, nullptr},
    {"UI layer", ui_layer_key, ui_layer_pointer, nullptr, nullptr},
    {"pane", pane_key, pane_pointer, nullptr, nullptr},
};

}  // namespace

std::span<const Feature> feature_table() { return features; }

bool feature_key(std::span<const Feature> table, App& app, const Key& key) {
    for (const Feature& feature : table)
        if (feature.key && feature.key(app, key)) return true;
    return false;
}

bool feature_pointer(std::span<const Feature> table, App& app, const plat::WindowEvent& event) {
    for (const Feature& feature : table)
        if (feature.pointer && feature.pointer(app, event)) return true;
    return false;
}

bool feature_event(std::span<const Feature> table, App& app, AppEvent& event) {
    for (const Feature& feature : table)
        if (feature.event && feature.event(app, event)) return true;
    return false;
}

Deadline feature_ticks(std::span<const Feature> table, App& app, Clock::time_point now) {
    Deadline next;
    for (const Feature& feature : table)
        if (feature.tick) next = earliest(next, feature.tick(app, now));
    return next;
}

Deadline earliest(Deadline a, Deadline b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

void dispatch_key(App& app, const Key& key) { feature_key(feature_table(), app, key); }

}  // namespace app
