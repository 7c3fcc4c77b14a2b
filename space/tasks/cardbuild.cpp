/*
 * Draws one feature card's build block for a single frame and appends what the user asked for to
 * the page's action list; starting, revising and approving are carried out by whoever reads that
 * list. The state picks one of four layouts, and during review the phase decides between a session
 * that has ended and one that can still take a change request. The unsent request text belongs to
 * the caller, is edited in place and is emptied once it has been sent.
 */
#include "space/tasks/cardbuild.h"

#include "core/utf8.h"
#include "space/tasks/texts.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/field.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/progress.h"

namespace tasks {

namespace {

void tone_badge(quorl::Ctx& ctx, std::string_view text, std::string_view icon, std::uint8_t tone) {
    quorl::BadgeOptions options;
    options.icon = icon;
    options.tone = tone;
    quorl::badge(ctx, text, options);
}

std::string icon_text(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

void muted(quorl::Ctx& ctx, std::string_view text) { quorl::text(ctx, text, 0, 12, quorl::theme_marker(7), true); }

// Leaves the row open: the caller has to close it with end_container after adding its widgets.
void open_row(quorl::Ctx& ctx) {
    quorl::Style row;
    row.width = quorl::fill();
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
}

bool approve_button(quorl::Ctx& ctx, std::optional<std::string_view> tooltip) {
    const std::string icon = icon_text(0xE06C);
    quorl::ButtonOptions options;
    options.tooltip = tooltip;
    options.variant = quorl::kButtonPrimary;
    return quorl::button(ctx, "Approve", icon, options);
}

}  // namespace

std::string build_tooltip(std::optional<std::string_view> agent_name) {
    if (!agent_name) return "No coding agent is installed. Install Claude Code or Codex, then try again.";
    return std::string(*agent_name) + " builds it in a terminal you don't see. This card says when it needs a review.";
}

void card_build(quorl::Ctx& ctx, const CardBuildInputs& inputs, std::string& revise, PageActions& actions) {
    if (!inputs.description.empty()) muted(ctx, inputs.description);
    const bool no_agent = !inputs.agent_name;
    // A state above 3 is drawn as not built.
    const std::uint8_t state = inputs.state <= 3 ? inputs.state : 0;
    if (state == 0) {
        const std::string icon = icon_text(0xE13C);
        const std::string tooltip = build_tooltip(inputs.agent_name);
        quorl::ButtonOptions options;
        options.disabled = no_agent;
        options.tooltip = tooltip;
        options.variant = quorl::kButtonPrimary;
        if (quorl::button(ctx, "Build", icon, options)) actions.push_back(page::BuildCard{inputs.feature});
        return;
    }
    if (state == 1) {
        open_row(ctx);
        quorl::spinner(ctx, 14, quorl::theme_marker(6));
        quorl::text(ctx, (inputs.phase & kBuildWorking) ? "Working…" : "Starting…", 0, 12, quorl::theme_marker(6), false);
        quorl::end_container(ctx);
        return;
    }
    if (state == 3) {
        tone_badge(ctx, "Built", {}, quorl::kToneSuccess);
        return;
    }
    tone_badge(ctx, "Needs review", {}, quorl::kToneWarning);
    // Compared as a whole value, not as a bit. Phases 0 and 1 both go on to the change request
    // field below.
    if (inputs.phase == kBuildSessionEnded) {
        muted(ctx, "Its session has ended. Look at the changes, then approve it, or build it again.");
        open_row(ctx);
        quorl::ButtonOptions again;
        // Only building again needs an installed agent; Approve stays usable without one.
        again.disabled = no_agent;
        if (quorl::button(ctx, "Build again", std::nullopt, again)) actions.push_back(page::BuildCard{inputs.feature});
        if (approve_button(ctx, std::nullopt)) actions.push_back(page::ApproveCard{inputs.feature});
        quorl::end_container(ctx);
        return;
    }
    // Must be made from the same label as the text area below, or the focus test for Ctrl+Enter
    // never matches.
    const std::uint32_t area = quorl::id_from_label(ctx, "revise");
    const bool ctrl_enter =
        ctx.focused_id == area && ctx.key_presses[quorl::kKeyEnter] && ctx.modifiers == quorl::kCtrl;
    // Taken out before the text area runs, so that the field does not also handle this Enter as
    // its own input.
    if (ctrl_enter) ctx.key_presses[quorl::kKeyEnter] = 0;
    quorl::TextFieldOptions field;
    field.placeholder = "What should change?";
    field.max_length = kReviseChars;
    field.area_height = 64;
    quorl::text_area(ctx, "revise", revise, field);
    // Read after the text area has run, so it includes what was typed in this frame.
    const std::string text = trim_text(revise);
    open_row(ctx);
    const std::string send_icon = icon_text(0xE152);
    quorl::ButtonOptions send;
    send.disabled = text.empty();
    send.tooltip = text.empty() ? "Write what to change first." : "Sends it to the agent, which goes back to work (Ctrl+Enter).";
    // The button call stands first on purpose: with ctrl_enter in front, the short circuit would
    // leave the button undrawn in the frame of the shortcut.
    const bool sent = quorl::button(ctx, "Send", send_icon, send) || ctrl_enter;
    const bool approved = approve_button(ctx, "Keeps the changes and closes the agent's session.");
    quorl::end_container(ctx);
    // The shortcut does not pass through the disabled button, so empty text has to be stopped here
    // as well.
    if (sent && !text.empty()) {
        actions.push_back(page::ReviseCard{inputs.feature, text});
        revise.clear();
        // The field was already drawn with the old text in this frame; another one is needed to
        // show it empty.
        ctx.repaint_requested = true;
    }
    if (approved) actions.push_back(page::ApproveCard{inputs.feature});
}

}  // namespace tasks
