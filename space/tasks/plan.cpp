#include "space/tasks/plan.h"

#include "core/utf8.h"

#include "core/text.h"

#include <algorithm>

#include "space/agents/avatar.h"
#include "space/tasks/hitarea.h"
#include "space/tasks/rows.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/overlay.h"

namespace tasks {

namespace {

namespace icon {
constexpr std::string_view plan = "\xEE\x87\x90";    // U+E1D0
constexpr std::string_view unfold = "\xEE\x81\xAD";  // U+E06D
constexpr std::string_view folder = "\xEE\x83\x97";  // U+E0D7
}  // namespace icon

constexpr std::size_t kShownTouches = 3;

std::string last_part(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    const std::size_t at = path.find_last_of("/\\");
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

}  // namespace

std::uint8_t station_tab_of(const Task& task) {
    if (task.stage == TaskStage::Review) return 1;
    if (task.stage == TaskStage::Done) return 2;
    return 0;
}

bool plan_header(quorl::Ctx& ctx, const Task& task, StationFold& fold) {
    const std::size_t done =
        std::size_t(std::count_if(task.subtasks.begin(), task.subtasks.end(), [](const Job& j) { return j.done; }));
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    row.min_height = 36;
    row.gap = 10;
    row.align = quorl::Align::Center;
    quorl::open_node(ctx, row);
    quorl::text(ctx, icon::plan, 4, 16, quorl::theme_marker(6), false);
    quorl::text(ctx, "Plan", 1, 15, quorl::theme_marker(5), false);
    quorl::text(ctx, std::to_string(done) + "/" + std::to_string(task.subtasks.size()) + " jobs done", 0, 13,
                quorl::theme_marker(7), false);
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions show;
    show.icon = icon::unfold;
    show.size = quorl::kSizeSmall;
    show.variant = quorl::kButtonOutline;
    show.tooltip = "Close this and unfold the plan under the task in the Workstation";
    const bool pressed = quorl::label_button(ctx, "Show under the task", show);
    quorl::end_container(ctx);
    if (!pressed) return false;
    fold.unfolded.insert(task.id);
    fold.tab = station_tab_of(task);
    return true;
}

std::string after_text(std::string_view prefix, const Task& task, const Job& job) {
    std::string text;
    for (std::uint64_t n : job.after) {
        if (n == 0 || n > task.subtasks.size()) continue;
        text += text.empty() ? "after " : ", ";
        text += job_label(prefix, task, std::size_t(n - 1));
    }
    return text;
}

TouchChips touch_chips(const Job& job) {
    TouchChips chips;
    for (std::size_t i = 0; i < job.touch.size() && i < kShownTouches; ++i) chips.names.push_back(last_part(job.touch[i]));
    chips.more = job.touch.size() > kShownTouches ? job.touch.size() - kShownTouches : 0;
    return chips;
}

CardAnswer job_card(quorl::Ctx& ctx, const JobCardInputs& in) {
    CardAnswer answer;
    const Task& task = *in.task;
    const Job& job = task.subtasks[in.position];
    const agents::Crew& crew = *in.crew;
    const agents::CrewMember* agent = job.agent ? crew.at(*job.agent) : nullptr;
    const quorl::Colour colour = agent ? (quorl::Colour(0xFF000000u) | agent->colour) : quorl::theme_marker(16);

    quorl::Style outer;
    outer.direction = quorl::Direction::Row;
    outer.width = quorl::fill();
    outer.gap = 10;
    quorl::open_node(ctx, outer);

    quorl::Style rail;
    rail.width = quorl::fixed(30);
    rail.height = quorl::fill();
    rail.align = quorl::Align::Center;
    quorl::open_node(ctx, rail);
    quorl::Style circle;
    circle.width = quorl::fixed(30);
    circle.height = quorl::fixed(30);
    circle.border_width = 1.5f;
    circle.border_colour = quorl::theme_marker(10);
    circle.corner_radius = 15;
    circle.align = quorl::Align::Center;
    circle.justify = quorl::Justify::Center;
    quorl::open_node(ctx, circle);
    if (!in.status_icon.empty())
        quorl::text(ctx, in.status_icon, 4, 15, quorl::theme_marker(6), false);
    else
        quorl::text(ctx, std::to_string(in.position + 1), 1, 13, quorl::theme_marker(5), false);
    quorl::end_container(ctx);
    if (!in.last) {
        quorl::Style chain;
        chain.width = quorl::fixed(2);
        chain.height = quorl::fill();
        chain.background = quorl::theme_marker(8);
        quorl::open_node(ctx, chain);
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);

    quorl::Style card;
    card.label = "flow-card";
    card.width = quorl::fill();
    card.border_width = 1;
    card.corner_radius = 12;
    card.direction = quorl::Direction::Stack;
    const quorl::Rect last = quorl::rect_of(ctx, quorl::id_from_label(ctx, "flow-card"));
    if (ctx.mouse_x >= last.x && ctx.mouse_x < last.x + last.width && ctx.mouse_y >= last.y &&
        ctx.mouse_y < last.y + last.height)
        card.background = quorl::theme_marker(25);
    card.border_colour =
        in.current && task.stage == TaskStage::Working && !job.done ? colour : quorl::theme_marker(9);
    quorl::Style spaced;
    spaced.width = quorl::fill();
    spaced.padding_bottom = in.last ? 0 : 12;
    quorl::open_node(ctx, spaced);
    quorl::open_node(ctx, card);
    const quorl::Response hit = hit_area(ctx, "flow-hit", quorl::fill(), quorl::fill());
    if (hit.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
    if (hit.clicked) answer.open = true;

    quorl::Style content;
    content.direction = quorl::Direction::Row;
    content.width = quorl::fill();
    content.padding = 14;
    content.gap = 12;
    content.align = quorl::Align::Center;
    quorl::open_node(ctx, content);
    quorl::Style fields;
    fields.width = quorl::fill();
    fields.gap = 8;
    quorl::open_node(ctx, fields);
    quorl::Style top;
    top.direction = quorl::Direction::Row;
    top.width = quorl::fill();
    top.gap = 8;
    top.align = quorl::Align::Center;
    quorl::open_node(ctx, top);
    quorl::text(ctx, job_label(in.prefix, task, in.position), 3, 13, quorl::theme_marker(7), false);
    const std::string after = after_text(in.prefix, task, job);
    if (!after.empty())
        quorl::text(ctx, after, 0, 12, quorl::theme_marker(7), false);
    quorl::fill_spacer(ctx);
    if (in.status) {
        quorl::BadgeOptions badge;
        badge.dot = true;
        badge.tone = in.status_tone;
        quorl::badge(ctx, *in.status, badge);
    }
    quorl::end_container(ctx);
    quorl::text(ctx, job.title, 1, 15, quorl::theme_marker(job.done ? 6 : 5), true);
    // Its agent's own account, so that the work can be judged before Approve.
    if (const std::string report = card_report(job); !report.empty())
        quorl::text(ctx, report, 0, 12.5f, quorl::theme_marker(7), true);

    quorl::Style facts;
    facts.direction = quorl::Direction::Row;
    facts.wrap = true;
    facts.gap = 6;
    facts.align = quorl::Align::Center;
    facts.width = quorl::fill();
    quorl::open_node(ctx, facts);
    quorl::Style dot;
    dot.width = quorl::fixed(8);
    dot.height = quorl::fixed(8);
    dot.corner_radius = 4;
    dot.background = colour;
    quorl::open_node(ctx, dot);
    quorl::end_container(ctx);
    const std::string name = agent ? agent->name : "No agent";
    if (in.changeable) {
        quorl::MenuButtonOptions menu;
        menu.size = quorl::kSizeSmall;
        menu.variant = quorl::kButtonGhost;
        const quorl::PopupShown shown = quorl::menu_button(ctx, name + "###job-agent-menu", menu);
        quorl::tooltip(ctx, "Give this job to another agent");
        if (shown.visible) {
            for (std::size_t k = 0; k < crew.members.size(); ++k) {
                quorl::push_id(ctx, std::uint32_t(k));
                quorl::MenuItemOptions item;
                item.checked = job.agent && *job.agent == k + 1;
                if (quorl::menu_item(ctx, crew.members[k].name, item)) answer.give_to = std::uint32_t(k + 1);
                quorl::pop_id(ctx);
            }
            quorl::end_popup(ctx);
        }
    } else {
        quorl::text(ctx, name, 1, 13, quorl::theme_marker(6), false);
    }
    const TouchChips chips = touch_chips(job);
    for (std::size_t i = 0; i < chips.names.size(); ++i) {
        quorl::push_id(ctx, std::uint32_t(i));
        quorl::Style chip;
        chip.direction = quorl::Direction::Row;
        chip.padding = 4;
        chip.corner_radius = 5;
        chip.gap = 4;
        chip.align = quorl::Align::Center;
        quorl::open_node(ctx, chip);
        quorl::text(ctx, icon::folder, 4, 13, quorl::theme_marker(7), false);
        quorl::text(ctx, chips.names[i], 3, 12.5f, quorl::theme_marker(7), false);
        quorl::end_container(ctx);
        quorl::tooltip(ctx, job.touch[i]);
        quorl::pop_id(ctx);
    }
    if (chips.more > 0) {
        std::string rest;
        for (std::size_t i = kShownTouches; i < job.touch.size(); ++i) rest += (rest.empty() ? "" : "\n") + job.touch[i];
        quorl::text(ctx, "+" + std::to_string(chips.more) + " more", 0, 12.5f, quorl::theme_marker(7), false);
        quorl::tooltip(ctx, rest);
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);  // fields
    if (in.activity && agent) {
        // The agent's working mark: its robot, awake while the job runs.
        const std::uint32_t mark =
            agents::crew_avatar(ctx, *agent, in.running, *job.agent, 36, in.activity_shown, in.default_is_codex);
        quorl::tooltip(ctx, agent->name + ": " + *in.activity);
        answer.activity_rect = quorl::rect_of(ctx, mark);
    }
    quorl::end_container(ctx);  // content
    quorl::end_container(ctx);  // card
    quorl::end_container(ctx);  // spacing
    quorl::end_container(ctx);  // outer
    return answer;
}

std::string card_report(const Job& job) {
    const std::string_view text = core::trim_white_space(job.report);
    if (text.size() <= kCardReportBytes) return std::string(text);
    std::size_t cut = kCardReportBytes;
    while (cut > 0 && !core::is_char_boundary(text, cut)) --cut;
    return std::string(core::trim_white_space_end(text.substr(0, cut))) + "\xE2\x80\xA6";
}

JobCardInputs job_card_inputs(const Task& task, std::size_t index, std::optional<std::size_t> current,
                              std::string_view prefix, const agents::Crew* crew) {
    const JobStatus status = job_status(task, index, false);
    JobCardInputs card;
    card.status_icon = status.icon;
    if (status.look != 255) {
        card.status = status.word;
        card.status_tone = status.look == 2 ? 2 : status.look == 1 ? 1 : status.look == 4 ? 3 : 0;
    }
    card.position = index;
    card.last = index + 1 == task.subtasks.size();
    card.current = current == index;
    card.task = &task;
    card.prefix = prefix;
    card.crew = crew;
    return card;
}

}  // namespace tasks
