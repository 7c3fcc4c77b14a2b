#pragma once
// Carries out the project page's actions after the frame, in the order the
// cards raised them: saves tasks.json, hands tasks to the Manager and the
// lifecycle, attaches pictures and files to the task box, opens links and
// files, and changes the page's own order and mode. On the UI thread; what
// waits on the system (a file dialog, git) runs on job threads.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/clipboard.h"
#include "space/agents/notice.h"
#include "space/tasks/build.h"
#include "space/tasks/contract.h"
#include "space/tasks/mappanel.h"
#include "space/tasks/page.h"
#include "space/tasks/pageaction.h"
#include "space/tasks/stationview.h"
#include "space/tasks/taskbox.h"
#include "space/tasks/work.h"

namespace tasks {

// The page's part of the App state.
// The open project's files that the task box offers as @ mentions, listed
// off the UI thread.
struct ProjectFiles {
    std::string project;  // whose files `paths` are; empty before the first list
    std::vector<std::string> paths;
    std::int64_t listed_at = 0;  // seconds since 1970
    bool listing = false;        // a list is being made
};
// How old a list may grow while the user writes an @ mention.
inline constexpr std::int64_t kFileListSeconds = 15;

// Whether a new list should be made now: none is being made, and the list
// is another project's, or it is older than kFileListSeconds while the
// task box holds an "@".
bool file_list_due(const ProjectFiles& files, std::string_view project, std::string_view box_text, std::int64_t now);
// A finished list; one for another project than the open one is dropped.
void files_listed(ProjectFiles& files, std::string_view open_project, std::string project,
                  std::vector<std::string> paths, std::int64_t now);

struct PageModel {
    ColumnOrder columns = kDefaultColumnOrder;
    bool full_page = false;
    bool code_map = false;  // the code map fills the page
    PageState state;
    MapPanelState map;
    TaskBoxState box;
    ContractEditor contract_editor;
    std::uint64_t paste_counter = 0;  // numbers the pasted pictures' files
    bool files_for_card = false;      // the files being picked are the card composer's
    ProjectFiles files;
};

// A terminal of the open space in which a coding agent runs now.
struct AgentPane {
    std::uint64_t terminal = 0;
    AgentChoice choice;  // its title and the agent
};

// The text a card question puts into the agent's prompt: the card's title
// (its key when the map has no such card), the question and the
// attachments, one a line.
std::string card_question(const BoardState* map, std::string_view key, std::string_view text,
                          const std::vector<Attachment>& attachments);

// What the handler needs of the App and the system, handed in so that it
// runs the same in tests.
struct PageHost {
    WorkHost work;
    // A session's context use as its agent's log tells it; empty while no
    // log is read (the rows then show no context meter).
    std::function<std::optional<ContextUse>(std::string_view session_id)> context_use;
    std::function<std::vector<std::string>()> clipboard_files;
    std::function<std::optional<plat::Picture>()> clipboard_picture;
    // Starts the file chooser on a job thread; the chosen files come back
    // through files_picked. The chooser's answer closes it: another may start.
    std::function<void()> pick_files;
    std::function<void()> picker_closed;
    // Open with the system; the error text when that failed.
    std::function<std::optional<std::string>(std::string_view address)> open_address;
    std::function<std::optional<agents::JobNotice>(std::string_view file)> open_path;
    // Store the order in config.toml and lay the panes out again.
    std::function<void(const ColumnOrder&)> columns_changed;
    std::function<void(bool)> full_page_changed;
    // The open project's code map: built anew, saved a little after a
    // change, and a feature taken off it (saved at once).
    std::function<void()> scan_codebase;
    std::function<void()> code_map_changed;
    std::function<void(std::uint32_t feature)> delete_feature;
    // Adds a feature and its card to the map; its id, or the problem.
    std::function<std::expected<std::uint32_t, std::string>(std::string_view name, std::string_view desc)> add_feature;
    // A modal card just opened.
    std::function<void(ModalCard card)> card_opened;
    // The open space's coding-agent terminals, in pane order; and the text
    // pasted into the prompt of one of them, unsent (false, nothing typed,
    // when it runs no agent any more).
    std::function<std::vector<AgentPane>()> agent_panes;
    std::function<bool(std::uint64_t terminal, std::string_view text)> paste_to_agent;
    // The open project's code map; none while it has none.
    std::function<const BoardState*()> code_map;
    // A feature's build by a coding agent: started, sent a change request,
    // approved. The plain-words problem when it could not be done.
    std::function<std::optional<std::string>(std::uint32_t feature)> build_feature;
    std::function<std::optional<std::string>(std::uint32_t feature, std::string_view text)> revise_feature;
    std::function<std::optional<std::string>(std::uint32_t feature)> approve_feature;
    // What a build's pane shows now (for the card panel's build block).
    BuildPaneLookup build_pane;
    // The empty-folder offer's answer: set up (true) or skip (false).
    std::function<void(bool set_up)> empty_folder_choice;
};

void page_action_handler(Work& work, PageModel& page, const PageHost& host, PageAction action);

// On the UI thread, when the file chooser answered: the files become
// pending chips of the task box, or of the card composer that asked.
void files_picked(PageModel& page, const std::vector<std::string>& paths);

// An address the browser may open: http or https with something after it.
bool is_web_address(std::string_view address);
// A task's path that may be looked up inside the project: no drive, no
// "..", no scheme.
bool is_project_relative(std::string_view path);

}  // namespace tasks
