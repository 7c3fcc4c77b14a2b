#pragma once
// The set-up wizard as it is drawn: the dialog, its four pages and its
// button bar. Each frame changes only the wizard record and its request
// list; the App carries the requests out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/wizard.h"
#include "ui/ctx.h"

namespace git {

// A column across the page: the title, then the subtitle when there is one.
void page_heading(quorl::Ctx& ctx, std::string_view title, std::optional<std::string_view> subtitle = std::nullopt);

void draw_setup_wording(quorl::Ctx& ctx, SetupWizard& wizard);
// True while Help decide's field holds the keyboard.
bool draw_setup_questions(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests);
void draw_setup_question(quorl::Ctx& ctx, SetupWizard& wizard, const StackQuestion& question);
void draw_setup_summary(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests);
void draw_setup_running(quorl::Ctx& ctx, SetupWizard& wizard);

// "Suggested", "Recommended" or nothing, and the detail line of a choice.
std::string choice_detail_line(const StackChoice& choice, bool plain);
// The question's title in the wording in effect.
std::string wizard_question_title(const SetupWizard& wizard, const StackQuestion& question);

// Help decide's card on the first questions page; true while its field
// holds the keyboard (Enter then belongs to it, not to Next).
bool draw_help_decide(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests);

// The page body and the stop confirmation; true while Help decide's field
// holds the keyboard.
bool draw_setup_page(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests, bool& closed);
// The button bar; `field_focused` keeps Enter from pressing Next.
void draw_setup_buttons(quorl::Ctx& ctx, SetupWizard& wizard, bool field_focused, WizardRequests& requests,
                        bool& closed);
// The dialog's title: "Set up a stack" for a folder that is there, else "New project".
std::string_view setup_wizard_title(const SetupWizard& wizard);

}  // namespace git
