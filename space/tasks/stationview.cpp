/*
 * Draws the Workstation card anew each frame from a view of the store, crew and sessions, and
 * turns clicks into entries of an action list, so the tasks themselves are not changed here.
 * station_card sorts the tasks into lists, moves the avatars' flights on, then draws the header,
 * the rows in progress and the list of the chosen tab. The rows share a RowFrame in which they
 * report where avatars belong; station_card hands these rectangles to the flights at the end, and
 * flights_layer draws the avatars on the move. What must last between frames, such as the tab, the
 * unfolded plans and half-typed answers, is in StationState. Several sizes come from the last
 * frame's layout and are 0 on the first.
 */
#include "space/tasks/stationview.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "space/agents/avatar.h"
#include "space/tasks/display.h"
#include "space/tasks/plan.h"
#include "space/tasks/rows.h"
#include "space/tasks/sheet.h"
#include "space/tasks/station.h"
#include "space/tasks/texts.h"
#include "ui/scroll.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/choice.h"
#include "ui/widgets/context_meter.h"
#include "ui/widgets/data.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"

namespace tasks {

namespace {

constexpr std::string_view kIconGrip = "\xEE\x83\xAB";        // U+E0EB
constexpr std::string_view kIconBacklog = "\xEE\x83\xB7";     // U+E0F7
constexpr std::string_view kIconEye = "\xEE\x82\xBA";         // U+E0BA
constexpr std::string_view kIconCompleted = "\xEE\x88\xA6";   // U+E226
constexpr std::string_view kIconFeature = "\xEE\x90\x92";     // U+E412
constexpr std::string_view kIconChange = "\xEE\x87\xB9";      // U+E1F9
constexpr std::string_view kIconBug = "\xEE\x88\x8C";         // U+E20C
constexpr std::string_view kIconWaiting = "\xEE\x81\xB7";     // U+E077
constexpr std::string_view kIconClose = "\xEE\x86\xB2";       // U+E1B2
constexpr std::string_view kIconQueued = "\xEE\x82\x87";      // U+E087
constexpr std::string_view kIconShield = "\xEE\x85\x98";      // U+E158
constexpr std::string_view kIconSend = "\xEE\x85\x92";        // U+E152
constexpr std::string_view kIconYes = "\xEE\x81\xAC";         // U+E06C
constexpr std::string_view kIconDetails = "\xEE\x83\x8C";     // U+E0CC
constexpr std::string_view kIconAddJob = "\xEE\x84\xBD";      // U+E13D

// What a tab shows: its label and icon in the strip, and the title and text that stand in for an
// empty list.
struct TabSpec {
    std::string_view label, icon, empty_title, empty_text;
};
// The order is shared with StationLists::tab and with the counts station_card passes to
// station_tabs: 0 backlog, 1 review, 2 done. Change all three together.
constexpr std::array<TabSpec, kStationTabs> kTabs = {{
    {"Backlog", kIconBacklog, "The backlog is empty",
     "Write what to do below: it waits here for the Manager to plan it."},
    {"Review", kIconEye, "Nothing to review",
     "A task waits here once its agent stops. Approving it commits its work on its branch."},
    {"Completed", kIconCompleted, "Nothing completed yet",
     "Approved tasks stay here, newest first, for as long as the project keeps them."},
}};

// A card of the starter panel. `prefix` is the text that picking it hands back, for the user to
// write on from.
struct StartCard {
    std::string_view icon, title, subtitle, prefix;
};
// Each prefix ends in a space, so that what the user types next is already a word of its own.
// starter_panel finds the prefix by the card's index, so the cards are shown in this order.
constexpr std::array<StartCard, 4> kStartCards = {{
    {kIconFeature, "Build a feature", "Something new, with tests", "Add "},
    {kIconBug, "Fix a bug", "What goes wrong, and when", "Fix: "},
    {kIconChange, "Change how it works", "Existing code, new behavior", "Change "},
    {kIconEye, "Review the code", "A report, no changes", "Review "},
}};

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

// Gives a style by value, so callers take it as a start and change single fields, as the tabs do
// with their width.
quorl::Style row_style(float gap) {
    quorl::Style s;
    s.direction = quorl::Direction::Row;
    s.align = quorl::Align::Center;
    s.width = quorl::fill();
    s.gap = gap;
    return s;
}

quorl::Style column_style(float gap) {
    quorl::Style s;
    s.width = quorl::fill();
    s.gap = gap;
    return s;
}

std::string_view kind_icon(TaskKind kind) {
    switch (kind) {
        case TaskKind::Feature: return kIconFeature;
        case TaskKind::Change: return kIconChange;
        case TaskKind::Bug: return kIconBug;
        case TaskKind::Review: return kIconEye;
    }
    // Reached only for a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new kind has no icon here.
    return kIconFeature;
}

// A node that takes clicks: answers its response for this frame.
quorl::Response clickable(quorl::Ctx& ctx, std::string_view label) {
    // The id comes from the label and the ids pushed so far. Call this in the same id scope in
    // which the node is opened, and give the node the same label, or the response belongs to
    // another node. It comes before the node opens, so that hovering can still shape the node's
    // style.
    const std::uint32_t id = quorl::id_from_label(ctx, label);
    const quorl::Response response = quorl::interact(ctx, id, 0);
    if (response.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
    return response;
}
// Marks the innermost open container, so it must come right after the one meant is opened and
// before a child is. Every node that clickable asks about needs it.
void take_clicks(quorl::Ctx& ctx) { ctx.nodes[ctx.parent_stack.back()].flags |= quorl::kClick; }

void section_header(quorl::Ctx& ctx, std::string_view title, std::size_t count) {
    quorl::row(ctx, row_style(6));
    quorl::label(ctx, title, {.style = quorl::kFontMedium, .size = 12, .colour = palette(6)});
    quorl::label(ctx, std::to_string(count), {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
}

// The card's round mark at the right of its header, before the run control.
void station_badge(quorl::Ctx& ctx) {
    quorl::Style badge;
    badge.label = "station-anim";
    badge.width = quorl::fixed(30);
    badge.height = quorl::fixed(30);
    badge.corner_radius = 15;
    badge.border_width = 1;
    badge.border_colour = palette(8);
    badge.align = quorl::Align::Center;
    badge.justify = quorl::Justify::Center;
    quorl::column(ctx, badge);
    quorl::icon_glyph(ctx, kIconFeature, 14, palette(6));
    quorl::end_container(ctx);
}

void station_tabs(quorl::Ctx& ctx, const std::array<std::size_t, kStationTabs>& counts, StationState& state,
                  bool narrow) {
    quorl::Style strip = row_style(4);
    strip.width = quorl::fit();
    quorl::row(ctx, strip);
    for (std::size_t i = 0; i < kStationTabs; ++i) {
        // The three tabs share one label, so the index pushed here is what tells their ids apart.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        const bool selected = state.tab == i;
        const quorl::Response hit = clickable(ctx, "station-tab");
        quorl::Style tab = row_style(8);
        tab.label = "station-tab";
        tab.width = quorl::fit();
        tab.height = quorl::fixed(30);
        tab.padding_x = 10;
        tab.corner_radius = 8;
        tab.border_width = 1;
        // Each tab has a border and only its colour changes, so choosing a tab leaves its measures
        // alone.
        tab.border_colour = selected ? palette(10) : 0;
        if (hit.hovered && !selected) tab.background = palette(25);
        quorl::row(ctx, tab);
        take_clicks(ctx);
        const quorl::Colour colour = selected || hit.hovered ? palette(5) : palette(6);
        quorl::icon_glyph(ctx, kTabs[i].icon, 14, colour);
        // A narrow card keeps the icon and the count and drops the word, which then moves to the
        // tooltip below.
        if (!narrow) quorl::label(ctx, kTabs[i].label, {.style = quorl::kFontMedium, .size = 12.5f, .colour = colour});
        quorl::label(ctx, std::to_string(counts[i]), {.size = 12, .colour = palette(7)});
        quorl::end_container(ctx);
        if (narrow) quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "station-tab"), kTabs[i].label);
        // The header is drawn before the list, so the list already shows the new tab in this
        // frame. The strip has used `selected` from before the click and follows in the next one.
        if (hit.clicked && !selected) state.tab = i;
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
}

// Null when the task has no session; activity_text and activity_line take that as no activity.
const agents::Conversation* conversation_of(const StationView& view, std::uint32_t task) {
    for (const SessionView& s : view.sessions)
        if (s.task == task) return s.conversation;
    return nullptr;
}

// What the rows of one frame share: the slot tasks, and the avatars'
// rectangles the rows report for the flights, by (task, slot).
struct RowFrame {
    std::vector<std::optional<std::uint32_t>> slots;
    // The slot is part of the key because several agents can be at one task. A later report for
    // the same pair replaces the earlier one.
    std::map<std::pair<std::uint32_t, std::size_t>, quorl::Rect> reported;
};

// An agent's avatar at a task's row: kept empty while its flight there is
// still under way; its rectangle is where the flight lands.
void landing_avatar(quorl::Ctx& ctx, const StationView& view, StationState& state, RowFrame& frame,
                    std::uint32_t task, std::size_t slot, bool working) {
    // A slot past the team has no member and draws nothing, and then reports no rectangle either.
    const agents::CrewMember* member = view.crew->at(slot);
    if (!member) return;
    quorl::push_id(ctx, static_cast<std::uint32_t>(slot));
    // The place is laid out even while the avatar is still flying, so the row doesn't shift when
    // it lands and the flight has a target to aim for.
    const std::uint32_t id = agents::crew_avatar(ctx, *member, working, slot, 36, landed_at(state.flights, slot, task),
                                                 default_agent_kind(view.default_agent) == 1);
    frame.reported[{task, slot}] = quorl::rect_of(ctx, id);
    quorl::pop_id(ctx);
}

void reading_row(quorl::Ctx& ctx, const StationView& view, StationState& state, RowFrame& frame, const Task& task,
                 CardActions& actions) {
    // A task can be in planning without a session in the view. Its row then has the default status
    // text and no Stop button, as there is no key to stop by.
    const ReadingView* session = nullptr;
    for (const ReadingView& r : view.reading)
        if (r.task == task.id) session = &r;
    const agents::CrewMember& manager = view.crew->manager;
    quorl::row(ctx, row_style(10));
    // Slot 0 is the Manager, the one who reads and plans. slot_tasks puts the Manager at the first
    // planning task only, so in the other reading rows this place stays empty.
    landing_avatar(ctx, view, state, frame, task.id, 0, true);
    quorl::column(ctx, column_style(2));
    quorl::row(ctx, row_style(6));
    quorl::label(ctx, task_label(view.store->prefix, task), {.style = quorl::kFontMono, .size = 12, .colour = palette(7)});
    quorl::label(ctx, task.title, {.style = quorl::kFontMedium, .size = 13});
    quorl::end_container(ctx);
    const auto activity = activity_text(session ? session->conversation : nullptr);
    quorl::label(ctx, reading_status(manager.name, activity, task.files.size()), {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
    if (session) {
        quorl::ButtonOptions stop;
        stop.tooltip = "Stop reading: it waits in the backlog, not planned";
        stop.variant = quorl::kButtonGhost;
        if (quorl::icon_button(ctx, kIconClose, stop)) actions.push_back(act::StopReading{session->key});
    }
    quorl::end_container(ctx);
}

// The in-progress rows hand the plan card what their agents do now; the
// tab lists hand none, and their job cards show no activity.
struct PlanActivities {
    // Both pointers are set together by station_row. plan_card takes the state for the flights,
    // and the frame to report rectangles to.
    StationState* state = nullptr;
    RowFrame* frame = nullptr;
};
void plan_card(quorl::Ctx& ctx, const StationView& view, const Task& task, const PlanActivities* activities,
               CardActions& actions);
// Declared ahead, like plan_card, because station_row uses both before they are defined.
const SessionView* session_of(const StationView& view, std::uint32_t task);

// The session's context meter in a working task's row.
void row_context_meter(quorl::Ctx& ctx, const ContextUse& use) {
    const std::array<quorl::ContextCategory, 4> categories = {{{"Start-up load", use.startup},
                                                               {"Tool output", use.tool_output},
                                                               {"File reads", use.file_reads},
                                                               {"Conversation", use.conversation}}};
    quorl::ContextMeterOptions options;
    options.categories = categories;
    options.unit = "tokens";
    options.note = use.spent;
    quorl::context_meter(ctx, "eco-meter", use.used, use.limit, options);
}

// Draws a working or queued task. A task without a plan is one clickable row with its avatars at
// the front; a planned one leaves avatars and clicks to the plan card drawn inside it. Status,
// question and activity all come from the task's session, if it has one.
void station_row(quorl::Ctx& ctx, const StationView& view, StationState& state, RowFrame& rows, const Task& task,
                 CardActions& actions) {
    const agents::CrewMember& agent = shown_agent(*view.crew, task);
    const agents::Conversation* talk = conversation_of(view, task.id);
    const SessionView* session = session_of(view, task.id);
    const bool working = task.stage == TaskStage::Working;
    // A question counts only while the task is at work, so requests left over in the conversation
    // of a queued task show no card.
    const bool question = working && talk && !talk->pending.empty();
    // A planned row gets an empty response, never hovered or clicked. Its plan card has buttons
    // and job cards of its own, and a click on those should not open the sheet as well.
    const quorl::Response hit = task.planned ? quorl::Response{} : clickable(ctx, "station-row");
    quorl::Style frame = column_style(8);
    frame.label = "station-row";
    frame.padding = 10;
    frame.border_width = 1;
    frame.corner_radius = 10;
    // The agent's own colour marks a row at work. A plan may have several agents, so its row keeps
    // the neutral border.
    frame.border_colour = working && !task.planned ? quorl::hex(agent.colour) : palette(8);
    if (hit.hovered) frame.background = palette(25);
    quorl::column(ctx, frame);
    if (!task.planned) take_clicks(ctx);
    quorl::row(ctx, row_style(10));
    if (!task.planned) {
        const std::vector<std::size_t> on_it = wait_slots(task, rows.slots);
        // slot_tasks hands out only planning and working tasks, so a queued task always comes
        // here, and so does a working one whose agent stands at another task. The avatar drawn is
        // a still picture of who will do it: it counts as landed and reports no rectangle, so no
        // flight aims for it.
        if (on_it.empty()) {
            const std::size_t slot = current_agent(task).value_or(0);
            agents::crew_avatar(ctx, agent, false, slot, 36, true, default_agent_kind(view.default_agent) == 1);
        }
        for (std::size_t slot : on_it) landing_avatar(ctx, view, state, rows, task.id, slot, working);
    }
    quorl::icon_glyph(ctx, kind_icon(task.kind), 14, palette(6));
    quorl::column(ctx, column_style(2));
    quorl::row(ctx, row_style(6));
    quorl::label(ctx, task_label(view.store->prefix, task), {.style = quorl::kFontMono, .size = 12, .colour = palette(7)});
    quorl::label(ctx, task.title, {.style = quorl::kFontMedium, .size = 13});
    quorl::end_container(ctx);
    // Only a queued task has a reason to wait. Without one, row_status falls back to waiting for
    // the agent by name.
    std::optional<std::string> wait_reason;
    if (task.stage == TaskStage::Queued)
        wait_reason = folder_wait_reason(view.store->tasks, task.id, view.store->prefix, view.git_busy);
    quorl::label(ctx, row_status(task, agent.name, wait_reason, question, activity_line(talk)),
                 {.size = 12, .colour = palette(7), .truncate = true});
    // Needs all three: the meter switched on in the view, a session for the task, and a context
    // measured for that session.
    if (working && view.context_meter && session && session->context) row_context_meter(ctx, *session->context);
    quorl::end_container(ctx);
    // Stopping an agent at work and cancelling a queued task are separate actions, though both
    // lead back to the backlog. Only the first leaves work behind to carry on from, in the folder
    // or on the branch, which the tooltip spells out.
    if (working) {
        quorl::ButtonOptions stop;
        stop.variant = quorl::kButtonOutline;
        stop.tooltip = task.in_place ? "Stop the agent where it is: the task goes back to the backlog, its changes left "
                                       "in the folder, and Run carries on from them"
                                     : "Stop the agent where it is: the task goes back to the backlog, its branch kept, "
                                       "and Run carries on from it";
        if (quorl::label_button(ctx, "Stop", stop)) actions.push_back(act::StopAgent{task.id});
    } else if (task.stage == TaskStage::Queued) {
        quorl::BadgeOptions queued;
        queued.icon = kIconQueued;
        quorl::badge(ctx, "Queued", queued);
        quorl::ButtonOptions cancel;
        cancel.variant = quorl::kButtonGhost;
        cancel.tooltip = "Cancel: back to the backlog";
        if (quorl::icon_button(ctx, kIconClose, cancel)) actions.push_back(act::BackToBacklog{task.id});
    }
    quorl::end_container(ctx);
    if (question) {
        // One question at a time, the oldest in the list. The next one gets its card once this one
        // has left `pending`; ask_card tells how many wait behind it.
        const agents::PermissionRequest& first = talk->pending.front();
        // With the request's id in the scope, the field and buttons of the next question are new
        // ones, and no focus or click carries over from the last.
        quorl::push_label_id(ctx, first.request_id);
        quorl::Style ask = column_style(10);
        ask.label = "ask-card";
        ask.padding = 10;
        ask.border_width = 1;
        ask.border_colour = palette(16);
        ask.corner_radius = 10;
        quorl::column(ctx, ask);
        // The text is kept per request, so it lasts from frame to frame and never turns up under
        // another question. The first look creates an empty entry.
        std::string& typed = state.instead[first.request_id];
        if (auto answer = ask_card(ctx, agent.name, first, talk->pending.size(), typed)) {
            // The action is only queued, so `first` still refers to a pending request on this line
            // and in the lines after it.
            actions.push_back(act::AnswerAgent{task.id, first.request_id, answer->answer, answer->text});
            // This ends the life of the string that `typed` refers to. The answer holds its own
            // copy of the text, and nothing below may use `typed`.
            state.instead.erase(first.request_id);
        }
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    if (task.planned) {
        const PlanActivities activities{&state, &rows};
        plan_card(ctx, view, task, &activities, actions);
    }
    quorl::end_container(ctx);
    // The row only leaves the id in the state; station_card clears it at the start of the next
    // frame, so whoever opens the sheet must read it before then.
    if (hit.clicked) state.open_request = task.id;
}

// Points into view.sessions, so the result is good for as long as the view is. Null when the task
// has no session.
const SessionView* session_of(const StationView& view, std::uint32_t task) {
    for (const SessionView& s : view.sessions)
        if (s.task == task) return &s;
    return nullptr;
}

// Draws a task's plan: banner, approach, the job cards and the buttons under them. With
// `activities` set, the cards also show which agents are here and report their rectangles; the tab
// lists pass null and get the plan alone.
void plan_card(quorl::Ctx& ctx, const StationView& view, const Task& task, const PlanActivities* activities,
               CardActions& actions) {
    // Jobs can be handed to other agents and added only while the task is in the backlog. From the
    // queue on, the plan is for reading.
    const bool editable = task.stage == TaskStage::Backlog;
    quorl::Style card = column_style(6);
    card.padding_override[0] = 4;
    card.padding_override[1] = 4;
    card.padding_override[2] = 18;
    card.padding_override[3] = 40;
    quorl::column(ctx, card);
    if (auto banner = done_banner(task)) {
        quorl::AlertOptions callout;
        callout.body = banner->text;
        callout.kind = banner->tone == 2 ? quorl::kToneSuccess : quorl::kToneAccent;
        quorl::alert(ctx, banner->title, callout);
    }
    if (!trim_text(task.approach).empty())
        quorl::label(ctx, task.approach, {.size = 14, .colour = palette(6), .line_height = 1.5f});
    // Looked up once for all the cards: job_card_inputs gets it for each job, and the running test
    // below compares with it.
    const std::optional<std::size_t> current = current_job(task);
    const agents::Conversation* talk = conversation_of(view, task.id);
    // The agents the flights place at this task, there or on their way.
    const std::vector<std::size_t> on_task =
        activities ? agents_on_task(activities->state->flights, task.id) : std::vector<std::size_t>{};
    quorl::Style jobs = column_style(0);
    quorl::column(ctx, jobs);
    for (std::size_t i = 0; i < task.subtasks.size(); ++i) {
        // The job's place in the plan is its id here, so a card's state belongs to the position
        // and not to the job.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        const Job& job = task.subtasks[i];
        JobCardInputs in = job_card_inputs(task, i, current, view.store->prefix, view.crew);
        // A finished job stays with the agent who did it, even when its task is back in the
        // backlog.
        in.changeable = editable && !job.done;
        in.default_is_codex = default_agent_kind(view.default_agent) == 1;
        // The agent's live activity, on the first open job it has here.
        std::optional<std::size_t> agent_slot;
        // The slot must be among those the flights place at this task. An agent busy elsewhere
        // shows no activity here, though a job of this plan is its own.
        if (activities && job.agent && !job.done && std::ranges::find(on_task, *job.agent) != on_task.end()) {
            bool first = true;
            // One agent, one avatar: of its open jobs only the first shows it, and the reported
            // rectangles have room for just one per task and slot. With jobs for agents 1, 2 and
            // 1, agent 1 shows on the first; once that is done, on the third.
            for (std::size_t k = 0; k < i; ++k)
                if (!task.subtasks[k].done && task.subtasks[k].agent == job.agent) first = false;
            if (first) agent_slot = *job.agent;
        }
        if (agent_slot) {
            // Only the current job of a working task runs. The other agents here wait for their
            // turn, and get the word "Waiting" instead of the session's activity, which isn't
            // theirs.
            const bool running = current == i && task.stage == TaskStage::Working;
            in.activity = running ? activity_line(talk).value_or("Working") : std::string("Waiting");
            in.running = running;
            // The activity line appears when the avatar has arrived, not while it is still flying
            // to the card.
            in.activity_shown = landed_at(activities->state->flights, *agent_slot, task.id);
        }
        const CardAnswer answer = job_card(ctx, in);
        if (answer.open) actions.push_back(act::OpenJob{task.id, i});
        // Picking the agent the job already has raises no action, which saves the store a change
        // that changes nothing.
        if (answer.give_to && job.agent != *answer.give_to)
            actions.push_back(act::SetJobAgent{task.id, i, *answer.give_to});
        // Reported from the first frame on, before the avatar has landed, as the flight needs to
        // know where to go. `agent_slot` is set only when `activities` is, so the pointer needs no
        // test of its own.
        if (agent_slot && answer.activity_rect) activities->frame->reported[{task.id, *agent_slot}] = *answer.activity_rect;
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
    quorl::row(ctx, row_style(8));
    quorl::Style hint;
    hint.width = quorl::fill();
    quorl::column(ctx, hint);
    // Names what a click leads to: a contract that can still be written in the backlog, or one to
    // read along with its report later.
    quorl::label(ctx, editable ? "Click a job to read or change its contract." : "Click a job to read its contract and its report.",
                 {.size = 13, .colour = palette(7)});
    quorl::end_container(ctx);
    // While it runs too: its sheet follows the agent's log.
    if (task.stage != TaskStage::Planning) {
        quorl::ButtonOptions details;
        details.size = quorl::kSizeSmall;
        details.variant = quorl::kButtonGhost;
        details.icon = kIconDetails;
        details.tooltip = "Its prompt, attachments, the agent's log and its history: Edit, Plan again, and asking for "
                          "changes in review";
        if (quorl::label_button(ctx, "Details", details)) actions.push_back(act::TaskDetails{task.id});
    }
    // New jobs go to the end of the plan, so the places of the others, which OpenJob and
    // SetJobAgent count by, stay the same.
    if (editable) {
        quorl::ButtonOptions add;
        add.size = quorl::kSizeSmall;
        add.variant = quorl::kButtonGhost;
        add.icon = kIconAddJob;
        add.tooltip = "A job of your own at the end of the plan: write its contract";
        if (quorl::label_button(ctx, "Add job", add)) actions.push_back(act::AddJob{task.id});
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

// One row of a tab list: the task row of the lists, its answer turned into
// the open request, a fold of its plan or a card action.
void list_row(quorl::Ctx& ctx, const StationView& view, StationState& state, const Task& task, CardActions& actions) {
    // Marks a task that has a git job under way. Both the row itself and the Run button's state
    // depend on it.
    const bool busy = std::find(view.busy_tasks.begin(), view.busy_tasks.end(), task.id) != view.busy_tasks.end();
    // Read here by run_button_state alone. The fields not set below, such as the live conversation
    // and the review, keep their defaults.
    SheetFacts facts;
    facts.store = view.store;
    facts.crew = view.crew;
    facts.agent_installed = view.default_agent.has_value();
    facts.busy = busy;
    facts.git_busy = view.git_busy;
    RowInputs row;
    row.label = task_label(view.store->prefix, task);
    // A clock value below zero is raised to 0 before the cast, which would otherwise turn it into
    // a huge unsigned time.
    row.meta = task_meta_line(task, crew_lookup(*view.crew),
                              local_day(static_cast<std::uint64_t>(std::max<std::int64_t>(view.now, 0)), view.utc_offset));
    // A task without a plan counts as folded even if its id is still in `expanded`, for instance
    // from a plan it had earlier: there is nothing to unfold.
    row.folded = !(task.planned && state.expanded.contains(task.id));
    row.busy = busy;
    row.run = run_button_state(task, facts);
    // Needs both times to be known. Without either, the row shows no finish time.
    if (task.finished && view.now > 0) row.finished_text = relative_time(static_cast<std::uint64_t>(view.now), task.finished);
    const std::optional<RowAnswer> answer = task_row(ctx, task, row);
    if (!answer) return;
    // A row gives at most one answer in a frame. Opening and folding are settled in the state; the
    // rest goes to the action list.
    switch (*answer) {
        case RowAnswer::Open: state.open_request = task.id; break;
        case RowAnswer::Fold:
            // Without a plan there is nothing to fold, so the same click opens the sheet.
            if (!task.planned) {
                state.open_request = task.id;
            } else if (!state.expanded.erase(task.id)) {
                state.expanded.insert(task.id);
            }
            break;
        case RowAnswer::Run: actions.push_back(act::RunTask{task.id}); break;
        case RowAnswer::Approve: actions.push_back(act::ApproveTask{task.id}); break;
        case RowAnswer::Delete: actions.push_back(act::DeleteTask{task.id}); break;
        case RowAnswer::Rewind: actions.push_back(act::RewindTask{task.id}); break;
    }
}

void tab_list(quorl::Ctx& ctx, const StationView& view, StationState& state, const StationLists& lists,
              quorl::Colour tint, CardActions& actions) {
    const std::vector<const Task*>& list = lists.tab(state.tab);
    if (list.empty()) {
        // The starter panel is for a project without any task at all. A backlog that is empty
        // because its tasks have moved on gets the plain empty text.
        if (state.tab == 0 && view.store->tasks.empty()) {
            if (auto prefix = starter_panel(ctx)) state.starter = *prefix;
            return;
        }
        quorl::EmptyStateOptions empty;
        empty.icon = kTabs[state.tab].icon;
        empty.description = kTabs[state.tab].empty_text;
        quorl::empty_state(ctx, kTabs[state.tab].empty_title, empty);
        return;
    }
    bool unfolded = false;
    // Only the tasks of this tab count, so a plan unfolded in another tab leaves this one with the
    // fast list below.
    for (const Task* task : list) unfolded = unfolded || (task->planned && state.expanded.contains(task->id));
    // The virtual list needs rows of one fixed height, and a plan card is as high as its plan.
    // With a plan unfolded, the tab therefore uses a common scroll area and draws all its rows,
    // seen or not.
    if (unfolded) {
        quorl::ScrollAreaOptions scroll;
        scroll.id_label = "station-list-open";
        scroll.width = 1;
        scroll.width_kind = 1;
        scroll.gap = 6;
        scroll.edge_colour = tint;
        quorl::scroll_area(ctx, scroll);
        for (const Task* task : list) {
            // The task's id, not its index, so that a row keeps its state when tasks above it come
            // or go.
            quorl::push_id(ctx, task->id);
            list_row(ctx, view, state, *task, actions);
            // Null, as these tasks have no agent at work: no activity is shown and no landing
            // place reported.
            if (task->planned && state.expanded.contains(task->id)) plan_card(ctx, view, *task, nullptr, actions);
            quorl::pop_id(ctx);
        }
        quorl::end_container(ctx);
        return;
    }
    const quorl::VisibleRange range =
        quorl::virtual_list(ctx, "station-list", static_cast<std::int32_t>(list.size()), kStationRowHeight, 1, 1);
    // Only the rows in view are drawn; `last` is one past the end. The second test keeps the index
    // inside the list should the range reach further.
    for (std::uint32_t i = range.first; i < range.last && i < list.size(); ++i) {
        quorl::push_id(ctx, list[i]->id);
        list_row(ctx, view, state, *list[i], actions);
        quorl::pop_id(ctx);
    }
    quorl::end_virtual_list(ctx);
}

void run_button(quorl::Ctx& ctx, const StationView& view, const StationLists& lists, CardActions& actions) {
    // While the backlog runs, Stop takes the place of Run, and whether a run could start is not
    // asked.
    if (view.backlog_running) {
        quorl::ButtonOptions stop;
        stop.variant = quorl::kButtonOutline;
        stop.tooltip = "Stop running the backlog: the task at work carries on";
        if (quorl::label_button(ctx, "Stop", stop)) actions.push_back(act::RunBacklog{false});
        return;
    }
    // Counts the team without the Manager, which is what slot_in_team measures against.
    // crew.size() has the Manager in it and would let one slot too many through.
    const RunControl control = run_control(view.default_agent.has_value(), lists, view.crew->members.size());
    quorl::ButtonOptions run;
    run.variant = quorl::kButtonPrimary;
    run.disabled = !control.enabled;
    run.tooltip = control.tooltip;
    if (quorl::label_button(ctx, "Run", run)) actions.push_back(act::RunBacklog{true});
}

}  // namespace

// Gives the picked card's prefix in the frame of the click and nothing in the others. tab_list
// puts it in state.starter, which station_card clears at the start of each frame.
std::optional<std::string> starter_panel(quorl::Ctx& ctx) {
    quorl::Style panel = column_style(4);
    panel.max_width = 520;
    panel.align = quorl::Align::Center;
    quorl::column(ctx, panel);
    quorl::label(ctx, "What should the team build?", {.style = quorl::kFontMedium, .size = 15});
    quorl::label(ctx,
                 "Write it below, or ask a question. The Manager answers it, or plans the work as jobs for the team, "
                 "each given to the agent it fits.",
                 {.width = 1, .width_kind = 1, .size = 12.5f, .colour = palette(7)});
    std::array<quorl::ChoiceCard, kStartCards.size()> cards;
    for (std::size_t i = 0; i < cards.size(); ++i)
        cards[i] = {kStartCards[i].title, kStartCards[i].subtitle, kStartCards[i].icon, {}};
    // Starts on a value no card has, so none is drawn as chosen. It is a local, so the next frame
    // starts without a choice again.
    std::uint32_t picked = std::numeric_limits<std::uint32_t>::max();
    quorl::ChoiceCardsOptions options;
    options.columns = 2;
    std::optional<std::string> prefix;
    // The range test guards the index into kStartCards, as `picked` begins far outside it. Picking
    // "Fix a bug" gives "Fix: ".
    if (quorl::choice_cards(ctx, "station-starts", cards, picked, options) && picked < kStartCards.size())
        prefix = std::string(kStartCards[picked].prefix);
    quorl::end_container(ctx);
    return prefix;
}

// Draws one permission question and gives the user's answer in the frame it is made. `instead`
// belongs to the caller and is edited in place, so it must be the same string for the same
// question each frame; clearing it after an answer is the caller's part.
std::optional<AskAnswer> ask_card(quorl::Ctx& ctx, std::string_view agent_name,
                                  const agents::PermissionRequest& question, std::size_t waiting, std::string& instead) {
    std::optional<AskAnswer> answer;
    quorl::row(ctx, row_style(8));
    quorl::icon_glyph(ctx, kIconShield, 14, palette(16));
    quorl::Style title;
    title.width = quorl::fill();
    quorl::column(ctx, title);
    quorl::label(ctx, std::string(agent_name) + " asks to use " + question.tool_label,
                 {.style = quorl::kFontMedium, .size = 13});
    quorl::end_container(ctx);
    // `waiting` includes the question on show: 3 waiting reads "2 more waiting", and a lone
    // question has no badge.
    if (waiting > 1) {
        quorl::BadgeOptions more;
        more.tone = quorl::kToneWarning;
        quorl::badge(ctx, std::to_string(waiting - 1) + " more waiting", more);
    }
    quorl::end_container(ctx);
    if (!question.reason.empty()) quorl::label(ctx, question.reason, {.width = 1, .width_kind = 1, .size = 12.5f, .colour = palette(7)});
    if (!question.detail.empty()) {
        const InputPreview preview = input_preview(question.detail);
        quorl::Style box = column_style(0);
        box.label = "ask-input";
        box.padding = 8;
        box.background = palette(4);
        box.corner_radius = 8;
        quorl::column(ctx, box);
        quorl::label(ctx, preview.text, {.style = quorl::kFontMono, .size = 12.5f, .line_height = 1.45f});
        quorl::end_container(ctx);
        // The preview has the first lines only, so the tooltip carries the whole input: the user
        // can read all of what the tool would do before saying yes.
        if (preview.cut) quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "ask-input"), question.detail);
    }
    quorl::TextFieldOptions field;
    field.placeholder = "Or say no and tell it what to do instead";
    // Room for 2000 characters at four bytes each, the most UTF-8 uses. The cut to 2000 characters
    // itself is made below.
    field.max_length = 2000 * 4;
    const std::uint32_t events = quorl::text_input(ctx, "ask-instead", instead, field);
    // Taken after the field has run, so letters typed in this frame count at once, for the buttons
    // as well. Text of blanks alone counts as empty.
    const std::string typed = trim_text(first_chars(instead, 2000));
    const bool empty = typed.empty();
    // Enter sends a no along with the text. On an empty field it does nothing, so a stray key
    // press can't refuse the request.
    if ((events & quorl::kFieldSubmitted) && !empty) answer = AskAnswer{act::Answer::Deny, typed};

    quorl::row(ctx, row_style(8));
    quorl::ButtonOptions no;
    no.size = quorl::kSizeSmall;
    // One button for both kinds of no: its look, icon, label and tooltip follow the text, and the
    // answer takes `typed` along, which is empty for the plain one.
    no.variant = empty ? quorl::kButtonGhost : quorl::kButtonOutline;
    no.icon = empty ? kIconClose : kIconSend;
    no.tooltip = empty ? "No: it carries on without it" : "No: it does what you wrote instead";
    if (quorl::label_button(ctx, empty ? "No" : "No, do this instead", no)) answer = AskAnswer{act::Answer::Deny, typed};
    // Offered only when the request brings suggestions to go by; without them a lasting yes has
    // nothing to cover.
    if (!question.suggestions.empty()) {
        quorl::ButtonOptions always;
        always.size = quorl::kSizeSmall;
        always.variant = quorl::kButtonOutline;
        always.tooltip = "Yes, and don't ask again for the like of it while this agent works the task";
        if (quorl::label_button(ctx, "Yes, from now on", always)) answer = AskAnswer{act::Answer::AllowFromNowOn, {}};
    }
    quorl::ButtonOptions yes;
    yes.size = quorl::kSizeSmall;
    yes.variant = quorl::kButtonPrimary;
    yes.icon = kIconYes;
    yes.tooltip = "Yes, this once";
    // The text travels only with a no. Disabling Yes once something is typed keeps the user from
    // sending a yes that would drop what they wrote.
    yes.disabled = !empty;
    if (quorl::label_button(ctx, "Yes", yes)) answer = AskAnswer{act::Answer::AllowOnce, {}};
    quorl::end_container(ctx);
    return answer;
}

// Draws one frame of the card and leaves its results in three places: `actions`, the one-frame
// fields of `state`, and the landing rectangles of the flights. flights_layer needs the last of
// these, so it belongs after this call.
void station_card(quorl::Ctx& ctx, const StationView& view, StationState& state, CardActions& actions) {
    // Both are results of a single frame. Without the reset, a click would open the sheet or fill
    // in the starter text again in each frame that follows.
    state.open_request.reset();
    state.starter.reset();
    const StationLists lists = station_lists(*view.store);
    RowFrame frame;
    // The same slots steer the flights below and tell the rows who is on them, so the two can't
    // disagree. The flights must be brought up to date before the first row is drawn, as the rows
    // ask landed_at whether to show an avatar.
    frame.slots = slot_tasks(lists, view.crew->size());
    // Without motion the avatars jump to their places.
    agents::update_avatar_motion(state.flights, flight_places(frame.slots), ctx.time, ctx.theme.motion_scale > 0);
    // The card isn't open yet, so this is its size in the last frame. A width of 0 means there was
    // none, and the card starts out in its wide form.
    const quorl::Rect last = quorl::rect_of(ctx, quorl::id_from_label(ctx, "workstation"));
    const bool narrow = last.width > 0 && last.width < kNarrowStation;
    const quorl::Colour tint = station_tint(view.project_colour);

    quorl::Style body = column_style(10);
    body.label = "workstation";
    body.height = quorl::fill();
    body.padding_x = 16;
    body.padding_y = 12;
    quorl::column(ctx, body);

    quorl::Style header = row_style(6);
    header.min_height = 36;
    quorl::row(ctx, header);
    quorl::Style grip = row_style(0);
    grip.label = "workstation-grip";
    grip.width = quorl::fit();
    quorl::row(ctx, grip);
    quorl::icon_glyph(ctx, kIconGrip, 14, palette(7));
    quorl::end_container(ctx);
    quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "workstation-grip"), "Drag onto another column to swap their places");
    quorl::label(ctx, "Workstation", {.style = quorl::kFontMedium, .size = 13});
    // Backlog, review, done: the order of kTabs.
    station_tabs(ctx, {lists.backlog.size(), lists.review.size(), lists.done.size()}, state, narrow);
    quorl::fill_spacer(ctx);
    station_badge(ctx);
    run_button(ctx, view, lists, actions);
    quorl::end_container(ctx);

    quorl::Style stack = column_style(10);
    stack.label = "station-stack";
    stack.height = quorl::fill();
    quorl::column(ctx, stack);
    if (lists.in_progress() > 0) {
        section_header(ctx, "In progress", lists.in_progress());
        bool planned_at_work = false;
        // The planning tasks are left out because their rows never unfold a plan. One planned task
        // in the others gives the area the larger share in live_height.
        for (const auto* list : {&lists.working, &lists.queued})
            for (const Task* task : *list) planned_at_work = planned_at_work || task->planned;
        // The height of the rows themselves in the last frame, not that of the area around them,
        // which is capped. It is 0 when the section has just appeared, and live_height then
        // estimates from the number of tasks.
        const float body_height = quorl::rect_of(ctx, quorl::id_from_label(ctx, "station-live-body")).height;
        quorl::ScrollAreaOptions live;
        live.id_label = "station-live";
        live.width = 1;
        live.width_kind = 1;
        live.height = live_height(lists.in_progress(), body_height, last.height, planned_at_work);
        live.height_kind = 2;
        live.edge_colour = tint;
        quorl::scroll_area(ctx, live);
        // A container of its own inside the scroll area, labelled so that its full height can be
        // read back next frame.
        quorl::Style rows = column_style(6);
        rows.label = "station-live-body";
        quorl::column(ctx, rows);
        // Reading comes first, then the tasks at work, then the queue.
        for (const Task* task : lists.planning) {
            quorl::push_id(ctx, task->id);
            reading_row(ctx, view, state, frame, *task, actions);
            quorl::pop_id(ctx);
        }
        for (const auto* list : {&lists.working, &lists.queued})
            for (const Task* task : *list) {
                quorl::push_id(ctx, task->id);
                station_row(ctx, view, state, frame, *task, actions);
                quorl::pop_id(ctx);
            }
        quorl::end_container(ctx);
        quorl::end_container(ctx);
    }
    // Stands between the work in progress and the lists, whichever tab is open, since it tells why
    // nothing new starts.
    if (auto note = waiting_note(!lists.review.empty(), view.store->auto_run, view.backlog_running)) {
        quorl::row(ctx, row_style(6));
        quorl::icon_glyph(ctx, kIconWaiting, 13, palette(16));
        quorl::label(ctx, *note, {.width = 1, .width_kind = 1, .size = 12, .colour = palette(6)});
        quorl::end_container(ctx);
    }
    tab_list(ctx, view, state, lists, tint, actions);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // Comes last, when all rows have reported. It replaces the whole map, so places in rows that
    // are no longer drawn go away with it. `frame` is spent after this.
    state.flights.place_rects = std::move(frame.reported);
}

// Draws the avatars that are between places, as a layer over the whole page. It has to share the
// flights that station_card updates, and takes the crew and the busy slots from the caller.
void flights_layer(quorl::Ctx& ctx, const agents::Crew& crew, const std::vector<bool>& busy,
                   const agents::AvatarMotion& flights, std::uint8_t default_kind) {
    const std::uint32_t id = quorl::id_from_label(ctx, "flights-layer");
    // Where the layer itself stood in the last frame. It is handed on as the origin because the
    // reported rectangles are in the page's coordinates and not the layer's.
    const quorl::Rect origin = quorl::rect_of(ctx, id);
    quorl::Style layer;
    layer.label = "flights-layer";
    layer.width = quorl::percent(100);
    layer.height = quorl::percent(100);
    layer.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, layer);
    // A std::vector<bool> packs its values into bits and can't be seen as a span of bool, so they
    // are copied into a plain array. make_unique sets that to false, and slots past the end of
    // `busy` therefore count as idle. The array must live until the draw call below is done.
    const std::unique_ptr<bool[]> working = std::make_unique<bool[]>(crew.size());
    for (std::size_t slot = 0; slot < crew.size() && slot < busy.size(); ++slot) working[slot] = busy[slot];
    agents::draw_moving_avatars(ctx, flights, crew, std::span<const bool>(working.get(), crew.size()),
                                {origin.x, origin.y}, default_kind == 1);
    quorl::end_container(ctx);
}

}  // namespace tasks
