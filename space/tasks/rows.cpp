#include "space/tasks/rows.h"

#include <algorithm>

#include "space/tasks/display.h"
#include "space/tasks/hitarea.h"
#include "space/tasks/texts.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/confirm.h"
#include "ui/widgets/data.h"

namespace tasks {

namespace {

namespace icon {
constexpr std::string_view folded = "\xEE\x81\xAF";    // U+E06F
constexpr std::string_view unfolded = "\xEE\x81\xAD";  // U+E06D
constexpr std::string_view agent = "\xEE\x86\x9F";     // U+E19F
constexpr std::string_view trash = "\xEE\x86\x8E";     // U+E18E
constexpr std::string_view check = "\xEE\x81\xAC";     // U+E06C
constexpr std::string_view rewind = "\xEE\x8A\xA1";    // U+E2A1
constexpr std::string_view pr = "\xEE\x83\xA2";        // U+E0E2
constexpr std::string_view working = "\xEE\x84\x8A";   // U+E10A
constexpr std::string_view stopped = "\xEE\x86\xB2";   // U+E1B2
constexpr std::string_view feature = "\xEE\x90\x92";   // U+E412
constexpr std::string_view change = "\xEE\x87\xB9";    // U+E1F9
constexpr std::string_view bug = "\xEE\x88\x8C";       // U+E20C
constexpr std::string_view review = "\xEE\x82\xBA";    // U+E0BA
}  // namespace icon

constexpr std::string_view kDot = " \xC2\xB7 ";
constexpr float kRowHeight = 64;

std::string_view kind_icon(TaskKind kind) {
    switch (kind) {
        case TaskKind::Feature: return icon::feature;
        case TaskKind::Change: return icon::change;
        case TaskKind::Bug: return icon::bug;
        case TaskKind::Review: return icon::review;
    }
    return icon::feature;
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::int64_t day_number(std::int32_t year, std::int32_t month, std::int32_t day) {
    // Howard Hinnant's days_from_civil.
    const std::int64_t y = std::int64_t(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t local_day(std::uint64_t now, std::int64_t offset_seconds) {
    const std::int64_t local = std::int64_t(now) + offset_seconds;
    return local >= 0 ? local / 86400 : (local - 86399) / 86400;
}

AgentLookup crew_lookup(const agents::Crew& crew) {
    return [&crew](std::uint32_t slot) -> std::optional<std::string> {
        if (slot == 0) return crew.manager.name;
        if (slot > crew.members.size()) return std::nullopt;
        return crew.members[slot - 1].name;
    };
}

MetaLine task_meta_line(const Task& task, const AgentLookup& lookup, std::int64_t today) {
    MetaLine line;
    std::vector<std::string> facts;
    auto add_agent = [&](std::string name) {
        if (std::find(line.agents.begin(), line.agents.end(), name) == line.agents.end())
            line.agents.push_back(std::move(name));
    };
    if (task.planned) {
        for (const Job& job : task.subtasks) {
            std::optional<std::string> name = job.agent ? lookup(*job.agent) : std::nullopt;
            add_agent(name ? *name : "no agent");
        }
    } else if (task.agent && *task.agent != 0 && lookup(*task.agent)) {
        add_agent(*lookup(*task.agent));
    } else {
        facts.push_back(task.stage == TaskStage::Planning ? "The Manager reads it" : "Not planned yet");
    }
    if (!task.files.empty()) facts.push_back(counted(task.files.size(), "attachment", "attachments"));
    if (task.ai_fill) facts.push_back("AI fills in");
    if (task.in_place && task.branch.empty()) facts.push_back("No branch");
    if (!task.subtasks.empty()) {
        const std::size_t done =
            std::size_t(std::count_if(task.subtasks.begin(), task.subtasks.end(), [](const Job& j) { return j.done; }));
        facts.push_back(std::to_string(done) + "/" + std::to_string(task.subtasks.size()) +
                        (task.planned ? " jobs" : " subtasks"));
    }
    if (std::optional<std::string> dates = date_range_text(task)) facts.push_back(*dates);
    if (task.end.year > 0 && !task.done && day_number(task.end.year, task.end.month, task.end.day) < today)
        facts.push_back("Overdue");
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (i > 0) line.facts += kDot;
        line.facts += facts[i];
    }
    return line;
}

JobStatus job_status(const Task& task, std::size_t index, bool settled) {
    if (index >= task.subtasks.size()) return {};
    const Job& job = task.subtasks[index];
    if (job.done) return {icon::check, "Done", 2};
    const std::optional<std::size_t> current = task.planned ? current_job(task) : std::nullopt;
    const bool is_current = current && *current == index;
    if (is_current && task.stage == TaskStage::Working) return {icon::working, "Working", 1};
    if (is_current && task.stage == TaskStage::Queued) return {{}, "Waiting for its agent", 0};
    if (is_current && (task.stage == TaskStage::Backlog || task.stage == TaskStage::Review) && !job.report.empty())
        return {icon::stopped, "Stopped before it was done", 4};
    if (settled) return {};
    return {{}, is_current ? "Next" : "Waits its turn", 0};
}

std::optional<RowAnswer> task_row(quorl::Ctx& ctx, const Task& task, const RowInputs& in) {
    std::optional<RowAnswer> answer;
    quorl::Style frame;
    frame.label = "task-row";
    frame.width = quorl::fill();
    frame.height = quorl::fixed(kRowHeight);
    frame.corner_radius = 10;
    frame.direction = quorl::Direction::Stack;
    const std::uint32_t row_id = quorl::id_from_label(ctx, "task-row");
    const quorl::Rect last = quorl::rect_of(ctx, row_id);
    const bool over = ctx.mouse_x >= last.x && ctx.mouse_x < last.x + last.width && ctx.mouse_y >= last.y &&
                      ctx.mouse_y < last.y + last.height;
    if (over) frame.background = quorl::theme_marker(25);
    quorl::open_node(ctx, frame);

    const quorl::Response r = hit_area(ctx, "task-hit", quorl::fill(), quorl::fill());
    if (r.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
    if (r.clicked) answer = task.planned ? RowAnswer::Fold : RowAnswer::Open;

    quorl::Style content;
    content.width = quorl::fill();
    content.height = quorl::fill();
    content.direction = quorl::Direction::Row;
    content.align = quorl::Align::Center;
    content.padding_right = 8;
    content.gap = 6;
    quorl::open_node(ctx, content);
    quorl::Style mark;
    mark.width = quorl::fixed(30);
    mark.align = quorl::Align::Center;
    quorl::open_node(ctx, mark);
    if (task.planned)
        quorl::text(ctx, in.folded ? icon::folded : icon::unfolded, 4, 16, quorl::theme_marker(over ? 5 : 6), false);
    quorl::end_container(ctx);

    quorl::Style text_column;
    text_column.width = quorl::fill();
    text_column.gap = 4;
    quorl::open_node(ctx, text_column);
    quorl::Style title_row;
    title_row.direction = quorl::Direction::Row;
    title_row.gap = 6;
    title_row.width = quorl::fill();
    quorl::open_node(ctx, title_row);
    quorl::text(ctx, in.label, 3, 12, quorl::theme_marker(7), false);
    quorl::text(ctx, task.title, 1, 13, quorl::theme_marker(task.done ? 7 : 5), false);
    quorl::end_container(ctx);
    quorl::Style badges;
    badges.direction = quorl::Direction::Row;
    badges.gap = 4;
    badges.wrap = true;
    badges.width = quorl::fill();
    quorl::open_node(ctx, badges);
    quorl::BadgeOptions kind;
    kind.icon = kind_icon(task.kind);
    quorl::badge(ctx, kind_display_name(task.kind), kind);
    for (std::size_t i = 0; i < in.meta.agents.size(); ++i) {
        quorl::BadgeOptions agent;
        agent.icon = icon::agent;
        agent.tone = in.meta.agents[i] == "no agent" ? 3 : 0;
        quorl::badge(ctx, in.meta.agents[i], agent);
    }
    if (!in.meta.facts.empty()) quorl::text(ctx, in.meta.facts, 0, 12, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    if (task.stage == TaskStage::Done && !task.branch.empty() && !task.changes.empty()) {
        quorl::ConfirmOptions rewind;
        rewind.icon = icon::rewind;
        if (quorl::confirm_button(ctx, "##rewind", rewind) && !in.busy) answer = RowAnswer::Rewind;
    }
    quorl::ConfirmOptions remove;
    remove.icon = icon::trash;
    remove.message = !task.branch.empty() && !task.done ? "Delete with its branch" : "Delete";
    if (quorl::confirm_button(ctx, "##delete", remove) && !in.busy) answer = RowAnswer::Delete;
    quorl::tooltip(ctx, "Delete it");
    if (task.stage == TaskStage::Backlog) {
        quorl::ButtonOptions run;
        run.tooltip = in.run.tooltip;
        run.disabled = !in.run.enabled;
        run.size = quorl::kSizeSmall;
        run.variant = quorl::kButtonGhost;
        if (quorl::icon_button(ctx, in.run.icon, run)) answer = RowAnswer::Run;
    } else if (task.stage == TaskStage::Review) {
        if (task.rewound) {
            quorl::BadgeOptions rewound;
            rewound.icon = icon::rewind;
            rewound.tone = 3;
            quorl::badge(ctx, "Rewound", rewound);
        }
        quorl::ButtonOptions approve;
        approve.icon = icon::check;
        approve.size = quorl::kSizeSmall;
        approve.variant = quorl::kButtonOutline;
        approve.disabled = in.busy;
        approve.tooltip = task.in_place && task.branch.empty()
                              ? "Approve: its changes stay in the project folder, uncommitted"
                              : "Approve: its work is committed on its branch";
        if (quorl::label_button(ctx, "Approve", approve)) answer = RowAnswer::Approve;
    } else if (task.stage == TaskStage::Done) {
        if (!task.pr.empty()) {
            quorl::BadgeOptions pr;
            pr.icon = icon::pr;
            pr.tone = 1;
            quorl::badge(ctx, "PR", pr);
            quorl::tooltip(ctx, task.pr);
        }
        if (task.finished && !in.finished_text.empty())
            quorl::text(ctx, in.finished_text, 0, 12, quorl::theme_marker(7), false);
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    return answer;
}

void backlog_list(quorl::Ctx& ctx, const BacklogInputs& in, TaskSheetState& sheet, PageActions& actions) {
    const TaskStore& store = *in.store;
    const agents::Crew& crew = *in.crew;
    const AgentLookup lookup = crew_lookup(crew);
    const std::int64_t today = local_day(in.now, in.offset_seconds);
    if (store.tasks.empty()) {
        quorl::text(ctx, "No tasks yet. Write one below: the Manager answers it or plans it for the team.", 0, 13,
                    quorl::theme_marker(7), true);
        return;
    }
    // Only the rows in view are drawn, so a long backlog costs no more.
    const quorl::VisibleRange shown =
        quorl::virtual_list(ctx, "backlog-rows", std::int32_t(store.tasks.size()), kRowHeight, 0, 0);
    for (std::uint32_t i = shown.first; i < shown.last; ++i) {
        const Task& task = store.tasks[store.tasks.size() - 1 - i];
        quorl::push_id(ctx, task.id);
        RowInputs row;
        row.label = task_label(store.prefix, task);
        row.meta = task_meta_line(task, lookup, today);
        row.busy = in.busy_tasks && in.busy_tasks->contains(task.id);
        row.run = run_button_state(task, in.facts);
        if (task.finished) row.finished_text = relative_time(in.now, task.finished);
        const std::optional<RowAnswer> answer = task_row(ctx, task, row);
        quorl::pop_id(ctx);
        if (!answer) continue;
        switch (*answer) {
            case RowAnswer::Open:
            case RowAnswer::Fold: open_sheet(sheet, task.id); break;
            case RowAnswer::Run: actions.push_back(page::RunTask{task.id}); break;
            case RowAnswer::Approve: actions.push_back(page::ApproveTask{task.id}); break;
            case RowAnswer::Delete: actions.push_back(page::DeleteTask{task.id}); break;
            case RowAnswer::Rewind: actions.push_back(page::RewindTask{task.id}); break;
        }
    }
    quorl::end_virtual_list(ctx);
}

}  // namespace tasks
