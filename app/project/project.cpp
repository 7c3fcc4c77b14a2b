#include "app/project/project.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/canvaslayout.h"
#include "app/app.h"
#include "space/notes/notestore.h"
#include "app/panes/pane.h"
#include "space/agents/managerstate.h"
#include "core/names.h"
#include "core/path.h"

namespace app {

namespace {

bool is_project_pane(const Pane& pane) { return !pane.group.space.has_value(); }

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

}  // namespace

core::WorkspaceSession& active_session(core::Workspace& record) {
    if (record.active_session >= record.sessions.size()) record.active_session = 0;
    return record.sessions[record.active_session];
}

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

void note_workspace_changes(const WorkspaceSources& live, Project& project, Project::Clock::time_point now) {
    if (!project.open) return;
    std::erase_if(project.nodes, [&](const PaneNode& entry) { return !pane_index(live.terminals.panes, entry.pane_id); });
    sync_workspace(live, project);
    if (project.seen && same_content(*project.open, *project.seen)) return;
    project.seen = *project.open;
    const core::Workspace* saved = project.last_saved ? &*project.last_saved : nullptr;
    if (!project.save_deadline && !(saved && same_content(*project.open, *saved))) {
        schedule_workspace_save(project, now);
    }
}

void sync_workspace(const WorkspaceSources& live, Project& project) {
    if (!project.open || !project.session_restored) return;
    std::vector<core::CanvasNode> nodes;
    for (const Pane& pane : live.terminals.panes) {
        if (!is_project_pane(pane) || pane.closing) continue;
        nodes.push_back(saved_pane(pane, pane_node(project, pane.id)));
    }
    active_session(*project.open).nodes = std::move(nodes);
    save_board(live.terminals, active_session(*project.open));
    agents::keep_manager_chats(live.manager, *project.open);
    project.open->note = notes::workspace_note_record(live.notes.workspace_note, project.open->note);
}

void schedule_workspace_save(Project& project, Project::Clock::time_point now) {
    if (project.open) project.save_deadline = now + workspace_save_delay;
}

void save_workspace_now(const WorkspaceSources& live, Project& project) {
    project.save_deadline.reset();
    sync_workspace(live, project);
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

void save_everything(const WorkspaceSources& live, Project& project) {
    if (project.save_deadline || !project.open) {
        save_workspace_now(live, project);
        return;
    }
    sync_workspace(live, project);
    if (project.last_saved && same_content(*project.open, *project.last_saved)) return;
    save_workspace_now(live, project);
}

bool save_if_due(const WorkspaceSources& live, Project& project, Project::Clock::time_point now) {
    if (!project.save_deadline || now < *project.save_deadline) return false;
    save_workspace_now(live, project);
    return true;
}

void save_recent_list(Project& project) {
    if (project.settings_dir.empty()) return;
    std::optional<std::string> problem = views::save_recent(project.recent, project.settings_dir);
    if (problem && !project.recent_refusal_told)
        project.toasts.push_back({"The recent projects are not saved", *problem, 3});
    project.recent_refusal_told = problem.has_value();
}

void save_workspace_command(const WorkspaceSources& live, Project& project) {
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
    save_workspace_now(live, project);
    if (!project.save_problem) project.toasts.push_back({"Workspace saved", "", 2});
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
