#pragma once
// Help decide: the user describes the app in a sentence and Claude picks an
// answer for each question from the stack catalogue, with one line of why.
// The prompt sent, how the answer is read (only keys of the catalogue, only
// choices the current answers show) and applied, and the card that asks.

#include <string>
#include <string_view>
#include <vector>

#include "space/git/stack.h"
#include "space/git/wizard.h"
#include "ui/ctx.h"

namespace git {

// One usable line of Claude's answer: a question, its choices (at least
// one), and the why (possibly empty).
struct HelpDecideLine {
    std::string question;
    std::vector<std::string> keys;
    std::string why;
    friend bool operator==(const HelpDecideLine&, const HelpDecideLine&) = default;
};

std::string help_decide_prompt(std::string_view description);
std::vector<HelpDecideLine> parse_help_decide_answer(std::string_view text);
// Applies the lines in catalogue order, each only when the answers as they
// stand show every key it names; the suggestions recorded, in that order.
std::vector<Suggestion> apply_help_decide_answer(SetupAnswers& answers, const std::vector<HelpDecideLine>& lines);
// The run's whole output: the answers change, the suggestions are replaced
// and the card says how many were made.
void apply_help_decide_result(SetupWizard& wizard, std::string_view text);

inline constexpr std::string_view kNoClaudeText = "Claude Code isn't installed: pick the answers yourself.";

// The card on the first questions page; true while its field holds the
// keyboard (Enter then belongs to it, not to Next).
bool draw_help_decide(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests);

}  // namespace git
