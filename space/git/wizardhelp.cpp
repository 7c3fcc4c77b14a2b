/*
 * Draws the Help Decide part of the first question page: its heading, the field for describing the
 * app, and a button that asks or stops. Asking and stopping each leave a request and change
 * wizard.help.state at once, so the next frame already shows the other button. The result tells
 * the caller whether the field has the focus.
 */
#include "core/names.h"
#include "space/git/helpdecide.h"
#include "space/git/wizardkit.h"
#include "space/git/wizardview.h"
#include "ui/widgets/button.h"
#include "ui/widgets/field.h"
#include "ui/widgets/progress.h"

namespace git {

namespace kit = wizard_kit;

bool draw_help_decide(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests) {
    kit::open_row(ctx);
    quorl::icon_glyph(ctx, kit::kGlyphSparkles, 14, quorl::theme_marker(6));
    quorl::label(ctx, "Help Decide", kit::strong(13));
    quorl::label(ctx, "optional", kit::text(12, 6, true));
    quorl::end_container(ctx);

    // Computed with the same label and in the same id scope as the text area below, or the ids
    // would not match. Zero means that nothing has the focus.
    const bool focused = ctx.focused_id != 0 && ctx.focused_id == quorl::id_from_label(ctx, "setup-idea");
    quorl::TextFieldOptions field;
    field.placeholder = "Describe your app, I'll propose a stack. \"A site where my team books meeting rooms\"";
    field.area_height = 56;
    const std::uint32_t response = quorl::text_area(ctx, "setup-idea", wizard.description, field);

    kit::open_row(ctx);
    if (wizard.help.state == HelpDecide::State::Running) {
        quorl::spinner(ctx, 14, quorl::theme_marker(6));
        quorl::label(ctx, "Claude is picking from the table\xE2\x80\xA6", kit::text(12, 6, true));
        quorl::ButtonOptions stop;
        stop.variant = quorl::kButtonGhost;
        if (quorl::label_button(ctx, "Stop##help", stop)) {
            requests.push_back(wizard_request::StopHelpDecide{});
            // Set without waiting for the job to end: pass_waiting_results drops an answer that
            // arrives when the state is not Running.
            wizard.help.state = HelpDecide::State::Idle;
        }
    } else {
        // White space alone counts as no description. The request carries this trimmed copy, while
        // the field keeps the text as typed.
        const std::string description(core::trim_white_space(wizard.description));
        quorl::ButtonOptions ask;
        ask.variant = quorl::kButtonOutline;
        ask.icon = kit::kGlyphSparkles;
        ask.disabled = description.empty();
        ask.tooltip = description.empty()
                          ? std::string_view("Describe the app first")
                          : std::string_view("Claude picks an answer for each question, with one line of why (Ctrl+Enter)");
        const bool clicked = quorl::label_button(ctx, "Help decide", ask);
        // Submitting from the keyboard does not pass through the button, so its disabled state is
        // no guard and emptiness is tested again.
        if (!description.empty() && (clicked || (response & quorl::kFieldSubmitted))) {
            requests.push_back(wizard_request::HelpDecide{description});
            wizard.help.state = HelpDecide::State::Running;
        }
    }
    quorl::end_container(ctx);
    if (wizard.help.state == HelpDecide::State::Message) quorl::label(ctx, wizard.help.message, kit::text(12, 6));
    // focused was read before the text area ran, so a focus gained in this very frame is added
    // from the response.
    return focused || (response & quorl::kFieldFocusGained);
}

}  // namespace git
