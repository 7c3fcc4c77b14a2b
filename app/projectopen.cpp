/*
 * Replaces the project shown in two steps, so that the window keeps the old one while files are
 * read. start_opening numbers the request and reads on a job thread; apply_project_read accepts
 * the answer only if its number is still the awaited one and passes it to restore_project, which
 * saves the old project and swaps in the new state. Folders and layout files both take this path.
 * close_project clears the awaited request too, so a late answer finds nothing to match.
 */
#include "app/projectopen.h"

#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/canvaslayout.h"
#include "app/hosts/codemap.h"
#include "app/hosts/eco.h"
#include "app/hosts/manager.h"
#include "app/hosts/scan.h"
#include "app/hosts/views.h"
#include "app/panes/zoom.h"
#include "app/project/pickers.h"
#include "app/project/project.h"
#include "app/project/work.h"
#include "app/spawn.h"
#include "core/path.h"
#include "core/workspace.h"
#include "space/agents/handback.h"
#include "space/agents/notice.h"
#include "space/git/startpage.h"
#include "space/notes/notestore.h"
#include "space/services/work.h"
#include "space/scan/work.h"
#include "space/services/store.h"
#include "space/tasks/mapwork.h"
#include "space/views/recent.h"
#include "space/views/start.h"

namespace app {

namespace {

// The comparison comes before the assignment, so a redraw is asked for only when the text really
// changes.
void set_save_problem(Project& project, std::optional<std::string> problem) {
    if (project.save_problem != problem) project.needs_redraw = true;
    project.save_problem = std::move(problem);
}

}  // namespace

// Has no check for an open already under way: emplace replaces that request, and its answer is
// then stale.
void start_opening(App& app, Project& project, std::string folder, std::optional<core::Workspace> layout,
                   bool shell_when_none) {
    OpeningProject& opening = project.opening.emplace();
    opening.folder = folder;
    opening.name = layout ? layout->name : core::new_workspace(folder).name;
    // Counts up with each request. If opens 1 and 2 follow each other quickly, the answer carrying
    // 1 no longer matches and only 2 is applied.
    opening.generation = ++project.opens;
    opening.shell_when_none = shell_when_none;
    // Panes numbered from here on are opened while the files are read. restore_project spares
    // them: with a next id of 7, panes up to 6 are closed and 7 stays.
    opening.first_late_pane = app.terminals.next_id;
    // A project shown stays until the new one is read, so a toast says what
    // opens; the start page says it in its status line.
    if (project.open) project.toasts.push_back({views::opening_text(opening.name), folder, 1});
    // The job owns copies of all it needs and holds no reference to App or Project, which may
    // change while it reads. The folder is moved here, so its uses come earlier.
    agents::start_job_thread([wake = app.wake, generation = opening.generation, folder = std::move(folder),
                              layout = std::move(layout), settings = project.settings_dir]() mutable {
        wake_app(wake, read_for_open(generation, folder, std::move(layout), settings));
    });
    project.needs_redraw = true;
    app.screen.needs_frame = true;
}

void apply_project_read(App& app, Project& project, ProjectRead& read) {
    if (!project.opening || project.opening->generation != read.generation) {
        // Stale: a later open or a close replaced it. What it did to the
        // files of a folder being opened again is told with that open.
        if (project.opening && views::same_path(project.opening->folder, read.folder))
            for (agents::JobNotice& notice : read.files.work.notices) project.opening->carried.push_back(std::move(notice));
        return;
    }
    // Taken out and cleared before the restore, so the request is no longer pending while the new
    // state goes in.
    OpeningProject opening = std::move(*project.opening);
    project.opening.reset();
    // Walking backwards while inserting at the front keeps the order: carried A, B before the
    // read's own C gives B, C and then A, B, C.
    for (auto it = opening.carried.rbegin(); it != opening.carried.rend(); ++it)
        read.files.work.notices.insert(read.files.work.notices.begin(), std::move(*it));
    // Copied because the read is moved away on the next line and the shell still needs the folder.
    const std::string folder = read.folder;
    restore_project(app, project, std::move(read), opening);
    // Comes after the restore, which closes the old project's panes and puts the new project in
    // place for the shell to start in.
    if (opening.shell_when_none) git::start_project_shell(folder, start_host(app));
}

void open_project_folder(App& app, Project& project, std::string_view folder, bool shell_when_none) {
    if (!core::is_folder(folder)) {
        project.toasts.push_back({"Folder not found", std::string(folder), 4});
        return;
    }
    if (project.open && views::same_path(project.open->folder, folder)) {
        project.opening.reset();  // the newest request wins: the project shown
        project.needs_redraw = true;
        return;
    }
    // A repeated request joins the read under way instead of starting another. A shell asked for
    // by either request stays asked for.
    if (project.opening && views::same_path(project.opening->folder, folder)) {
        project.opening->shell_when_none = project.opening->shell_when_none || shell_when_none;
        return;
    }
    start_opening(app, project, std::string(folder), std::nullopt, shell_when_none);
}

// The order matters throughout: the old project is saved while it is still in place, its panes and
// runs are ended next, and only then is the new state filled in, panes last.
void restore_project(App& app, Project& project, ProjectRead read, const OpeningProject& opening) {
    const auto now = Project::Clock::now();
    save_everything(workspace_sources(app), project);
    // The map of the project shown so far is written before it is replaced.
    tasks::save_code_map_if_due(app.code_map, app.tasks.page.feature_map_save, Project::Clock::time_point::max(), code_map_host(app));
    core::Workspace record = std::move(read.record);
    const bool keep_file = read.keep_file;
    const bool rewrite = read.rewrite;

    views::add_recent(project.recent, record.folder, record.name, core::unix_now());
    save_recent_list(project);

    project.saving_off = keep_file;
    project.save_problem.reset();
    if (read.message) {
        // The window shows the reason in a toast; the header line keeps it
        // where the window has no views to draw toasts.
        if (keep_file) {
            project.toasts.push_back({"Workspace file not read", *read.message, 3});
            project.save_problem = std::move(read.message);
        } else {
            project.toasts.push_back({"Workspace file replaced", *read.message, 3});
        }
    }

    close_panes_before(app.terminals, opening.first_late_pane);
    // Drops the entries whose pane was just closed; those of panes opened during the read stay.
    std::erase_if(project.nodes, [&](const PaneNode& entry) { return !pane_index(app.terminals.panes, entry.pane_id); });
    project.session_restored = false;
    project.seen.reset();

    // A kept or to-be-rewritten file does not match the record in memory, so no saved copy is
    // noted for it. The copy has to be made before the record is moved on the next line.
    project.last_saved = (keep_file || rewrite) ? std::nullopt : std::optional(record);
    project.open = std::move(record);
    // Ends the old project's chats and runs too, so it has to come before restore_manager_chats
    // below, whose chats it would otherwise close.
    open_work(app.tasks.work, app.manager, manager_host(app), project, app.wake, project.open->folder,
              std::move(read.files.work));
    eco::open_eco(app.eco, project.open->folder, eco_host(app));
    scan::start_project_brief(app.stack, scan_host(app));
    license::forget_report(app.license);
    scan::start_project_scan(app.stack, true, true, scan_host(app));
    agents::list_manager_models(manager_host(app));
    // A project opens on its task page, ready for the task box.
    db::close_database_page(app.db);
    // Staging or Prod was chosen for the project before: this one starts on Local.
    app.db.environment = 0;
    redis::forget_browser(app.redis);
    app.tasks.page.page.full_page = false;
    app.tasks.page.page.box.focus_request = true;
    // The folder watch goes first because it moves the generation on; a Git watch started before
    // it would belong to the old generation and end at once.
    if (!app.project.watch.watch(app.wake, project.open->folder, true))
        project.toasts.push_back({"The project folder is not watched",
                                  "Changes to its files are seen only when it opens again.", 3});
    if (!app.project.watch.watch_git(app.wake, project.open->folder))
        project.toasts.push_back({"The Git state is not watched",
                                  "The system could not start a thread for it. Commits made elsewhere show once the project opens again.", 4});
    project.save_deadline = rewrite ? std::optional(now + workspace_save_delay) : std::nullopt;

    core::Workspace& open = *project.open;
    restore_board(app, active_session(open));
    agents::restore_manager_chats(app.manager, open);
    app.notes.workspace_note = notes::workspace_note_from_record(open.note);
    // The crew and the tasks went to open_work; the services and the roles
    // were read with them. Nothing of the services starts.
    services::stop_all_services(app.services.work.store);
    // Replaces the store only after the stop above, which needs the old one. The load problem read
    // next is the new store's.
    app.services.work = std::move(read.files.services);
    std::vector<agents::JobNotice> notices;
    if (const auto& problem = app.services.work.store.load_problem)
        notices.push_back({agents::NoticeKind::Warning, "The processes could not be read", *problem});
    app.project.roles = std::move(read.files.roles);
    checks::reset_bench(app.checks, std::move(read.files.bench));
    tasks::install_code_map(app.code_map, app.tasks.page.feature_map_save, std::move(read.files.map), code_map_host(app));
    for (agents::JobNotice& notice : agents::role_notices(app.project.roles)) notices.push_back(std::move(notice));
    for (agents::JobNotice& notice : notices)
        project.toasts.push_back({std::move(notice.title), std::move(notice.text), static_cast<int>(notice.kind)});

    // A copy, since its nodes are cut, given distinct ids and moved into project.nodes while the
    // open record keeps its own list.
    std::vector<core::CanvasNode> saved = active_session(open).nodes;
    // Taken before the cut, so the toast below can tell the full number.
    const std::size_t listed = saved.size();
    if (saved.size() > max_restored_terminals) saved.resize(max_restored_terminals);
    distinct_node_ids(saved);
    for (core::CanvasNode& node : saved) {
        PaneSpec launch;
        launch.title = node.name.value_or("");
        // A terminal whose folder is unset or gone starts in the project's folder instead.
        launch.folder = (node.dir && core::is_folder(*node.dir)) ? *node.dir : open.folder;
        // Its shell starts once the window has shown the project.
        add_waiting_pane(app, launch, PaneGroup{});
        // The pane just added is the last one. The reference is used only within this round, as
        // adding another pane may move the list's elements.
        Pane& pane = app.terminals.panes.back();
        pane.kind_label = node.role;
        for (const core::JsonMember& member : node.extra) {
            if (member.key == pane_note_key) pane.note = notes::pane_note_from_json(member.value);
        }
        // The node is moved last, after its role and extra members were read above.
        project.nodes.push_back({pane.id, std::move(node)});
    }
    // False since the old panes were closed, which covers the whole time in which project.nodes is
    // only partly filled.
    project.session_restored = true;
    if (listed > max_restored_terminals) {
        project.toasts.push_back({"Only 24 terminals opened",
                                  "It lists " + std::to_string(listed) + " terminals; the first " +
                                      std::to_string(max_restored_terminals) + " opened.",
                                  3});
        project.save_deadline = now + workspace_save_delay;
    }
    if (!app.terminals.panes.empty()) app.terminals.focused = 0;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
    project.needs_redraw = true;
    project.settle_first_frame = true;
}

void close_project(App& app, Project& project) {
    project.opening.reset();  // an open under way is not applied after the close
    // Has to run while the project, its panes and its nodes are still there to be saved.
    save_everything(workspace_sources(app), project);
    close_all_panes(app.terminals);
    project.nodes.clear();
    project.seen.reset();
    app.terminals.board = CanvasBoard{};
    set_zoom_step(app, default_zoom_step);
    close_work(app.tasks.work, app.manager, manager_host(app), app.project);
    // Moves the shared generation on, which ends the folder watch and the Git watch together.
    app.project.watch.stop();
    eco::close_eco(app.eco);
    project.open.reset();
    // The running services are stopped through the store, so this precedes the reset that empties
    // it.
    services::stop_all_services(app.services.work.store);
    app.services.work = {};
    app.project.roles = {};
    checks::reset_bench(app.checks, {});
    project.last_saved.reset();
    app.notes.workspace_note = notes::NoteText{};
    project.saving_off = false;
    project.save_deadline.reset();
    project.session_restored = false;
    set_save_problem(project, std::nullopt);
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
    project.needs_redraw = true;
}

void apply_layout_choice(App& app, Project& project, const DialogChosen& chosen) {
    // Cleared first, because each way out of the dialog, a cancel and a failure included, passes
    // here and several return early.
    project.picker_open = false;
    if (chosen.problem) project.toasts.push_back({std::string(file_dialog_failed), *chosen.problem, 4});
    if (!chosen.path) return;
    if (chosen.purpose == DialogPurpose::SaveLayout) {
        if (!project.open) return;
        // Brings the record up to date with the window first, so the exported file holds the
        // present state.
        sync_workspace(workspace_sources(app), project);
        if (auto written = core::export_layout(*project.open, *chosen.path); !written) {
            project.toasts.push_back({"The layout was not saved", written.error(), 4});
        } else {
            project.toasts.push_back({"Layout saved", *chosen.path, 2});
        }
    } else if (chosen.purpose == DialogPurpose::OpenLayout) {
        auto layout = core::import_layout(*chosen.path);
        if (!layout) {
            project.toasts.push_back({"The layout was not opened", layout.error(), 4});
            return;
        }
        // The layout stands in for the folder's own workspace record; the
        // folder's files are read as for any open.
        std::string folder = layout->folder;
        // Calls start_opening directly, without the same-folder checks of open_project_folder: a
        // layout for the folder already shown is still read and applied. The folder was copied
        // above because the layout is moved here.
        start_opening(app, project, std::move(folder), std::move(*layout), false);
    }
}

}  // namespace app
