#pragma once
// Help decide: the user describes the app in a sentence and Claude Code picks
// an answer for each question of the stack catalogue, with one line of why.
// The prompt, the reading of Claude's answer and its applying to the set-up
// answers; pure computation (the run itself is in helprun.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/stack.h"

namespace git {

// One usable line of Claude's answer: a question, its choice keys (at least
// one; several only for the multiple question) and the why (may be empty).
struct HelpDecideLine {
    std::string question;
    std::vector<std::string> keys;
    std::string why;
    friend bool operator==(const HelpDecideLine&, const HelpDecideLine&) = default;
};

// A question whose answer Help decide set, shown with "Suggested" marks.
struct SetupSuggestion {
    std::string question;
    std::string why;
    friend bool operator==(const SetupSuggestion&, const SetupSuggestion&) = default;
};

// The Help decide part of the set-up wizard: idle, Claude is picking, or a
// message under the card; and the suggestions of the last answer.
struct HelpDecide {
    enum class State : std::uint8_t { Idle, Running, Message };
    State state = State::Idle;
    std::string message;  // while the state is Message
    std::vector<SetupSuggestion> suggestions;
};

inline constexpr std::string_view kClaudeNotInstalled = "Claude Code isn't installed: pick the answers yourself.";
inline constexpr std::string_view kNothingSuggested =
    "Claude's answer named nothing from the table. Pick the answers yourself, or describe it again.";

// The prompt for the description: pick only from the listed keys, read and
// change no files, one "<key>: <choice key> | <why>" line a question.
std::string help_decide_prompt(std::string_view description);

// The usable lines of Claude's answer, in the order of the text.
std::vector<HelpDecideLine> parse_help_decide_answer(std::string_view text);

// Applies the lines in catalogue order, each only when all its keys are
// shown under the answers as they stand then; the suggestions of those applied.
std::vector<SetupSuggestion> apply_help_decide_answer(SetupAnswers& answers, const std::vector<HelpDecideLine>& lines);

// Claude's whole answer applied: the suggestions replace the earlier ones
// and the message says how many there are.
void apply_help_decide_result(HelpDecide& help, SetupAnswers& answers, std::string_view text);

// A run that did not happen or did not end well: the message says why.
void help_decide_failed(HelpDecide& help, std::string message);

}  // namespace git
