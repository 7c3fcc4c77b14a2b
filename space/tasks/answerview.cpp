/*
 * Builds the card that shows an answer with its reply row, and the panel that holds the team room
 * above a task box. Each call opens containers, fills them and closes them in reverse order,
 * reading the user's input as it goes. What the user does on the answer card leaves as entries in
 * the actions list for the caller to apply, while the reply draft stays in AnswerState between
 * calls. Spacing and body height follow the same compact threshold, so they have to change
 * together.
 */
#include "space/tasks/answerview.h"

#include <algorithm>

#include "space/tasks/station.h"
#include "space/tasks/texts.h"
#include "ui/colour.h"
#include "ui/scroll.h"
#include "ui/widgets/button.h"
#include "ui/widgets/composer.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/meters.h"
#include "ui/widgets/mdview.h"

namespace tasks {

namespace {

constexpr std::string_view kIconManager = "\xEE\x90\x92";  // U+E412
constexpr std::string_view kIconTask = "\xEE\x87\x90";     // U+E1D0
constexpr std::string_view kIconClose = "\xEE\x86\xB2";    // U+E1B2
constexpr std::string_view kIconSend = "\xEE\x85\x92";     // U+E152
constexpr std::string_view kMakeTaskTip = "It was work after all: it goes back in as a task, and the Manager plans it for the team";
constexpr std::size_t kReplyChars = 4000;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

quorl::Style row_style(float gap) {
    quorl::Style s;
    s.direction = quorl::Direction::Row;
    s.align = quorl::Align::Center;
    s.width = quorl::fill();
    s.gap = gap;
    return s;
}

// A node over the whole card that keeps presses from the canvas behind.
void eat_presses(quorl::Ctx& ctx, std::string_view label) {
    const std::uint32_t id = quorl::id_from_label(ctx, label);
    quorl::interact(ctx, id, 0);
    // The flag lands on the innermost open container, so this has to be called right after the
    // card's column is opened and before any row inside it.
    ctx.nodes[ctx.parent_stack.back()].flags |= quorl::kOpaque;
}

}  // namespace

// Subtracts what the card needs around its body: in compact form 104, of which padding (2 x 10)
// and gaps (2 x 6) take 32. The floor of 36 keeps some of the answer in view: a height of 120
// leaves 16 or 4, and 36 is returned either way.
float answer_body_height(float available_height) {
    const bool compact = available_height < kCompactAnswerHeight;
    return std::max(available_height - (compact ? 104.0f : 116.0f), 36.0f);
}

void answer_card(quorl::Ctx& ctx, const AnswerInputs& inputs, const PendingAnswer& answer, AnswerState& state,
                 CardActions& actions) {
    // A draft belongs to the answer it was typed under. Another id empties it here, before the
    // text field below is given the string.
    if (state.shown != answer.id) {
        state.shown = answer.id;
        state.reply.clear();
    }
    const bool compact = inputs.available_height < kCompactAnswerHeight;
    quorl::Style card;
    card.label = "answer-card";
    card.width = quorl::fill();
    card.background = inputs.background;
    card.border_width = 1;
    card.border_colour = palette(10);
    card.corner_radius = inputs.corner_radius;
    card.padding = compact ? 10 : 14;
    card.gap = compact ? 6 : 10;
    quorl::column(ctx, card);
    eat_presses(ctx, "answer-card");

    quorl::row(ctx, row_style(8));
    quorl::icon_glyph(ctx, kIconManager, 14, palette(6));
    quorl::label(ctx, "The Manager answered", {.style = quorl::kFontMedium, .size = 13});
    const std::string line = answer_question_line(answer.question);
    quorl::Style question;
    question.label = "answer-question";
    question.width = quorl::fill();
    quorl::column(ctx, question);
    const std::string shown = answer.read_only ? line + " · read the code only, nothing was changed" : line;
    quorl::label(ctx, shown, {.size = 12, .colour = palette(7), .truncate = true});
    quorl::end_container(ctx);
    // The label above may be cut short, so the tooltip carries the question line without
    // truncation, and without the read-only remark.
    quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "answer-question"), line);
    // A compact card offers the task action as an icon here; a taller one has a labelled button in
    // the reply row. Both raise the same action, and only one is drawn.
    if (compact) {
        const std::string tip = "Make it a task. " + std::string(kMakeTaskTip);
        quorl::ButtonOptions task;
        task.tooltip = tip;
        if (quorl::icon_button(ctx, kIconTask, task)) actions.push_back(act::AnswerAsTask{});
    }
    quorl::copy_button(ctx, "answer-copy", answer.answer);
    quorl::ButtonOptions close;
    close.tooltip = "Close the answer";
    if (quorl::icon_button(ctx, kIconClose, close)) actions.push_back(act::CloseAnswer{});
    quorl::end_container(ctx);

    quorl::ScrollAreaOptions body;
    body.id_label = "answer-body";
    body.width = 1;
    body.width_kind = 1;
    body.height = answer_body_height(inputs.available_height);
    body.height_kind = 2;
    quorl::scroll_area(ctx, body);
    if (auto link = quorl::markdown(ctx, "answer-md", answer.blocks, 15)) actions.push_back(act::OpenInBrowser{*link});
    quorl::end_container(ctx);

    quorl::row(ctx, row_style(8));
    quorl::TextFieldOptions reply;
    reply.placeholder = "Reply to the Manager: it answers again, or plans the work";
    // Four times the character limit, 16000, leaves room for UTF-8 characters of up to four bytes;
    // the limit of 4000 itself is applied by first_chars below.
    reply.max_length = kReplyChars * 4;
    const std::uint32_t events = quorl::text_input(ctx, "answer-reply", state.reply, reply);
    const std::string text = trim_text(first_chars(state.reply, kReplyChars));
    quorl::ButtonOptions send;
    send.tooltip = "Send the reply (Enter)";
    send.disabled = text.empty();
    // The button stands first because || stops at the first true operand: with the Enter test in
    // front, the button would not be drawn in the call that submits.
    const bool sent = quorl::icon_button(ctx, kIconSend, send) || (events & quorl::kFieldSubmitted);
    // Disabling the button does not cover Enter, so blank text is checked again; a draft of spaces
    // alone is neither sent nor cleared.
    if (sent && !text.empty()) {
        actions.push_back(act::ReplyToAnswer{text});
        state.reply.clear();
    }
    if (!compact) {
        quorl::ButtonOptions task;
        task.size = quorl::kSizeSmall;
        task.variant = quorl::kButtonOutline;
        task.icon = kIconTask;
        task.tooltip = kMakeTaskTip;
        if (quorl::label_button(ctx, "Make it a task", task)) actions.push_back(act::AnswerAsTask{});
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

quorl::Colour prompt_outline(const quorl::Ctx& ctx) {
    const quorl::Rect panel = quorl::rect_of(ctx, quorl::id_from_label(ctx, "prompt-panel"));
    // The right and bottom edges are exclusive: a panel at x 100 and 50 wide counts the mouse from
    // 100 up to, but not including, 150.
    const bool over = ctx.mouse_x >= panel.x && ctx.mouse_x < panel.x + panel.width && ctx.mouse_y >= panel.y &&
                      ctx.mouse_y < panel.y + panel.height;
    return over || quorl::composer_has_focus(ctx, "task-box") ? palette(10) : palette(9);
}

void prompt_panel(quorl::Ctx& ctx, const PromptInputs& inputs, const agents::Crew& crew, const std::vector<bool>& busy,
                  std::span<const std::optional<std::uint32_t>> slot_tasks, std::uint8_t default_kind,
                  TeamState& team, const std::function<void(quorl::Ctx&)>& task_box,
                  agents::AvatarMotion* flights) {
    const quorl::Colour project = quorl::hex(inputs.project_colour);
    quorl::Style panel;
    panel.label = "prompt-panel";
    panel.width = quorl::fill();
    panel.min_height = inputs.min_height;
    panel.background = quorl::mix(project, quorl::rgba(255, 255, 255, 255), 0.035f);
    panel.border_width = 1;
    panel.border_colour = inputs.outline ? inputs.outline : palette(9);
    panel.corner_radius = inputs.corner_radius;
    panel.padding = 10;
    panel.gap = 8;
    quorl::column(ctx, panel);
    eat_presses(ctx, "prompt-panel");
    team_room(ctx, crew, busy, slot_tasks, default_kind, team, panel.background, flights);
    // Calling an empty std::function throws, so a panel given no task box ends after the team
    // room.
    if (task_box) task_box(ctx);
    quorl::end_container(ctx);
}

}  // namespace tasks
