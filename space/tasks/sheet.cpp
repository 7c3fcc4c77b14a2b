#include "space/tasks/sheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "space/tasks/details.h"
#include "space/tasks/plan.h"
#include "space/tasks/rows.h"
#include "space/tasks/station.h"
#include "space/tasks/texts.h"
#include "ui/widgets/calendar.h"
#include "ui/widgets/confirm.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/select.h"
#include "ui/widgets/sheet.h"

namespace tasks {

namespace {

namespace icon {
constexpr std::string_view trash = "\xEE\x86\x8E";        // U+E18E
constexpr std::string_view pencil = "\xEE\x87\xB9";       // U+E1F9
constexpr std::string_view again = "\xEE\x85\x88";        // U+E148
constexpr std::string_view play = "\xEE\x84\xBC";         // U+E13C
constexpr std::string_view read = "\xEE\x87\x90";         // U+E1D0
constexpr std::string_view cross = "\xEE\x86\xB2";        // U+E1B2
constexpr std::string_view square = "\xEE\x85\xA7";       // U+E167
constexpr std::string_view check = "\xEE\x81\xAC";        // U+E06C
constexpr std::string_view rewind = "\xEE\x8A\xA1";       // U+E2A1
constexpr std::string_view link = "\xEE\x82\xB9";         // U+E0B9
constexpr std::string_view plus = "\xEE\x84\xBD";         // U+E13D
}  // namespace icon

constexpr std::string_view kKinds[] = {"Feature", "Change", "Bug fix", "Review"};
constexpr std::size_t kTitleLimit = 300, kPromptLimit = 8000;

bool is_team_agent(std::optional<std::uint32_t> agent, const agents::Crew& crew) {
    return agent && *agent >= 1 && *agent <= crew.members.size();
}

bool past_team(const Task& task, const agents::Crew& crew) {
    return !task.planned && task.agent && *task.agent > crew.members.size();
}

std::string upper_first(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

SheetButton button(std::string label, std::string_view icon, ButtonLook look, std::string tooltip, bool enabled,
                   std::optional<PageAction> action) {
    SheetButton b;
    b.label = std::move(label);
    b.icon = icon;
    b.look = look;
    b.tooltip = std::move(tooltip);
    b.enabled = enabled;
    b.action = std::move(action);
    return b;
}

std::optional<SheetButton> rewind_button(const Task& task, const SheetFacts& facts) {
    if (task.branch.empty() || task.changes.empty()) return std::nullopt;
    SheetButton b = button("Rewind", icon::rewind, ButtonLook::Plain,
                           task.merged ? "Take its changes back out of your project (an undo commit), and ask for a fix"
                                       : "Ask for a fix: its changes stay on its branch",
                           true, page::RewindTask{task.id});
    if (!task.pr.empty()) {
        if (!facts.gh_ready) {
            b.enabled = false;
            b.tooltip = "Needs the GitHub CLI (gh), signed in, to check or close its pull request";
        } else {
            b.label = "Rewind and close PR";
        }
    } else if (task.merged && task.merge.empty()) {
        b.enabled = false;
        b.tooltip = "Merged before Rewind existed";
    }
    if (facts.busy) {
        b.enabled = false;
        b.tooltip = "Working on it";
    }
    b.confirm = b.enabled;
    return b;
}

}  // namespace

void open_sheet(TaskSheetState& sheet, std::uint32_t task) {
    sheet.open = true;
    sheet.task = task;
    sheet.working.reset();
    sheet.details.log_open = true;
    sheet.details.follow_log = true;
    sheet.details.log_was_running = false;
    sheet.details.log_followed = false;
    sheet.read_changes = true;
}

std::optional<std::string> current_agent_name(const Task& task, const agents::Crew& crew) {
    const std::optional<std::uint32_t> slot = current_agent(task);
    if (!slot || *slot == 0) return crew.manager.name;
    if (*slot > crew.members.size()) return std::nullopt;
    return crew.members[*slot - 1].name;
}

RunButtonState run_button_state(const Task& task, const SheetFacts& facts) {
    const agents::Crew& crew = *facts.crew;
    const bool team = is_team_agent(task.agent, crew);
    if (!facts.agent_installed)
        return {"No coding agent is installed: install one first", task.planned || team ? icon::play : icon::read,
                false};
    if (task.planned) {
        for (std::size_t i = 0; i < task.subtasks.size(); ++i) {
            const Job& job = task.subtasks[i];
            if (!job.done && !is_team_agent(job.agent, crew))
                return {job_label(facts.store->prefix, task, i) + " has no agent: pick one in the plan first",
                        icon::play, false};
        }
        const std::string name = current_agent_name(task, crew).value_or("its agent");
        return {std::string("Run the plan: its jobs one after another ") +
                    (task.in_place ? "in the project folder" : "on one branch") + ", " + name + " first",
                icon::play, true};
    }
    if (past_team(task, crew))
        return {"Its agent is no longer in the team: pick one in Edit first", icon::play, false};
    if (!team)
        return {"Plan: the Manager reads it and the code, then answers it or plans its jobs for the team", icon::read,
                true};
    return {"Run it now: " + crew.members[*task.agent - 1].name + " starts it once free", icon::play, true};
}

SheetButton delete_button(const Task& task, bool busy) {
    const bool with_branch = !task.branch.empty() && !task.done;
    SheetButton b = button(with_branch ? "Delete with its branch" : "Delete", icon::trash, ButtonLook::Plain,
                           with_branch ? "Delete the task and its branch " + task.branch : "Delete the task", !busy,
                           page::DeleteTask{task.id});
    b.confirm = true;
    if (with_branch) b.confirm_text = "Delete the task and its branch " + task.branch;
    return b;
}

SheetButton edit_button(const Task& task) {
    const bool running =
        task.stage == TaskStage::Planning || task.stage == TaskStage::Queued || task.stage == TaskStage::Working;
    if (running) return button("Edit", icon::pencil, ButtonLook::Plain, "Stop it first to edit it", false, {});
    return button("Edit", icon::pencil, ButtonLook::Plain,
                  task.planned ? "Edit its title, kind, prompt and dates (its jobs are changed in the plan)"
                               : "Edit its title, kind, prompt, agent, dates and subtasks",
                  true, {});
}

StageRow stage_row(const Task& task, const SheetFacts& facts, std::string_view fix_text) {
    const agents::Crew& crew = *facts.crew;
    StageRow row;
    const std::string name = current_agent_name(task, crew).value_or("No agent");
    switch (task.stage) {
        case TaskStage::Backlog: {
            if (task.planned)
                row.buttons.push_back(button("Plan again", icon::again, ButtonLook::Plain,
                                             "The Manager plans it again from its prompt: these jobs go",
                                             facts.agent_installed, page::PlanAgain{task.id}));
            const RunButtonState run = run_button_state(task, facts);
            std::string label = task.planned ? "Run plan" : is_team_agent(task.agent, crew) ? "Run" : "Plan";
            if (past_team(task, crew)) {
                row.line = "No agent";
                label = "Run";
            }
            row.buttons.push_back(
                button(label, run.icon, ButtonLook::Filled, run.tooltip, run.enabled, page::RunTask{task.id}));
            break;
        }
        case TaskStage::Planning: break;
        case TaskStage::Queued: {
            std::optional<std::string> reason =
                folder_wait_reason(facts.store->tasks, task.id, facts.store->prefix, facts.git_busy);
            row.line = reason ? upper_first(*reason) : "Waiting for " + name;
            row.buttons.push_back(button("Cancel", icon::cross, ButtonLook::Outlined, "Back to the backlog", true,
                                         page::BackToBacklog{task.id}));
            break;
        }
        case TaskStage::Working:
            row.line = name + " is working";
            row.buttons.push_back(button(
                "Stop", icon::square, ButtonLook::Outlined,
                task.in_place ? "Stop the agent where it is: the task goes back to the backlog, its changes left in the folder"
                              : "Stop the agent where it is: the task goes back to the backlog, its branch kept",
                true, page::StopAgent{task.id}));
            break;
        case TaskStage::Review: {
            row.buttons.push_back(button("Back to backlog", icon::again, ButtonLook::Plain,
                                         task.in_place ? "Its changes stay in the folder: Run carries on from them"
                                                       : "Its branch stays: Run carries on from it",
                                         !facts.busy, page::BackToBacklog{task.id}));
            if (task.rewound)
                row.buttons.push_back(button("Fix", icon::pencil, ButtonLook::Filled,
                                             "The agent works on its branch again, told what to fix",
                                             !facts.busy && !trim_text(fix_text).empty(),
                                             page::FixTask{task.id, trim_text(fix_text)}));
            std::string tooltip = !task.branch.empty() ? "Commit its work on " + task.branch + " and close its agent"
                                  : task.in_place ? "Keep its changes in the project folder, uncommitted, and close its agent"
                                                  : "Done";
            row.buttons.push_back(button("Approve", icon::check, task.rewound ? ButtonLook::Outlined : ButtonLook::Filled,
                                         std::move(tooltip), !facts.busy, page::ApproveTask{task.id}));
            break;
        }
        case TaskStage::Done: {
            if (std::optional<SheetButton> rewind = rewind_button(task, facts)) row.buttons.push_back(std::move(*rewind));
            if (!task.pr.empty()) {
                row.buttons.push_back(button("Open PR", icon::link, ButtonLook::Outlined, task.pr, true,
                                             page::OpenInBrowser{task.pr}));
            } else if (task.merged) {
                row.line = "In your project. See it in the App Manager card.";
            } else if (!task.changes.empty() && !task.branch.empty()) {
                row.line = "Approved. Add it to your project, or open its pull request, in Git.";
            } else if (!task.changes.empty() && task.in_place) {
                row.line = "Its changes are in the project folder, uncommitted.";
            } else {
                row.line = "Done.";
            }
            break;
        }
    }
    return row;
}

quorl::DateRange task_date_range(const Task& task) {
    quorl::DateRange range;
    if (task.start.present()) {
        range.start_year = task.start.year;
        range.start_month = task.start.month;
        range.start_day = task.start.day;
    }
    if (task.end.present()) {
        range.end_year = task.end.year;
        range.end_month = task.end.month;
        range.end_day = task.end.day;
    }
    if (!task.start.present() && task.end.present()) {
        // The picker has no end without a start: an end alone is its day.
        range.start_year = task.end.year;
        range.start_month = task.end.month;
        range.start_day = task.end.day;
        range.end_year = 0;
    }
    return range;
}

void set_task_dates(Task& task, const quorl::DateRange& range) {
    task.start = range.start_year > 0 ? TaskDate{range.start_year, range.start_month, range.start_day} : TaskDate{};
    task.end = range.start_year > 0 && range.end_year > 0 ? TaskDate{range.end_year, range.end_month, range.end_day}
                                                          : TaskDate{};
}

void trim_for_save(Task& copy) {
    copy.title = trim_text(copy.title);
    copy.prompt = trim_text(copy.prompt);
    for (Job& job : copy.subtasks) job.title = trim_text(job.title);
}

namespace {

bool draw_button(quorl::Ctx& ctx, const SheetButton& b) {
    if (b.confirm && b.enabled) {
        quorl::ConfirmOptions confirm;
        confirm.icon = b.icon;
        if (b.confirm_text) confirm.message = *b.confirm_text;
        confirm.variant = quorl::kButtonGhost;
        const bool pressed = quorl::confirm_button(ctx, b.label, confirm);
        quorl::tooltip(ctx, b.tooltip);
        return pressed;
    }
    quorl::ButtonOptions options;
    options.icon = b.icon;
    options.disabled = !b.enabled;
    options.tooltip = b.tooltip;
    options.variant = b.look == ButtonLook::Filled     ? quorl::kButtonPrimary
                      : b.look == ButtonLook::Outlined ? quorl::kButtonOutline
                                                       : quorl::kButtonGhost;
    return quorl::label_button(ctx, b.label, options);
}

// What the plan's header and cards asked for this frame.
struct PlanAsks {
    bool moved = false;                                          // shown under the task instead
    std::optional<std::pair<std::size_t, std::uint32_t>> give;  // job index, team slot
};

void plan_cards(quorl::Ctx& ctx, const Task& task, const SheetFacts& facts, TaskSheetState& sheet, PlanAsks& plan) {
    if (plan_header(ctx, task, sheet.fold)) plan.moved = true;
    const std::optional<std::size_t> current = current_job(task);
    for (std::size_t i = 0; i < task.subtasks.size(); ++i) {
        quorl::push_id(ctx, std::uint32_t(i));
        JobCardInputs card = job_card_inputs(task, i, current, facts.store->prefix, facts.crew);
        card.changeable = task.stage == TaskStage::Backlog && !task.subtasks[i].done;
        if (current == i && facts.conversation && facts.conversation->busy) {
            card.activity = activity_line(facts.conversation).value_or("Working");
            card.running = task.stage == TaskStage::Working;
        }
        const CardAnswer answer = job_card(ctx, card);
        if (answer.open) sheet.open_job = i;
        if (answer.give_to) plan.give = std::pair{i, *answer.give_to};
        quorl::pop_id(ctx);
    }
}

// The details in view mode; answers whether the task was changed in place.
bool details(quorl::Ctx& ctx, Task& task, const SheetFacts& facts, TaskSheetState& sheet, PlanAsks& plan,
             PageActions& actions) {
    DetailsInputs in;
    in.task = &task;
    in.prefix = facts.store->prefix;
    in.crew = facts.crew;
    in.has_git = facts.has_git;
    in.agent_busy = facts.agent_busy;
    in.conversation = facts.conversation;
    in.review = facts.review;
    in.now = facts.now;
    in.today = facts.today;
    const DetailsAnswer header = task_details_header(ctx, in, task);
    quorl::ScrollOptions scroll;
    scroll.height = quorl::fit();
    scroll.max_height = std::max(facts.page_height - 260, 160.0f);
    scroll.gap = 12;
    const std::uint32_t area = quorl::id_from_label(ctx, "task-details-body");
    follow_agent_log(ctx, area, sheet.details, facts.conversation && facts.conversation->busy);
    quorl::scroll_area(ctx, area, scroll);
    const DetailsAnswer body = task_details_body(ctx, in, task, sheet.details, actions,
                                                 [&] { plan_cards(ctx, task, facts, sheet, plan); });
    quorl::end_container(ctx);
    return header.own_branch_changed || header.subtask_changed || body.own_branch_changed || body.subtask_changed;
}

// The subtasks of a task that is not planned: ticked, renamed, removed, added.
void subtasks_editor(quorl::Ctx& ctx, Task& copy) {
    quorl::text(ctx, "Subtasks", 1, 13, quorl::theme_marker(5), false);
    std::optional<std::size_t> remove;
    for (std::size_t i = 0; i < copy.subtasks.size(); ++i) {
        quorl::push_id(ctx, std::uint32_t(i));
        quorl::Style row;
        row.direction = quorl::Direction::Row;
        row.gap = 6;
        row.width = quorl::fill();
        row.align = quorl::Align::Center;
        quorl::open_node(ctx, row);
        quorl::checkbox(ctx, "##sub-done", copy.subtasks[i].done);
        quorl::TextFieldOptions title;
        title.placeholder = "Subtask";
        title.max_length = kTitleLimit;
        quorl::text_input(ctx, "sub-title", copy.subtasks[i].title, title);
        quorl::ButtonOptions x;
        x.tooltip = "Remove subtask";
        if (quorl::icon_button(ctx, icon::trash, x)) remove = i;
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    if (remove) copy.subtasks.erase(copy.subtasks.begin() + std::ptrdiff_t(*remove));
    quorl::ButtonOptions add;
    add.icon = icon::plus;
    add.variant = quorl::kButtonGhost;
    if (quorl::label_button(ctx, "Add subtask", add)) copy.subtasks.emplace_back();
}

void ai_fill_switch(quorl::Ctx& ctx, Task& copy) { quorl::toggle_switch(ctx, "AI fills in the context", copy.ai_fill); }

// Answers whether Save was asked for with a title that is not blank.
bool edit_form(quorl::Ctx& ctx, Task& copy, const agents::Crew& crew, bool has_git, float body_height,
               bool& focus_title, bool& cancel) {
    bool save = false;
    // The fields scroll; Cancel and Save stay below them.
    quorl::ScrollOptions scroll;
    scroll.height = quorl::fit();
    scroll.max_height = body_height;
    scroll.gap = 12;
    quorl::scroll_area(ctx, quorl::id_from_label(ctx, "task-edit"), scroll);
    if (std::exchange(focus_title, false)) quorl::request_focus(ctx, quorl::id_from_label(ctx, "task-title"));
    quorl::TextFieldOptions title;
    title.label = "Title";
    title.max_length = kTitleLimit;
    const bool blank = trim_text(copy.title).empty();
    if ((quorl::text_input(ctx, "task-title", copy.title, title) & quorl::kFieldSubmitted) && !blank) save = true;

    std::int32_t kind = std::int32_t(copy.kind);
    if (quorl::option_strip(ctx, "task-kind-edit", kKinds, kind)) copy.kind = TaskKind(std::clamp(kind, 0, 3));

    quorl::TextFieldOptions prompt;
    prompt.label = "Prompt";
    prompt.max_length = kPromptLimit;
    prompt.area_height = 120;
    quorl::text_area(ctx, "task-prompt", copy.prompt, prompt);

    if (copy.planned) ai_fill_switch(ctx, copy);
    if (!copy.planned) {
        quorl::Style row;
        row.direction = quorl::Direction::Row;
        row.gap = 12;
        row.width = quorl::fill();
        row.align = quorl::Align::End;
        quorl::open_node(ctx, row);
        std::vector<std::string_view> options = {"Nobody: the Manager plans it"};
        for (const agents::CrewMember& m : crew.members) options.push_back(m.name);
        std::int32_t chosen = std::int32_t(std::min<std::size_t>(copy.agent.value_or(0), options.size() - 1));
        const std::int32_t before = chosen;
        quorl::SelectOptions select;
        select.label = "Agent";
        if (quorl::select(ctx, "task-agent", options, chosen, select) && chosen != before) {
            if (chosen <= 0)
                copy.agent.reset();
            else
                copy.agent = std::uint32_t(chosen);
        }
        quorl::Style column;
        column.direction = quorl::Direction::Column;
        quorl::open_node(ctx, column);
        ai_fill_switch(ctx, copy);
        quorl::end_container(ctx);
        quorl::end_container(ctx);
    }
    if (copy.branch.empty()) {
        const bool locked = !has_git || own_branch_locked(copy);
        bool own = has_git && !copy.in_place;
        quorl::ToggleOptions options;
        options.disabled = locked;
        options.description = own_branch_hint(copy, has_git, locked);
        if (quorl::toggle_switch_with(ctx, "Own branch", own, options) && !locked) copy.in_place = !own;
    }
    {
        quorl::Style row;
        row.direction = quorl::Direction::Row;
        row.gap = 8;
        row.width = quorl::fill();
        row.align = quorl::Align::End;
        quorl::open_node(ctx, row);
        quorl::DateRange range = task_date_range(copy);
        quorl::DateRangePickerOptions picker;
        picker.label = "Start and end";
        picker.placeholder = "No dates";
        if (quorl::date_range_picker(ctx, "task-dates", range, picker)) set_task_dates(copy, range);
        if (copy.start.year > 0 || copy.end.year > 0) {
            quorl::ButtonOptions clear;
            clear.variant = quorl::kButtonGhost;
            clear.tooltip = "No start or end date";
            if (quorl::label_button(ctx, "Clear", clear)) {
                copy.start = {};
                copy.end = {};
            }
        }
        quorl::end_container(ctx);
    }
    if (!copy.planned) {
        subtasks_editor(ctx, copy);
    } else {
        quorl::text(ctx, "Its jobs are changed in its plan: Cancel, then click a job.", 0, 13, quorl::theme_marker(6),
                    true);
    }

    quorl::end_container(ctx);  // the scrolled fields
    quorl::sheet_actions(ctx);
    quorl::ButtonOptions plain;
    plain.variant = quorl::kButtonGhost;
    if (quorl::label_button(ctx, "Cancel", plain)) cancel = true;
    quorl::ButtonOptions filled;
    filled.variant = quorl::kButtonPrimary;
    filled.disabled = trim_text(copy.title).empty();
    if (quorl::label_button(ctx, "Save", filled)) save = true;
    quorl::end_container(ctx);
    return save && !trim_text(copy.title).empty();
}

}  // namespace

void open_task_sheet(quorl::Ctx& ctx, TaskSheetState& sheet, TaskStore& store, const SheetFacts& facts,
                     PageActions& actions) {
    if (!sheet.open) return;
    Task* task = store.find(sheet.task);
    if (!task) {
        sheet.open = false;
        sheet.working.reset();
        return;
    }
    // While the Manager reads the task there is nothing to act on; a planned
    // task that runs keeps its sheet, where its agent log is followed.
    if (!sheet.working && task->stage == TaskStage::Planning) {
        sheet.open = false;
        return;
    }
    const std::uint64_t revision = store.revision;
    const float width = std::clamp(facts.page_width - 48, 360.0f, 680.0f);

    bool open = true;
    bool leave = false;
    quorl::SheetOptions options;
    options.width = width;
    options.backdrop_opacity = 0.7f;
    const std::string title = sheet.working ? std::string("Edit task") : task->title;
    if (quorl::sheet(ctx, title, open, options)) {
        if (sheet.working) {
            bool cancel = false;
            if (edit_form(ctx, *sheet.working, *facts.crew, facts.has_git, std::max(facts.page_height - 220, 200.0f),
                          sheet.focus_title, cancel)) {
                trim_for_save(*sheet.working);
                *task = std::move(*sheet.working);
                ++store.revision;
                sheet.working.reset();
            } else if (cancel) {
                sheet.working.reset();
            }
        } else {
            if (std::exchange(sheet.read_changes, false) && task->stage == TaskStage::Review)
                actions.push_back(page::ReadChanges{task->id});
            PlanAsks plan;
            if (details(ctx, *task, facts, sheet, plan, actions)) ++store.revision;
            if (sheet.open_job || plan.moved) leave = true;
            if (plan.give && plan.give->first < task->subtasks.size()) {
                task->subtasks[plan.give->first].agent = plan.give->second;
                ++store.revision;
            }
            std::string* fix = nullptr;
            const bool ask_identity = task->stage == TaskStage::Review && facts.identity_asked;
            if (ask_identity) identity_form(ctx, sheet.identity, task->id, *facts.identity_asked);
            if (task->stage == TaskStage::Review) {
                if (task->rewound) {
                    fix = &sheet.fix_texts[task->id];
                    fix_reason(ctx, *fix, facts.agent_busy);
                } else {
                    change_request(ctx, task->id, sheet.change_texts[task->id], facts.agent_busy || facts.busy,
                                   actions);
                }
            }
            quorl::Style row;
            row.width = quorl::fill();
            row.direction = quorl::Direction::Row;
            row.gap = 8;
            row.align = quorl::Align::Center;
            quorl::open_node(ctx, row);
            if (draw_button(ctx, delete_button(*task, facts.busy))) {
                actions.push_back(page::DeleteTask{task->id});
                leave = true;
            }
            const SheetButton edit = edit_button(*task);
            if (draw_button(ctx, edit) && edit.enabled) {
                sheet.working = *task;
                sheet.focus_title = true;
            }
            quorl::fill_spacer(ctx);
            const StageRow stage = stage_row(*task, facts, fix ? std::string_view(*fix) : std::string_view());
            if (stage.line) quorl::text(ctx, *stage.line, 0, 13, quorl::theme_marker(6), false);
            for (std::size_t i = 0; i < stage.buttons.size(); ++i) {
                quorl::push_id(ctx, std::uint32_t(i));
                const std::optional<PageAction>& action = stage.buttons[i].action;
                if (draw_button(ctx, stage.buttons[i]) && stage.buttons[i].enabled && action) {
                    if (ask_identity && std::holds_alternative<page::ApproveTask>(*action)) {
                        if (auto approval = identity_approval(sheet.identity, task->id))
                            actions.push_back(std::move(*approval));
                        ctx.repaint_requested = true;
                    } else {
                        actions.push_back(raised(*action));
                    }
                }
                quorl::pop_id(ctx);
            }
            quorl::end_container(ctx);
        }
        quorl::end_sheet(ctx);
    }
    if (!open || leave) {
        const bool was_editing = sheet.working.has_value();
        sheet.working.reset();
        if (!(was_editing && !open && !leave)) {
            sheet.open = false;
            sheet.change_texts.erase(sheet.task);
            sheet.fix_texts.erase(sheet.task);
        }
        ctx.repaint_requested = true;
    }
    if (store.revision != revision) {
        actions.push_back(page::TasksChanged{});
        ctx.repaint_requested = true;
    }
}

}  // namespace tasks
