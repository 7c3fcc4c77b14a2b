#pragma once
// The open project: its workspace record, the debounced save of
// <folder>/.tessaloo/workspace.json, opening, restoring, renaming and closing
// a project, and the recent projects list it feeds.
//
// A workspace file that could not be read (or a damaged one that could not
// be moved aside) switches saving off until another project opens, so the
// program never writes over what it did not understand.

#include <chrono>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/canvas.h"
#include "core/toast.h"
#include "core/workspace.h"
#include "app/project/opening.h"
#include "app/project/watcher.h"
#include "space/agents/projectroles.h"
#include "space/views/recent.h"
#include "ui/widgets/logbuf.h"

namespace agents {
struct ManagerChats;
}
namespace notes {
struct NotesState;
}

namespace app {

struct Pane;
struct Terminals;

// What the project watcher's refreshes asked of the project scan and the
// code map, gathered until the scan takes it.
struct PendingScan {
    bool rescan = false;
    bool remap = false;
};

// A message for the toast stack: 1 information, 2 success, 3 warning, 4 error.
struct ProjectToast {
    std::string title;
    std::string detail;
    int level = 1;
    friend bool operator==(const ProjectToast&, const ProjectToast&) = default;
};
// A feature's toast as the stack takes it.
inline ProjectToast project_toast(core::Toast toast) {
    return {std::move(toast.title), std::move(toast.detail), static_cast<int>(toast.level)};
}

// What the workspace keeps of a project pane beyond the pane itself: its
// card on the canvas (number, place, size, folded flag, unknown keys).
struct PaneNode {
    std::uint64_t pane_id = 0;
    core::CanvasNode node;
};

struct Project {
    using Clock = std::chrono::steady_clock;

    std::optional<core::Workspace> open;        // none: the start page
    std::optional<core::Workspace> last_saved;  // none always differs
    std::optional<std::string> save_problem;    // shown in the status line
    bool saving_off = false;
    std::optional<Clock::time_point> save_deadline;
    bool session_restored = false;  // the active session's panes were started
    std::vector<PaneNode> nodes;    // one per project pane that has a card
    std::optional<core::Workspace> seen;  // the record as last synced
    views::RecentList recent;
    std::string settings_dir;  // where recent.json is kept; empty: not saved
    std::vector<ProjectToast> toasts;  // taken by the frame
    bool picker_open = false;  // a file dialog runs; no second one starts
    bool needs_redraw = false;
    bool settle_first_frame = false;  // a project was restored: its first frame settles before it is shown
    // An open whose files are being read, and the count of opens asked for
    // (each read carries its number; only the newest is applied).
    std::optional<OpeningProject> opening;
    std::uint64_t opens = 0;
    bool recent_refusal_told = false;  // a refused save of recent.json was shown

    // Its role files and the user's approvals of them, its folder watch
    // and the scan it asked for, the task lifecycle's activity lines and
    // the project tools' log lines, newest last.
    agents::ProjectRoles roles;
    ProjectWatch watch;
    PendingScan pending_scan;
    std::vector<std::string> work_log;
    std::vector<std::string> log;
    // Both logs' lines as the Log & Stats panel shows them; made on the
    // first line, shared with the panel's log view.
    std::shared_ptr<quorl::LogBuffer> space_log;
};

// The most terminals a session starts at once.
inline constexpr std::size_t max_restored_terminals = 24;
inline constexpr auto workspace_save_delay = std::chrono::seconds(1);

// A card for a pane that has none yet.
inline constexpr float new_node_width = 560.0f;
inline constexpr float new_node_height = 360.0f;
inline constexpr float new_node_step = 32.0f;

// The card key that holds a pane's note.
inline constexpr std::string_view pane_note_key = "note";

// The record's session shown now; an index past the end is taken as the first.
core::WorkspaceSession& active_session(core::Workspace& record);

// Turns missing (0) and repeated card numbers into the smallest positive
// numbers no other card uses, keeping the first of each.
void distinct_node_ids(std::vector<core::CanvasNode>& nodes);

// The card a pane is saved as: its remembered card with the pane's kind,
// title (when the user gave one) and current folder.
core::CanvasNode saved_pane(const Pane& pane, const core::CanvasNode& card);

// What the open record is copied from: the live panes and the board, the
// Manager chats of its sessions and the workspace note.
struct WorkspaceSources {
    const Terminals& terminals;
    const agents::ManagerChats& manager;
    const notes::NotesState& notes;
};

// Copies the live project panes into the active session of the open record.
void sync_workspace(const WorkspaceSources& live, Project& project);

void schedule_workspace_save(Project& project, Project::Clock::time_point now);
// Writes the record now (unless saving is off) and keeps the outcome in the
// save problem message.
void save_workspace_now(const WorkspaceSources& live, Project& project);
// Saves when a save is pending or the record differs from the last saved copy.
void save_everything(const WorkspaceSources& live, Project& project);
// The Save workspace command: tries an unreadable file again before
// writing, and never writes over one that still cannot be read.
void save_workspace_command(const WorkspaceSources& live, Project& project);
// For the idle step: saves once the deadline has passed. True when it saved.
bool save_if_due(const WorkspaceSources& live, Project& project, Project::Clock::time_point now);

// Saves the recent list; the first refusal (since the last save that went
// through) is shown in the window, for the program may have no console.
void save_recent_list(Project& project);
void rename_project(Project& project, std::string_view name);

// The card of a project pane, made (below and right of the last) when it
// has none yet.
core::CanvasNode& pane_node(Project& project, std::uint64_t pane_id);

// For the idle step and after each batch of events: when the live panes no
// longer match what the record last held, schedules a save a second later.
// Cards of panes that are gone are forgotten.
void note_workspace_changes(const WorkspaceSources& live, Project& project, Project::Clock::time_point now);

}  // namespace app
