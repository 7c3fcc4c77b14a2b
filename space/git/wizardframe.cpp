/*
 * Draws the wizard's frame: the current page, the stop confirmation under it, and the row of
 * buttons. Both drawing functions change the wizard through the press functions and append to the
 * same request list. They set closed to true when the wizard should go and never clear it, so the
 * caller must start it as false. The page function returns whether a text field has the focus,
 * which the button row needs to decide what Enter means.
 */
#include "space/git/wizardkit.h"
#include "space/git/wizardview.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"

namespace git {

namespace kit = wizard_kit;

std::string_view setup_wizard_title(const SetupWizard& wizard) {
    return wizard.existing_folder ? "Set up a stack" : "New project";
}

bool draw_setup_page(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests, bool& closed) {
    bool field = false;
    switch (wizard.page) {
        case WizardPage::wording: draw_setup_wording(ctx, wizard); break;
        case WizardPage::questions: field = draw_setup_questions(ctx, wizard, requests); break;
        case WizardPage::summary: draw_setup_summary(ctx, wizard, requests); break;
        case WizardPage::running: draw_setup_running(ctx, wizard); break;
    }
    // The confirmation is drawn below whichever page is showing; Cancel on the running page raises
    // the flag and "Keep going" lowers it.
    if (wizard.stop_confirmation) {
        quorl::AlertOptions ask;
        ask.kind = quorl::kToneDanger;
        ask.body = "Everything this setup made goes: the work folder, and what it put in the project's folder.";
        quorl::alert(ctx, "Stop and remove what was made?", ask);
        kit::open_row(ctx);
        quorl::ButtonOptions keep;
        keep.variant = quorl::kButtonGhost;
        if (quorl::label_button(ctx, "Keep going", keep)) wizard.stop_confirmation = false;
        quorl::ButtonOptions stop;
        stop.variant = quorl::kButtonDanger;
        stop.icon = kit::kGlyphTrash;
        // stop_and_remove runs on the click alone. When it returns false the wizard stays open,
        // and a later set-up report closes it through apply_setup_event.
        if (quorl::label_button(ctx, "Stop and remove", stop) && stop_and_remove(wizard, requests)) closed = true;
        quorl::end_container(ctx);
    }
    return field;
}

void draw_setup_buttons(quorl::Ctx& ctx, SetupWizard& wizard, bool field_focused, WizardRequests& requests,
                        bool& closed) {
    // Enter stands in for the page's primary button. It is ignored while a text field has the
    // focus, where it belongs to the text, and while the stop confirmation is waiting for an
    // answer.
    const bool enter = !field_focused && !wizard.stop_confirmation && ctx.key_presses[quorl::kKeyEnter];
    if (on_first_page(wizard)) {
        // The box is the reverse of the setting. With ask_setup_questions true it starts unticked;
        // a click ticks it, the setting becomes false, and that is saved along with the current
        // wording setting.
        bool ticked = !wizard.ask_setup_questions;
        if (quorl::checkbox(ctx, "Don't show again", ticked)) {
            wizard.ask_setup_questions = !ticked;
            requests.push_back(wizard_request::SaveSettings{wizard.ask_setup_questions, wizard.wording_setting});
        }
    }
    quorl::Style fill;
    fill.width = quorl::fill();
    // An empty node that takes the free width, so the buttons after it stand at the far end of the
    // row.
    quorl::open_node(ctx, fill);
    quorl::end_container(ctx);

    quorl::ButtonOptions ghost;
    ghost.variant = quorl::kButtonGhost;
    if (wizard.page == WizardPage::running) {
        const bool failed = wizard.run && wizard.run->failure;
        ghost.tooltip = failed ? "Remove what was made" : "Stop, and remove what was made";
        // Nothing stops yet: this raises the confirmation, whose own button does the work. The
        // same path serves a failed run, where it removes what was made.
        if (quorl::label_button(ctx, "Cancel", ghost)) wizard.stop_confirmation = true;
        if (failed) {
            quorl::ButtonOptions log;
            log.variant = quorl::kButtonOutline;
            log.icon = kit::kGlyphLog;
            if (quorl::label_button(ctx, "Open the log", log)) wizard.log_open = true;
            quorl::ButtonOptions retry;
            retry.variant = quorl::kButtonPrimary;
            retry.icon = kit::kGlyphRetry;
            if (quorl::label_button(ctx, "Retry", retry)) press_retry(wizard, requests);
        }
        // Back, Skip and the primary buttons below do not apply once a run has been handed over.
        return;
    }
    if (back_shown(wizard)) {
        quorl::ButtonOptions back = ghost;
        back.icon = kit::kGlyphBack;
        if (quorl::label_button(ctx, "Back", back)) press_back(wizard);
    }
    quorl::ButtonOptions skip;
    skip.variant = quorl::kButtonOutline;
    skip.tooltip = wizard.existing_folder ? "Leave the folder empty: not asked again here"
                                          : "Make the folder only: nothing is installed";
    if (quorl::label_button(ctx, "Skip", skip)) {
        press_skip(wizard, requests);
        closed = true;
        // The wizard is over, so no further button may act on it in this frame.
        return;
    }
    if (wizard.page == WizardPage::wording || wizard.page == WizardPage::questions) {
        quorl::ButtonOptions next;
        next.variant = quorl::kButtonPrimary;
        next.icon = kit::kGlyphNext;
        if (quorl::label_button(ctx, "Next", next) || enter) {
            // Clears the press so that whatever reads the key later in this frame does not act on
            // it a second time.
            if (enter) ctx.key_presses[quorl::kKeyEnter] = 0;
            press_next(wizard, requests);
        }
    } else if (wizard.page == WizardPage::summary) {
        const std::optional<std::string> problem = install_problem(wizard);
        quorl::ButtonOptions install;
        install.variant = quorl::kButtonPrimary;
        install.icon = kit::kGlyphPackage;
        install.disabled = problem.has_value();
        if (problem) install.tooltip = *problem;
        // Disabling the button stops clicks but not the Enter shortcut, so the problem is tested
        // here as well.
        if ((quorl::label_button(ctx, "Install & create", install) || enter) && !problem) {
            if (enter) ctx.key_presses[quorl::kKeyEnter] = 0;
            press_install(wizard, requests);
        }
    }
}

}  // namespace git
