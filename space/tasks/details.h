#pragma once
// The task sheet's view of one task: the badge row under its title, its
// branch line or own-branch switch, and the scrolled body (prompt,
// attachments, plan or subtasks, the prompt it was made from, what its agent
// did or the live agent log, the files it changed, its history), with the
// change request and fix reason panels of a task in review. Two changes can
// be made here, reported to the sheet: the own-branch choice and a
// subtask's tick.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/conversation.h"
#include "space/agents/crew.h"
#include "space/tasks/pageaction.h"
#include "space/tasks/store.h"
#include "space/tasks/work.h"
#include "ui/quorl.h"

namespace tasks {

// The own-branch switch may not be flipped once work was done on the task.
bool own_branch_locked(const Task& task);
// The hint under the switch, or for a folder without git.
std::string_view own_branch_hint(const Task& task, bool has_git, bool locked);

struct HistoryEntry {
    std::string title;
    std::optional<std::string> time;
    std::optional<std::string> detail;
    std::string_view icon;
    std::uint8_t tone = 0;  // 0 plain, 1 the pull request, 2 the approval
    bool operator==(const HistoryEntry&) const = default;
};
std::vector<HistoryEntry> task_history_entries(std::uint64_t now, const Task& task);

// "1 file changed", "3 files changed".
std::string changed_files_heading(std::size_t count);
// The changed paths of a task that worked in the project folder that its
// agents' edit tools never wrote (all of them when `edited` is empty); none
// for a task on its own branch. `changes` are name-status lines or paths.
std::vector<std::string> foreign_files(const Task& task, const std::vector<std::string>& changes);
std::vector<std::string> foreign_files(const Task& task);  // of its recorded `changes`

// What the changed-files section of the body shows: a done task's recorded
// changes, or, for a task in review, what Approve will bring in as its
// newest read found it (a note while it is read or when it could not be).
struct ChangedFileRow {
    std::string status;  // one letter
    std::string path;
    bool foreign = false;  // not its agents' edit: marked "Not its edit"
    bool operator==(const ChangedFileRow&) const = default;
};
struct ChangedFiles {
    std::optional<std::string> note;     // in place of the list
    std::string heading;                 // "1 file changed"
    std::optional<std::string> warning;  // the body of "Not all of these are its edits"
    std::vector<ChangedFileRow> rows;
    bool operator==(const ChangedFiles&) const = default;
};
std::optional<ChangedFiles> changed_files_section(const Task& task, const ReviewChanges* review);

// The prompt shown in the body: all of it, trimmed; nothing when it says no
// more than the title.
std::string shown_prompt(const Task& task);
// "The prompt it was made from" is shown: `prompted` differs from the prompt.
bool shows_prompted(const Task& task);
// Done subtasks are done (2); while the task works, the first open one is
// running (1); the others wait (0).
std::vector<std::uint8_t> subtask_states(const Task& task);

struct DetailsInputs {
    const Task* task = nullptr;
    std::string_view prefix;
    const agents::Crew* crew = nullptr;
    bool has_git = true;
    bool agent_busy = false;                           // the task's agent works on it now
    const agents::Conversation* conversation = nullptr;  // the task's live run
    const ReviewChanges* review = nullptr;               // what Approve would bring in, for a task in review
    std::uint64_t now = 0;
    std::int64_t today = 0;  // local days since 1970
};

// What the sheet keeps for the body between frames.
struct DetailsState {
    bool log_open = false;
    bool prompted_open = false;
    bool follow_log = true;        // the body keeps the end of the run's log in view
    bool log_was_running = false;  // the log's run was under way last frame
    bool log_followed = false;     // a run was under way in this sheet: its end stays followed
};

struct DetailsAnswer {
    bool own_branch_changed = false;
    bool subtask_changed = false;
};

// The badge row, then the branch line or the own-branch switch (which
// changes `task.in_place`).
DetailsAnswer task_details_header(quorl::Ctx& ctx, const DetailsInputs& in, Task& task);
// The body down to the history; the plan is drawn by `plan`, when given, in
// place of the subtask list of a planned task.
DetailsAnswer task_details_body(quorl::Ctx& ctx, const DetailsInputs& in, Task& task, DetailsState& state,
                                PageActions& actions, const std::function<void()>& plan);
void agent_log_entries(quorl::Ctx& ctx, const agents::Conversation& conversation, PageActions& actions);

// Keeps the newest line of a running agent log in view in the scroll area
// `body`, and once the run is over the files it changed under it: call it
// right before the area is opened, with the body's state; the end of what
// the run shows is the node "run-end" of the body. The user's scrolling
// away from that end stops the following, scrolling back to it starts it
// again. A sheet opened after the run follows nothing.
void follow_agent_log(quorl::Ctx& ctx, std::uint32_t body, DetailsState& state, bool running);

// A task in review: one line asking for changes ("ask_changes" on Enter or
// the button), or, once rewound, what should be fixed.
void change_request(quorl::Ctx& ctx, std::uint32_t task, std::string& text, bool busy, PageActions& actions);
void fix_reason(quorl::Ctx& ctx, std::string& text, bool busy);

}  // namespace tasks
