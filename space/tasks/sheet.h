#pragma once
// The task sheet: the panel over the project page in which the user looks at
// one task and acts on it. In view mode it shows the task's details and one
// row of buttons that follows the task's stage; in edit mode a form over a
// working copy that replaces the task only on Save. Every button raises a
// Page action; nothing else changes outside the sheet's own state.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/crew.h"
#include "space/tasks/details.h"
#include "space/tasks/identityform.h"
#include "space/tasks/pageaction.h"
#include "space/tasks/plan.h"
#include "space/tasks/store.h"
#include "ui/quorl.h"
#include "ui/widgets/painters.h"

namespace tasks {

struct TaskSheetState {
    bool open = false;
    std::uint32_t task = 0;
    std::optional<Task> working;  // edit mode
    bool focus_title = false;     // one-shot: the form's title field takes the keyboard
    std::optional<std::size_t> open_job;  // a job of the plan was clicked: its contract page opens
    StationFold fold;                     // where "Show under the task" unfolds a plan
    DetailsState details;
    std::map<std::uint32_t, std::string> change_texts, fix_texts;
    bool read_changes = false;  // one-shot: a task in review has its changed files read again
    IdentityForm identity;      // asked when git has no name and e-mail address to commit with
};

// Opens the sheet on a task in view mode, its agent log open and followed.
void open_sheet(TaskSheetState& sheet, std::uint32_t task);

// What the sheet reads of the page each frame.
struct SheetFacts {
    const TaskStore* store = nullptr;
    const agents::Crew* crew = nullptr;
    bool agent_installed = false;
    bool busy = false;      // a git job of this task is under way
    bool gh_ready = false;  // the GitHub command line is there and signed in
    bool git_busy = false;
    bool has_git = true;
    bool agent_busy = false;  // the task's agent works on it now
    const agents::Conversation* conversation = nullptr;  // the task's live run, if any
    const ReviewChanges* review = nullptr;               // what Approve would bring in, in review
    // Its approval waits for git's name and e-mail address: what git has.
    const git::Identity* identity_asked = nullptr;
    std::uint64_t now = 0;
    std::int64_t today = 0;  // local days since 1970
    float page_width = 800, page_height = 600;  // logical
};

enum class ButtonLook : std::uint8_t { Filled, Outlined, Plain };

struct SheetButton {
    std::string label;
    std::string_view icon;
    ButtonLook look = ButtonLook::Plain;
    std::string tooltip;
    bool enabled = true;
    bool confirm = false;  // acts on a second click
    std::optional<std::string> confirm_text;
    std::optional<PageAction> action;
};

// The stage's part of the action row: an optional line of text, then its
// buttons, left to right. `fix_text` is the text typed to fix a rewound task.
struct StageRow {
    std::optional<std::string> line;
    std::vector<SheetButton> buttons;
};
StageRow stage_row(const Task& task, const SheetFacts& facts, std::string_view fix_text);

struct RunButtonState {
    std::string tooltip;
    std::string_view icon;
    bool enabled = true;
};
RunButtonState run_button_state(const Task& task, const SheetFacts& facts);
SheetButton delete_button(const Task& task, bool busy);
SheetButton edit_button(const Task& task);

// The name of the task's current agent: the Manager's for none or slot 0;
// none for a slot past the team.
std::optional<std::string> current_agent_name(const Task& task, const agents::Crew& crew);

// The task's dates as the date range picker holds them, and back.
quorl::DateRange task_date_range(const Task& task);
void set_task_dates(Task& task, const quorl::DateRange& range);

// Trims the copy's texts as Save does.
void trim_for_save(Task& copy);

// One frame of the sheet while it is open. Changes the store only through
// an edit's Save and the ticks of its details, and then raises tasks_changed.
void open_task_sheet(quorl::Ctx& ctx, TaskSheetState& sheet, TaskStore& store, const SheetFacts& facts,
                     PageActions& actions);

}  // namespace tasks
