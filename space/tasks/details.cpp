/*
 * Draws the task sheet in parts: a header with badges and the branch choice, a body with prompt,
 * jobs, log, changed files and history, and the fields that ask for more work. What to show is
 * mostly worked out by plain functions on the task, such as changed_files_section and
 * task_history_entries, which the drawing code then lays out. Edits to the task are made in place
 * and reported in the returned DetailsAnswer, while requests to the page go into its action list.
 * The body ends a run's output with a marker node, whose last place follow_agent_log uses to keep
 * the scroll area at the end of a running log.
 */
#include "space/tasks/details.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <type_traits>
#include <variant>
#include <utility>

#include "space/agents/avatar.h"
#include "space/tasks/display.h"
#include "space/views/labeltext.h"
#include "space/tasks/hitarea.h"
#include "space/tasks/rows.h"
#include "space/tasks/texts.h"
#include "ui/widgets/agent_cards.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/data.h"
#include "ui/widgets/disclosure.h"
#include "ui/widgets/field.h"
#include "ui/widgets/fold.h"
#include "ui/widgets/mdview.h"
#include "ui/widgets/meters.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/timeline.h"

namespace tasks {

namespace {

namespace icon {
constexpr std::string_view feature = "\xEE\x90\x92";   // U+E412
constexpr std::string_view change = "\xEE\x87\xB9";    // U+E1F9
constexpr std::string_view bug = "\xEE\x88\x8C";       // U+E20C
constexpr std::string_view review = "\xEE\x82\xBA";    // U+E0BA
constexpr std::string_view plan = "\xEE\x87\x90";      // U+E1D0
constexpr std::string_view automatic = "\xEE\x86\xB4"; // U+E1B4
constexpr std::string_view calendar = "\xEE\x81\xA3";  // U+E063
constexpr std::string_view branch = "\xEE\x83\xA2";    // U+E0E2
constexpr std::string_view approved = "\xEE\x88\xA6";  // U+E226
constexpr std::string_view folder = "\xEE\x83\x97";    // U+E0D7
constexpr std::string_view created = "\xEE\x84\xBD";   // U+E13D
constexpr std::string_view link = "\xEE\x84\x82";      // U+E102
constexpr std::string_view picture = "\xEE\x83\xB6";   // U+E0F6
constexpr std::string_view file = "\xEE\x83\x80";      // U+E0C0
constexpr std::string_view stopped = "\xEE\x85\xA7";   // U+E167
constexpr std::string_view send = "\xEE\x85\x92";      // U+E152
constexpr std::string_view rewound = "\xEE\x8A\xA1";   // U+E2A1
}  // namespace icon

// Indexed by the kind's numeric value, so the order has to match the order of the kinds, and a new
// kind needs an entry here as well as a wider mask where it is read.
constexpr std::string_view kKindIcons[] = {icon::feature, icon::change, icon::bug, icon::review};
// Shared by the request for changes and the reason for a fix.
constexpr std::size_t kChangeLimit = 2000;

struct StageLook {
    std::string_view text;
    std::uint8_t tone;
};
// Entry n belongs to the stage whose value is n. The header takes the value modulo 6, so a stage
// added to the type without an entry here would show the look of another one.
constexpr StageLook kStages[] = {{"Backlog", 0}, {"Reading", 1}, {"Queued", 0},
                                 {"Working", 1}, {"Needs review", 3}, {"Done", 2}};

bool is_address(std::string_view entry) { return entry.starts_with("http://") || entry.starts_with("https://"); }

void small_text(quorl::Ctx& ctx, std::string_view text, std::uint8_t palette, float size, bool wrap = true) {
    quorl::text(ctx, text, 0, size, quorl::theme_marker(palette), wrap);
}
void heading(quorl::Ctx& ctx, std::string_view text) {
    quorl::text(ctx, text, 1, 14, quorl::theme_marker(5), false);
}

quorl::Style row_style(float gap) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.gap = gap;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    return row;
}

// A badge that shows a tooltip while the pointer is over it.
void badge_with_tip(quorl::Ctx& ctx, std::string_view id, std::string_view text, const quorl::BadgeOptions& options,
                    std::string_view tip) {
    // The holder takes its size from the badge, and the hit area fills it, so the pointer is
    // caught over the badge and nowhere else.
    quorl::Style holder;
    holder.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, holder);
    quorl::badge(ctx, text, options);
    hit_area(ctx, id, quorl::fill(), quorl::fill());
    quorl::tooltip(ctx, tip);
    quorl::end_container(ctx);
}

// True for a task set to run in place and also for one that simply has no branch yet.
bool worked_in_folder(const Task& task) { return task.in_place || task.branch.empty(); }

constexpr std::string_view kRunEnd = "run-end";
constexpr float kFollowSlack = 24;  // logical pixels short of the run's end that still count as at it

void changed_files(quorl::Ctx& ctx, const ChangedFiles& changed) {
    // A note stands in place of the whole section: no heading and no rows follow it.
    if (changed.note) {
        small_text(ctx, *changed.note, 6, 12.5f);
        return;
    }
    heading(ctx, changed.heading);
    if (changed.warning) {
        quorl::BannerOptions warning;
        warning.tone = quorl::kToneWarning;
        quorl::banner(ctx, "Not all of these are its edits", nullptr, warning);
        small_text(ctx, *changed.warning, 6, 12.5f);
    }
    quorl::Style column;
    column.direction = quorl::Direction::Column;
    column.gap = 2;
    column.width = quorl::fill();
    quorl::open_node(ctx, column);
    for (std::size_t i = 0; i < changed.rows.size(); ++i) {
        quorl::push_id(ctx, std::uint32_t(i));
        const ChangedFileRow& row = changed.rows[i];
        quorl::open_node(ctx, row_style(6));
        small_text(ctx, row.status + "  " + row.path, row.foreign ? 7 : 6, 12, false);
        // A foreign row is marked twice, by its text colour above and by this badge, whose tooltip
        // explains it.
        if (row.foreign) {
            quorl::BadgeOptions mark;
            mark.tone = quorl::kToneWarning;
            mark.size = 1;
            badge_with_tip(ctx, "not-its-edit", "Not its edit", mark,
                           "Its agents' edit tools never wrote this file: a command they ran, or someone else, "
                           "changed it");
        }
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
}

}  // namespace

// The choice of where a task works is open only before any work has left a trace. A task back in
// the backlog with one of its three jobs done is locked, as is one that has a summary or a job
// with a report.
bool own_branch_locked(const Task& task) {
    if (task.stage != TaskStage::Backlog || !task.summary.empty()) return true;
    return std::any_of(task.subtasks.begin(), task.subtasks.end(),
                       [](const Job& job) { return !job.report.empty() || job.done; });
}

std::string_view own_branch_hint(const Task& task, bool has_git, bool locked) {
    // Git is asked about first: without it a task runs in the folder whatever its own setting
    // says. The results are views of literals, so callers may keep them.
    if (!has_git)
        return "This folder has no git: its tasks run in it, one at a time, and their changes stay as they are";
    if (!task.in_place) return "Works on a branch of its own, in a worktree beside the project. Approve commits it there";
    return locked ? "Works in the project folder, on the branch checked out. Approve leaves its changes uncommitted"
                  : "Works in the project folder, on the branch checked out, one such task at a time. Approve leaves "
                    "its changes uncommitted";
}

// The entries stand in a fixed order, from the latest step of a task to its creation, and aren't
// sorted by time; some carry no time at all. A fresh backlog task without a branch gives just the
// entry for its creation.
std::vector<HistoryEntry> task_history_entries(std::uint64_t now, const Task& task) {
    std::vector<HistoryEntry> entries;
    if (!task.pr.empty()) entries.push_back({"Pull request opened", std::nullopt, task.pr, icon::branch, 1});
    // Both are needed, as the text counts from the time of finishing and 0 means that none was
    // recorded.
    if (task.done && task.finished) {
        std::optional<std::string> detail;
        // An approved task that changed no files gets no detail, since there was nothing to commit
        // or keep.
        if (!task.changes.empty())
            detail = !task.branch.empty() ? "Committed on " + task.branch
                                                            : std::string("Kept in the project folder, uncommitted");
        entries.push_back({"Approved", relative_time(now, task.finished), detail, icon::approved, 2});
    }
    // Without a branch, the folder is named only once the work is over; before that the task may
    // still be switched to a branch of its own.
    if (!task.branch.empty())
        entries.push_back({"Worked on its own branch", std::nullopt, task.branch, icon::branch, 0});
    else if (task.stage == TaskStage::Review || task.stage == TaskStage::Done)
        entries.push_back({"Worked in the project folder", std::nullopt, "No branch of its own", icon::folder, 0});
    if (task.created)
        entries.push_back({"Created", relative_time(now, task.created),
                           task.planned ? "Planned by the Manager" : "Written in the prompt box", icon::created, 0});
    return entries;
}

std::string changed_files_heading(std::size_t count) {
    // Only 1 takes the singular, so 0 reads "0 files changed".
    return std::to_string(count) + (count == 1 ? " file changed" : " files changed");
}

std::vector<std::string> foreign_files(const Task& task, const std::vector<std::string>& changes) {
    std::vector<std::string> out;
    // The question arises only where the folder is shared with the user. For a task on a branch of
    // its own the list is empty.
    if (!worked_in_folder(task)) return out;
    for (const std::string& line : changes) {
        std::string path = change_entry(line).path;
        // Paths are compared as exact text. With a.cpp edited and a.cpp and b.lock changed, the
        // result is b.lock.
        if (std::find(task.edited.begin(), task.edited.end(), path) == task.edited.end()) out.push_back(std::move(path));
    }
    return out;
}

std::vector<std::string> foreign_files(const Task& task) { return foreign_files(task, task.changes); }

// A finished task shows the list stored with it, while one in review shows the list read for the
// review. Other stages, and a finished task without changes outside review, have no section at
// all. During a review the answer may be just a note, for a failed read or one still under way.
std::optional<ChangedFiles> changed_files_section(const Task& task, const ReviewChanges* review) {
    const std::vector<std::string>* lines = nullptr;
    ChangedFiles section;
    if (task.done && !task.changes.empty()) {
        lines = &task.changes;
    } else if (task.stage == TaskStage::Review) {
        // The error is checked before the missing lines, because a failed read may have no lines
        // either and would otherwise go on showing as being read.
        if (review && review->error) {
            section.note = "The files it changed could not be read: " + *review->error;
            return section;
        }
        if (!review || !review->lines) {
            section.note = "Reading the files it changed\xE2\x80\xA6";
            return section;
        }
        lines = &*review->lines;
    } else {
        return std::nullopt;
    }
    section.heading = changed_files_heading(lines->size());
    // Computed from the same lines that fill the rows, so the count in the warning and the marked
    // rows agree.
    const std::vector<std::string> foreign = foreign_files(task, *lines);
    if (!foreign.empty())
        section.warning = std::to_string(foreign.size()) +
                          (foreign.size() == 1 ? " file changed that" : " files changed that") +
                          " its agents didn't edit themselves: a command they ran (an install, a formatter) or you, "
                          "working in the folder meanwhile. Check them before you commit.";
    for (const std::string& line : *lines) {
        ChangeEntry entry = change_entry(line);
        // Looked up before the entry's path is moved into the row; after the move there would be
        // nothing left to compare.
        const bool not_its_own = std::find(foreign.begin(), foreign.end(), entry.path) != foreign.end();
        section.rows.push_back({std::move(entry.status), std::move(entry.path), not_its_own});
    }
    return section;
}

std::string shown_prompt(const Task& task) {
    std::string prompt = trim_text(task.prompt);
    // A prompt that says no more than the title is left out, so the same words don't appear twice.
    if (prompt == trim_text(task.title)) return {};
    return prompt;
}

bool shows_prompted(const Task& task) {
    // Blanks at the ends don't count as a difference.
    return !task.prompted.empty() && trim_text(task.prompted) != trim_text(task.prompt);
}

// 2 is done, 1 is running and 0 is waiting. At most one job is running: the first that isn't done,
// and only while the task is being worked on. Done, open, open gives 2, 1, 0 then, and 2, 0, 0 in
// the backlog.
std::vector<std::uint8_t> subtask_states(const Task& task) {
    std::vector<std::uint8_t> states;
    // Starting with true outside the working stage means that no job is given the running state.
    bool running_given = task.stage != TaskStage::Working;
    for (const Job& job : task.subtasks) {
        if (job.done) {
            states.push_back(2);
        } else if (!running_given) {
            states.push_back(1);
            running_given = true;
        } else {
            states.push_back(0);
        }
    }
    return states;
}

DetailsAnswer task_details_header(quorl::Ctx& ctx, const DetailsInputs& in, Task& task) {
    DetailsAnswer answer;
    quorl::Style badges = row_style(8);
    badges.wrap = true;
    quorl::open_node(ctx, badges);
    const std::optional<std::uint32_t> slot = current_agent(task);
    const agents::CrewMember* member = nullptr;
    // Slot 0 and no slot both show the manager. A slot beyond the crew, as after a member was
    // removed, leaves the pointer null and shows "No agent".
    if (slot && *slot >= 1 && *slot <= in.crew->members.size()) member = &in.crew->members[*slot - 1];
    else if (!slot || *slot == 0) member = &in.crew->manager;
    const bool working = task.stage == TaskStage::Planning || task.stage == TaskStage::Working;
    if (member) {
        agents::crew_avatar(ctx, *member, working, slot.value_or(0), 28, true, member->tool == agents::AgentKind::Codex);
        quorl::text(ctx, member->name, 1, 13, quorl::theme_marker(5), false);
    } else {
        quorl::text(ctx, "No agent", 1, 13, quorl::theme_marker(6), false);
    }
    quorl::BadgeOptions label;
    label.size = 1;
    quorl::badge(ctx, task_label(in.prefix, task), label);
    const StageLook stage = kStages[std::size_t(task.stage) % 6];
    // While the task is being read, the badge for its kind is left out.
    if (task.stage != TaskStage::Planning) {
        quorl::BadgeOptions kind;
        kind.icon = kKindIcons[std::size_t(task.kind) & 3];
        quorl::badge(ctx, kind_display_name(task.kind), kind);
    }
    quorl::BadgeOptions stage_badge;
    stage_badge.dot = true;
    stage_badge.tone = stage.tone;
    quorl::badge(ctx, stage.text, stage_badge);
    // Only a task that nobody or the manager holds gets this hint. One given directly to a member
    // can run without a plan.
    if (task.stage == TaskStage::Backlog && !task.planned && (!task.agent || *task.agent == 0)) {
        quorl::BadgeOptions plain;
        plain.icon = icon::plan;
        badge_with_tip(ctx, "not-planned", "Not planned", plain,
                       "Plan: the Manager reads it, then answers it or plans its jobs for the team");
    }
    if (task.auto_run) {
        quorl::BadgeOptions automatic;
        automatic.icon = icon::automatic;
        badge_with_tip(ctx, "auto-badge", "Auto", automatic,
                       "Made while Auto was on: it is planned and its jobs start by themselves once nothing waits for "
                       "review");
    }
    if (std::optional<std::string> dates = date_range_text(task)) {
        quorl::BadgeOptions date;
        date.icon = icon::calendar;
        // The end day itself is still in time: with an end on day 100, the task is overdue from
        // day 101. A finished task never shows as overdue.
        const bool overdue = !task.done && task.end.present() &&
                             day_number(task.end.year, task.end.month, task.end.day) < in.today;
        date.tone = overdue ? quorl::kToneDanger : quorl::kToneNeutral;
        quorl::badge(ctx, *dates, date);
    }
    quorl::end_container(ctx);

    // Once a branch exists, the choice is settled, so its name with a copy button takes the place
    // of the switch.
    if (!task.branch.empty()) {
        quorl::open_node(ctx, row_style(8));
        quorl::text(ctx, icon::branch, 4, 13, quorl::theme_marker(7), false);
        quorl::Style name;
        name.width = quorl::fill();
        quorl::open_node(ctx, name);
        quorl::text(ctx, task.branch + "  from " + task.base, 3, 12, quorl::theme_marker(6), false);
        quorl::end_container(ctx);
        quorl::copy_button(ctx, "branch-copy", task.branch);
        quorl::end_container(ctx);
    } else {
        const bool locked = !in.has_git || own_branch_locked(task);
        // The switch shows off without git, even if the task isn't set to run in place, because
        // that is how it will run.
        bool own = in.has_git && !task.in_place;
        quorl::ToggleOptions options;
        options.disabled = locked;
        const std::string_view hint = own_branch_hint(task, in.has_git, locked);
        options.description = hint;
        // The switch changes the local value, which is then turned round into in_place. The task
        // is changed here, but the caller learns of it only through the answer.
        if (quorl::toggle_switch_with(ctx, "Own branch", own, options) && !locked) {
            task.in_place = !own;
            answer.own_branch_changed = true;
        }
    }
    quorl::separator(ctx);
    return answer;
}

void agent_log_entries(quorl::Ctx& ctx, const agents::Conversation& conversation, PageActions& actions) {
    // One moment serves all entries, so the times of several running steps in a frame agree.
    const auto now = agents::Clock::now();
    for (std::size_t i = 0; i < conversation.messages.size(); ++i) {
        // Entries of the same type share their labels, and the index keeps their ids apart.
        quorl::push_id(ctx, std::uint32_t(i));
        // The branches are chosen at compile time by the message's type. A type not named falls to
        // the last branch and must have a text field, or the code won't compile.
        std::visit(
            [&](const auto& message) {
                using T = std::decay_t<decltype(message)>;
                if constexpr (std::is_same_v<T, agents::AssistantMessage>) {
                    if (std::optional<std::string> link = quorl::markdown(ctx, "answer", message.blocks, 13))
                        actions.push_back(page::OpenInBrowser{*link});
                } else if constexpr (std::is_same_v<T, agents::ThinkingMessage>) {
                    quorl::ThinkingOptions options;
                    options.title = "thinking";
                    options.thinking = !message.done;
                    // A finished step shows its stored time; a running one counts from its start,
                    // so one begun 3.5 seconds ago shows 3.5 and grows from frame to frame.
                    options.seconds =
                        message.done ? message.elapsed
                                     : std::chrono::duration<float>(now - message.started).count();
                    // The block is closed only if it was opened: a folded one answers false and
                    // must not be ended.
                    if (quorl::thinking_block(ctx, "thinking", options)) {
                        const std::string text = trim_text(message.text);
                        small_text(ctx, text.empty() ? "The agent did not show its thinking." : std::string_view(text),
                                   6, 13);
                        quorl::end_thinking_block(ctx);
                    }
                } else if constexpr (std::is_same_v<T, agents::ToolCallMessage>) {
                    quorl::ToolCallInfo info;
                    info.summary = message.summary;
                    info.input = message.input_text;
                    if (message.output) info.output = *message.output;
                    info.seconds = message.done ? message.elapsed
                                                : std::chrono::duration<float>(now - message.started).count();
                    info.status = !message.done  ? quorl::kStepRunning
                                  : message.error ? quorl::kStepFailed
                                                  : quorl::kStepFinished;
                    quorl::tool_call(ctx, "tool", message.name, info);
                } else if constexpr (std::is_same_v<T, agents::ErrorMessage>) {
                    // A stop arrives as an error message and is told apart by its text alone. It
                    // must match to the letter, or a stop appears as an error banner.
                    if (message.text == "Stopped.") {
                        quorl::open_node(ctx, row_style(6));
                        quorl::text(ctx, icon::stopped, 4, 13, quorl::theme_marker(7), false);
                        small_text(ctx, "Stopped", 6, 13, false);
                        quorl::end_container(ctx);
                    } else {
                        quorl::BannerOptions danger;
                        danger.tone = quorl::kToneDanger;
                        quorl::banner(ctx, "The agent stopped with an error", nullptr, danger);
                        small_text(ctx, message.text, 6, 12.5f);
                    }
                } else {
                    small_text(ctx, message.text, 5, 13);
                }
            },
            conversation.messages[i]);
        quorl::pop_id(ctx);
    }
    if (!conversation.busy) return;
    // The spinner is for the gaps in which the last entry shows no activity, such as after a
    // finished tool call or right after the user's message. An answer, or an unfinished thinking
    // or tool step at the end, already shows that the agent is at work. An empty log of a busy
    // agent gets the spinner too.
    bool shows_work = false;
    if (!conversation.messages.empty()) {
        const agents::ChatMessage& last = conversation.messages.back();
        if (std::holds_alternative<agents::AssistantMessage>(last)) shows_work = true;
        if (const auto* t = std::get_if<agents::ThinkingMessage>(&last); t && !t->done) shows_work = true;
        if (const auto* t = std::get_if<agents::ToolCallMessage>(&last); t && !t->done) shows_work = true;
    }
    if (shows_work) return;
    quorl::open_node(ctx, row_style(6));
    quorl::busy_spinner(ctx, 13);
    small_text(ctx, "Working\xE2\x80\xA6", 6, 13, false);
    quorl::end_container(ctx);
}

void follow_agent_log(quorl::Ctx& ctx, std::uint32_t body, DetailsState& state, bool running) {
    // Acts only on the change from idle to running, so a user who folds the log or scrolls away
    // during a run isn't overruled in the next frame.
    if (running && !state.log_was_running) {
        // A run under way when the sheet opens, or starting while it is
        // open, shows its log.
        state.log_open = true;
        state.follow_log = true;
        state.log_followed = true;
    }
    // Stored before the returns below. Otherwise a frame without a layout would leave the old
    // value, and the start would be seen again.
    state.log_was_running = running;
    // log_followed stays set when the run ends, so the last lines and the changed files that
    // appear then are still followed. A sheet opened on a run long over is left where it is.
    if (!state.log_followed || !state.log_open) return;
    quorl::ScrollState& scroll = quorl::state<quorl::ScrollState>(ctx, body);
    const quorl::Rect view = quorl::rect_of(ctx, body);
    const quorl::Rect end = quorl::rect_of(ctx, quorl::id_from_label(ctx, kRunEnd));
    // The marker has no height by design, so its width tells whether it was laid out.
    if (view.height <= 0 || end.width <= 0) return;  // not laid out yet
    // Last frame's places, in the area's content: its offset then is the
    // one it still holds before the area takes this frame's wheel.
    const float log_end = end.y + end.height - view.y + scroll.offset_y;
    // The scroll position that puts the run's end at the bottom of the view. With the marker at
    // 700, the view at 100 and an offset of 900, the log ends at 1500; a viewport of 600 then
    // gives 900. A log shorter than the viewport gives 0. The history follows below, so this isn't
    // the bottom of the content.
    const float at_end = std::max(0.0f, log_end - scroll.viewport_height);
    // A wheel turn meant for another area doesn't count.
    const bool wheel = ctx.scroll_target == body && ctx.scroll_dy != 0;
    if (wheel || scroll.bar_dragging) {
        // The user moves the area: it follows again once it is back at the end.
        const float furthest = std::max(0.0f, scroll.content_height - scroll.viewport_height);
        // The area hasn't applied this wheel turn yet, so its outcome is worked out in advance.
        // With the end at 900, a turn that leads to 880 keeps following, while one to 870 is more
        // than 24 short and stops it. A dragged bar is judged by the target as it stands.
        const float going_to = std::clamp(scroll.target_y - (wheel ? ctx.scroll_dy : 0), 0.0f, furthest);
        state.follow_log = going_to >= at_end - kFollowSlack;
        return;
    }
    // Half a pixel of tolerance keeps rounding from asking for repaints without end.
    if (state.follow_log && std::fabs(scroll.target_y - at_end) > 0.5f) {
        scroll.target_y = at_end;
        ctx.repaint_requested = true;
    }
}

DetailsAnswer task_details_body(quorl::Ctx& ctx, const DetailsInputs& in, Task& task, DetailsState& state,
                                PageActions& actions, const std::function<void()>& plan) {
    DetailsAnswer answer;
    // There are three outcomes: a blank prompt shows the hint, one equal to the title shows
    // nothing, and any other is printed.
    if (trim_text(task.prompt).empty()) {
        small_text(ctx, "No prompt: the agent works from the title and the attachments.", 6, 14);
    } else if (const std::string prompt = shown_prompt(task); !prompt.empty()) {
        small_text(ctx, prompt, 5, 14);
    }

    if (!task.files.empty()) {
        quorl::Style chips = row_style(6);
        chips.wrap = true;
        quorl::open_node(ctx, chips);
        for (std::size_t i = 0; i < task.files.size(); ++i) {
            quorl::push_id(ctx, std::uint32_t(i));
            const std::string& entry = task.files[i];
            quorl::BadgeOptions chip;
            // Addresses are tested first, so a link to a picture gets the link icon.
            chip.icon = is_address(entry) ? icon::link : is_picture(entry) ? icon::picture : icon::file;
            const std::uint8_t kind = is_address(entry) ? views::kLinkChip : 1;
            badge_with_tip(ctx, "attachment", views::attachment_label(kind, entry), chip, entry);
            quorl::pop_id(ctx);
        }
        quorl::end_container(ctx);
    }

    // A planned task leaves its jobs to the caller's callback, and without one nothing is drawn
    // for them. Other tasks get the simple list that can be ticked off here.
    if (task.planned) {
        if (plan) plan();
    } else if (!task.subtasks.empty()) {
        const std::vector<std::uint8_t> states = subtask_states(task);
        std::vector<std::string> texts;
        std::vector<quorl::PlanStep> steps;
        // All labels are finished before the steps are built from them and outlive the drawing
        // call, so a step may hold a mere view of its label without the growing list moving it.
        for (std::size_t i = 0; i < task.subtasks.size(); ++i)
            texts.push_back(job_label(in.prefix, task, i) + "  " + task.subtasks[i].title);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            quorl::PlanStep step;
            step.title = texts[i];
            step.status = states[i] == 2 ? quorl::kStepFinished : states[i] == 1 ? quorl::kStepRunning : quorl::kStepPending;
            steps.push_back(step);
        }
        quorl::PlanOptions options;
        options.title = "Subtasks";
        const int clicked = quorl::plan_view(ctx, "task-plan", steps, options);
        // A negative number means that no step was clicked.
        if (clicked >= 0 && std::size_t(clicked) < task.subtasks.size()) {
            // A click turns the mark over, so a second one takes it back. The states were read
            // before, so the new mark shows from the next frame, and the caller is told through
            // the answer.
            task.subtasks[std::size_t(clicked)].done = !task.subtasks[std::size_t(clicked)].done;
            answer.subtask_changed = true;
        }
    }

    if (shows_prompted(task)) {
        if (quorl::section(ctx, "The prompt it was made from", state.prompted_open)) {
            small_text(ctx, task.prompted, 6, 12.5f);
            quorl::end_section(ctx);
        }
    }

    const agents::Conversation* log = in.conversation;
    // An idle conversation with fewer than two messages has nothing to show as a log, so the
    // stored summary takes its place. A busy one gets the log even while it is empty, which then
    // shows the spinner.
    if (!log || (log->messages.size() < 2 && !log->busy)) {
        if (!task.summary.empty()) {
            heading(ctx, "What the agent did");
            MarkdownCache& cache = quorl::state<MarkdownCache>(ctx, quorl::id_from_label(ctx, "summary"));
            if (std::optional<std::string> link = quorl::markdown(ctx, "summary", markdown_cache(cache, task.summary), 13))
                actions.push_back(page::OpenInBrowser{*link});
        }
    } else if (quorl::section(ctx, "Agent log", state.log_open)) {
        quorl::Style column;
        column.direction = quorl::Direction::Column;
        column.gap = 10;
        column.width = quorl::fill();
        column.padding_top = 4;
        quorl::open_node(ctx, column);
        agent_log_entries(ctx, *log, actions);
        quorl::end_container(ctx);
        quorl::end_section(ctx);
    }

    if (const std::optional<ChangedFiles> changed = changed_files_section(task, in.review)) changed_files(ctx, *changed);
    // Where what a run shows ends (its log, then the files it changed), for
    // the body that follows it.
    quorl::Style end;
    // The label is what follow_agent_log looks the node up by. The node must stay after the
    // changed files and before the history, or the scroll area would follow to the wrong place.
    end.label = kRunEnd;
    // The full width is needed although nothing is drawn: a width of 0 is read as not laid out
    // yet.
    end.width = quorl::fill();
    end.height = quorl::fixed(0);
    quorl::open_node(ctx, end);
    quorl::end_container(ctx);

    const std::vector<HistoryEntry> history = task_history_entries(in.now, task);
    if (!history.empty()) {
        heading(ctx, "History");
        for (std::size_t i = 0; i < history.size(); ++i) {
            quorl::push_id(ctx, std::uint32_t(i));
            const HistoryEntry& entry = history[i];
            quorl::TimelineEntryOptions options;
            if (entry.time) options.time = *entry.time;
            if (entry.detail) options.body = *entry.detail;
            options.icon = entry.icon;
            options.last = i + 1 == history.size();
            // Translates the numbers set by task_history_entries: 1 is blue, 2 is success and the
            // rest are neutral.
            options.tone = entry.tone == 1 ? quorl::kToneBlue : entry.tone == 2 ? quorl::kToneSuccess : quorl::kToneNeutral;
            quorl::timeline_entry(ctx, entry.title, options);
            quorl::pop_id(ctx);
        }
    }
    return answer;
}

void change_request(quorl::Ctx& ctx, std::uint32_t task, std::string& text, bool busy, PageActions& actions) {
    quorl::open_node(ctx, row_style(6));
    quorl::TextFieldOptions field;
    field.placeholder = "What should change? The agent works on it again";
    field.max_length = kChangeLimit;
    field.disabled = busy;
    const bool entered = quorl::text_input(ctx, "task-change", text, field) & quorl::kFieldSubmitted;
    // Judged after the field has drawn, so it covers what was typed in this frame. It guards Enter
    // as well as the button, because Enter doesn't pass through the button's disabled state.
    const bool ready = !trim_text(text).empty() && !busy;
    quorl::ButtonOptions send;
    send.tooltip = "Ask for these changes";
    send.size = quorl::kSizeSmall;
    send.variant = quorl::kButtonGhost;
    send.disabled = !ready;
    const bool pressed = quorl::icon_button(ctx, icon::send, send);
    quorl::end_container(ctx);
    if ((entered || pressed) && ready) {
        actions.push_back(page::AskChanges{task, trim_text(text)});
        // Emptied only after the action has taken its own trimmed copy, so the same request isn't
        // sent again by the next press.
        text.clear();
    }
}

// Only edits the caller's text and raises no action, so sending the reason, and refusing a blank
// one, is left to the caller.
void fix_reason(quorl::Ctx& ctx, std::string& text, bool busy) {
    quorl::BadgeOptions rewound;
    rewound.icon = icon::rewound;
    rewound.tone = quorl::kToneWarning;
    quorl::badge(ctx, "Rewound", rewound);
    quorl::TextFieldOptions field;
    field.label = "What should be fixed?";
    field.placeholder = "The agent reads this, then works on its branch again";
    field.max_length = kChangeLimit;
    field.area_height = 72;
    field.disabled = busy;
    quorl::text_area(ctx, "task-fix", text, field);
}

}  // namespace tasks
