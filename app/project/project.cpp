#include "app/project/project.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/app.h"
#include "space/notes/notestore.h"
#include "app/panes/pane.h"
#include "app/hosts/codemap.h"
#include "app/hosts/scan.h"
#include "app/project/work.h"
#include "space/agents/managerstate.h"
#include "core/names.h"
#include "core/path.h"

namespace app {

namespace {

bool is_project_pane(const Pane& pane) { return !pane.group.space.has_value(); }

core::WorkspaceSession& active_session(core::Workspace& record) {
    if (record.active_session >= record.sessions.size()) record.active_session = 0;
    return record.sessions[record.active_session];
}

// The smallest positive card number not in `used`.
std::uint64_t free_number(const std::set<std::uint64_t>& used) {
    std::uint64_t n = 1;
    while (used.contains(n)) ++n;
    return n;
}

PaneNode* find_node(Project& project, std::uint64_t pane_id) {
    for (PaneNode& entry : project.nodes)
        if (entry.pane_id == pane_id) return &entry;
    return nullptr;
}

bool same_content(const core::Workspace& a, const core::Workspace& b) {
    return core::json_equals(core::workspace_to_json(a, false), core::workspace_to_json(b, false));
}

void set_save_problem(Project& project, std::optional<std::string> problem) {
    if (project.save_problem != problem) project.needs_redraw = true;
    project.save_problem = std::move(problem);
}

}  // namespace

void distinct_node_ids(std::vector<core::CanvasNode>& nodes) {
    std::set<std::uint64_t> used;
    std::vector<bool> needs_number(nodes.size(), false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].n == 0 || !used.insert(nodes[i].n).second) needs_number[i] = true;
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!needs_number[i]) continue;
        nodes[i].n = free_number(used);
        used.insert(nodes[i].n);
    }
}

core::CanvasNode saved_pane(const Pane& pane, const core::CanvasNode& card) {
    core::CanvasNode node = card;
    node.role = pane.kind_label.empty() ? "shell" : pane.kind_label;
    if (pane.custom_title) {
        std::string name = core::clean_name(pane.title);
        node.name = name.empty() ? std::nullopt : std::optional(name);
    } else {
        node.name.reset();
    }
    std::optional<std::string> folder = pane.grid.folder ? pane.grid.folder : pane.start_folder;
    if (folder && !core::trim_white_space(*folder).empty()) node.dir = folder;
    // The card's own keys carry the pane's note, so that it comes back with
    // the pane; readers that do not know the key keep it.
    core::erase_if(node.extra, [](const core::JsonMember& member) { return member.key == pane_note_key; });
    if (auto note = notes::pane_note_json(pane.note)) node.extra.push_back({std::string(pane_note_key), std::move(*note)});
    return node;
}

core::CanvasNode& pane_node(Project& project, std::uint64_t pane_id) {
    if (PaneNode* found = find_node(project, pane_id)) return found->node;
    std::set<std::uint64_t> used;
    for (const PaneNode& entry : project.nodes) used.insert(entry.node.n);
    core::CanvasNode node;
    node.n = free_number(used);
    // New cards go down and to the right of the last one so none hides another.
    float offset = new_node_step * static_cast<float>(project.nodes.size() % 16);
    node.x = offset;
    node.y = offset;
    node.w = new_node_width;
    node.h = new_node_height;
    project.nodes.push_back({pane_id, std::move(node)});
    return project.nodes.back().node;
}

void note_workspace_changes(const App& app, Project& project, Project::Clock::time_point now) {
    if (!project.open) return;
    std::erase_if(project.nodes, [&](const PaneNode& entry) { return !pane_index(app, entry.pane_id); });
    sync_workspace(app, project);
    if (project.seen && same_content(*project.open, *project.seen)) return;
    project.seen = *project.open;
    const core::Workspace* saved = project.last_saved ? &*project.last_saved : nullptr;
    if (!project.save_deadline && !(saved && same_content(*project.open, *saved))) {
        schedule_workspace_save(project, now);
    }
}

void sync_workspace(const App& app, Project& project) {
    if (!project.open || !project.session_restored) return;
    std::vector<core::CanvasNode> nodes;
    for (const Pane& pane : app.terminals.panes) {
        if (!is_project_pane(pane) || pane.closing) continue;
        nodes.push_back(saved_pane(pane, pane_node(project, pane.id)));
    }
    active_session(*project.open).nodes = std::move(nodes);
    save_board(app, active_session(*project.open));
    agents::keep_manager_chats(app.manager, *project.open);
    project.open->note = notes::workspace_note_record(app.notes.workspace_note, project.open->note);
}

void schedule_workspace_save(Project& project, Project::Clock::time_point now) {
    if (project.open) project.save_deadline = now + workspace_save_delay;
}

void save_workspace_now(const App& app, Project& project) {
    project.save_deadline.reset();
    sync_workspace(app, project);
    if (!project.open || project.saving_off) return;
    std::optional<std::string> before = project.save_problem;
    project.save_problem.reset();
    if (auto saved = core::save_workspace(*project.open); !saved) {
        project.save_problem = "Can't save " + core::workspace_path(project.open->folder) + " (" + saved.error() +
                               "). Click to try again.";
    } else {
        project.last_saved = *project.open;
    }
    if (before != project.save_problem) project.needs_redraw = true;
}

void save_everything(const App& app, Project& project) {
    if (project.save_deadline || !project.open) {
        save_workspace_now(app, project);
        return;
    }
    sync_workspace(app, project);
    if (project.last_saved && same_content(*project.open, *project.last_saved)) return;
    save_workspace_now(app, project);
}

bool save_if_due(const App& app, Project& project, Project::Clock::time_point now) {
    if (!project.save_deadline || now < *project.save_deadline) return false;
    save_workspace_now(app, project);
    return true;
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
    if (project.opening && views::same_path(project.opening->folder, folder)) {
        project.opening->shell_when_none = project.opening->shell_when_none || shell_when_none;
        return;
    }
    start_opening(app, project, std::string(folder), std::nullopt, shell_when_none);
}

void save_recent_list(Project& project) {
    if (project.settings_dir.empty()) return;
    std::optional<std::string> problem = views::save_recent(project.recent, project.settings_dir);
    if (problem && !project.recent_refusal_told)
        project.toasts.push_back({"The recent projects are not saved", *problem, 3});
    project.recent_refusal_told = problem.has_value();
}

void restore_project(App& app, Project& project, ProjectRead read, const OpeningProject& opening) {
    const auto now = Project::Clock::now();
    save_everything(app, project);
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

    close_panes_before(app, opening.first_late_pane);
    std::erase_if(project.nodes, [&](const PaneNode& entry) { return !pane_index(app, entry.pane_id); });
    project.session_restored = false;
    project.seen.reset();

    project.last_saved = (keep_file || rewrite) ? std::nullopt : std::optional(record);
    project.open = std::move(record);
    open_work(app, project, project.open->folder, std::move(read.files.work));
    scan::start_project_brief(app.stack, scan_host(app));
    scan::start_project_scan(app.stack, true, true, scan_host(app));
    // A project opens on its task page, ready for the task box.
    app.tasks.page.page.full_page = false;
    app.tasks.page.page.box.focus_request = true;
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
    app.services.work = std::move(read.files.services);
    std::vector<agents::JobNotice> notices;
    if (const auto& problem = app.services.work.store.load_problem)
        notices.push_back({agents::NoticeKind::Warning, "The processes could not be read", *problem});
    app.project.roles = std::move(read.files.roles);
    tasks::install_code_map(app.code_map, app.tasks.page.feature_map_save, std::move(read.files.map), code_map_host(app));
    for (agents::JobNotice& notice : agents::role_notices(app.project.roles)) notices.push_back(std::move(notice));
    for (agents::JobNotice& notice : notices)
        project.toasts.push_back({std::move(notice.title), std::move(notice.text), static_cast<int>(notice.kind)});

    std::vector<core::CanvasNode> saved = active_session(open).nodes;
    const std::size_t listed = saved.size();
    if (saved.size() > max_restored_terminals) saved.resize(max_restored_terminals);
    distinct_node_ids(saved);
    for (core::CanvasNode& node : saved) {
        PaneSpec launch;
        launch.title = node.name.value_or("");
        launch.folder = (node.dir && core::is_folder(*node.dir)) ? *node.dir : open.folder;
        // Its shell starts once the window has shown the project.
        add_waiting_pane(app, launch, PaneGroup{});
        Pane& pane = app.terminals.panes.back();
        pane.kind_label = node.role;
        for (const core::JsonMember& member : node.extra) {
            if (member.key == pane_note_key) pane.note = notes::pane_note_from_json(member.value);
        }
        project.nodes.push_back({pane.id, std::move(node)});
    }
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
}

void save_workspace_command(App& app, Project& project) {
    if (project.saving_off) {
        if (!project.open) return;
        core::WorkspaceLoad again = core::load_workspace(project.open->folder);
        if (again.save_blocked) {
            project.toasts.push_back({"Still can't read the workspace file", again.message.value_or(""), 4});
            return;
        }
        // The file reads again: what it holds is the project's, so it is
        // the base the live panes are written into, not the blank record
        // that stood in for it.
        project.saving_off = false;
        project.open = std::move(again.workspace);
        project.seen.reset();
    }
    save_workspace_now(app, project);
    if (!project.save_problem) project.toasts.push_back({"Workspace saved", "", 2});
    project.needs_redraw = true;
}

void close_project(App& app, Project& project) {
    project.opening.reset();  // an open under way is not applied after the close
    save_everything(app, project);
    close_all_panes(app);
    project.nodes.clear();
    project.seen.reset();
    app.terminals.board = CanvasBoard{};
    set_zoom_step(app, default_zoom_step);
    close_work(app);
    app.project.watch.stop();
    project.open.reset();
    services::stop_all_services(app.services.work.store);
    app.services.work = {};
    app.project.roles = {};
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

void rename_project(Project& project, std::string_view name) {
    std::string cleaned = core::clean_name(name);
    if (!project.open || cleaned.empty()) return;
    project.open->name = cleaned;
    if (views::rename_recent(project.recent, project.open->folder, cleaned)) save_recent_list(project);
    schedule_workspace_save(project, Project::Clock::now());
    project.needs_redraw = true;
}

}  // namespace app
