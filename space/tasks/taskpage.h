#pragma once
// The open project's task page in the main window: drawn over the panes by
// the overlay while it is shown (Ctrl+Shift+K switches between it and the
// terminals), its cards filled with what exists of them, and the Page
// actions of its frames carried out once the overlay's frame is done.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/toast.h"
#include "space/scan/features.h"
#include "space/tasks/cardhost.h"
#include "space/tasks/events.h"
#include "space/tasks/board.h"
#include "space/tasks/featurecard.h"
#include "space/tasks/gitslot.h"
#include "space/tasks/build.h"
#include "space/tasks/handler.h"
#include "space/tasks/sheet.h"
#include "space/tasks/vaultcard.h"
#include "space/tasks/work.h"
#include "space/views/frame_input.h"
#include "space/views/input.h"

namespace tasks {

// The task page's part of the App state: the page (a project opens on its
// task page; its terminals are a key away), its task sheet and the actions
// its last frame raised; the Workstation, team and answer cards, what they
// keep between frames and the actions of theirs the page does not carry
// out; and the code map's features with the run state each shows (fed from
// the map's stages), those being built in panes, and when the map is to be
// saved next; the vaults card's names and tab.
struct TaskPageState {
    PageModel page;
    TaskSheetState sheet;
    PageActions actions;
    CardModel cards;
    scan::FeatureMap feature_map;
    std::optional<std::chrono::steady_clock::time_point> feature_map_save;
    Builds builds;  // the code map's features being built by an agent in a pane
    VaultCardState vault;
    std::uint64_t vault_revision = 0;  // raised by each finished walk
    GitCardModel git;
};

// What the page reads of the window for one frame.
struct PageWindow {
    bool project_in_view = false;  // a project is open and no space view covers it
    float scale = 1;               // the window's DPI / 96; none above 0 reads as 1
    std::int32_t width = 0;        // window pixels left of the Manager chat's column
    std::int32_t height = 0;       // the window's client height
    bool chat_open = false;        // the Manager chat keeps its column at the right
    ColumnOrder columns = kDefaultColumnOrder;
};

// The open project's code map, borrowed while the page draws.
struct CodeMapAccess {
    BoardState* map = nullptr;
    bool scanning = false;
};

// The vaults card's licence tab, drawn by the licence feature: its body, the
// count on its label, and a number that changes whenever what it shows does.
struct LicenseTabFeed {
    std::function<void(quorl::Ctx&)> draw;
    std::uint64_t problems = 0;
    std::uint64_t revision = 0;
};

// The API bench's three cards: its map, its side panel and the request
// panel, placed by the drop zone (relative to the map's card).
struct BenchCards {
    CardContent view, panel, drop;
    bool panel_open = true;
    std::function<std::optional<quorl::Rect>(float, float)> drop_zone;
};

// What the page needs of the App beside the page handler's host.
struct TaskPageHost {
    PageHost page;
    // Lists the project's files off the UI thread; the list comes back
    // through page_files_listed.
    std::function<void(std::string project)> list_files;
    // Walks the project for the vaults card off the UI thread; the result
    // comes back through page_vault_read.
    std::function<void(std::string project)> read_vault;
    // Hands a finished issues read to the UI thread.
    std::function<void(IssuesState)> post_issues;
    // Signs the user in to GitHub in a terminal of its own.
    std::function<void()> set_up_github;
    std::function<void(core::Toast)> toast;
    std::function<void()> redraw;  // the views draw their next frame anew
    std::function<CodeMapAccess()> code_map;
    // The processes column's App Manager card, and a number that changes
    // whenever what it shows does.
    std::function<CardContent()> apps_card;
    std::function<std::uint64_t()> apps_revision;
    // The resources card's content, and the page's windows over the cards
    // (the "Processes" window and the Stack card).
    CardContent resources_card;
    std::function<void(quorl::Ctx&, PageActions&)> page_windows;
    // The open project's Git side for the Git card.
    std::function<GitFeed()> git;
    std::function<LicenseTabFeed()> license_tab;
    // The database page while it is open (it fills the page), and a number
    // that changes whenever what it shows does.
    std::function<CardContent()> database_page;
    std::function<std::uint64_t()> database_revision;
    // The key store browser while it is open (it fills the page), and a
    // number that changes whenever what it shows does.
    std::function<CardContent()> redis_page;
    std::function<std::uint64_t()> redis_revision;
    // The API bench while it is open (it fills the page), and a number that
    // changes whenever what it shows does.
    std::function<std::optional<BenchCards>()> bench_page;
    std::function<std::uint64_t()> bench_revision;
};

// The open project's page is shown while the project is in view and its
// lifecycle is open: the task page, or the terminals filling the page under
// its "Terminals" bar.
bool task_page_shown(const TaskPageState& state, const Work& work, bool project_in_view);
bool terminals_page_shown(const TaskPageState& state, const Work& work, bool project_in_view);

// Switches between the task page and the terminals while a project is open.
void toggle_task_page(TaskPageState& state, bool project_open, const TaskPageHost& host);
// Ctrl+Shift+K switches the page; true when the key was that.
bool task_page_key(TaskPageState& state, const views::KeyEvent& key, bool project_open, const TaskPageHost& host);

// The page's drawing for this frame, or none while it is not shown. The
// drawing borrows `state` and `work` until the frame ends.
std::optional<views::PageDraw> task_page_draw(TaskPageState& state, Work& work, const PageWindow& window,
                                              const TaskPageHost& host);

// Carries out one action the last frame raised (the host takes them out of
// `state.actions` in order), then, once they are done, what the cards raised.
void apply_page_action(TaskPageState& state, Work& work, const TaskPageHost& host, PageAction action);
void apply_card_actions(TaskPageState& state, Work& work, const TaskPageHost& host);

// A finished list of the project's files; one for another project than the
// open one is dropped.
void page_files_listed(TaskPageState& state, const Work& work, std::string project, std::vector<std::string> paths,
                       const TaskPageHost& host);
// A finished walk for the vaults card; one for another project is dropped.
void page_vault_read(TaskPageState& state, const Work& work, VaultRead read, const TaskPageHost& host);
// The project's files changed: the vaults card reads them again.
void page_files_changed(TaskPageState& state);

// The file chooser's answer for `project`: the files become chips of the
// task box, a chooser that did not open a toast. Dropped once another
// project is open.
void page_files_picked(TaskPageState& state, const Work& work, std::string_view project,
                       const std::vector<std::string>& paths, const std::optional<std::string>& problem,
                       const TaskPageHost& host);
// A report of the page's own jobs (the project's files, the vaults card's
// walk, the file chooser's answer) applied; false for another report.
bool apply_page_event(TaskPageState& state, Work& work, Event& event, const TaskPageHost& host);

// Once a frame: a feature of `map` whose agent has stopped working waits for
// review, with a line in the activity log and a toast; the page's run
// states follow the map's stages.
void watch_builds(TaskPageState& state, BoardState& map, const TaskPageHost& host);

}  // namespace tasks
