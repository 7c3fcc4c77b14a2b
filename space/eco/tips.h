#pragma once
// The tip cards Eco Mode offers from the recent sessions and the measures,
// and the two prompt classifiers: is a prompt a mechanical chore, and what
// kind of work a session was started for.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/eco/action.h"

namespace eco {

struct EcoState;

struct TipButton {
    std::string label;
    EcoAction action;
};

struct TipCard {
    std::string key;  // "{kind}:{suffix}"
    std::string kind;  // "fresh", "chore", "model", "lean", "quiet"
    std::string title;
    std::string body;
    std::optional<TipButton> button;
};

enum class ChoreJob : std::uint8_t { formatting, lint_fixing, renaming, commit, rerunning_tests };
enum class PromptKind : std::uint8_t { tests_and_builds, bug_fixes, features, refactors, questions, chores, other };

std::string_view prompt_kind_label(PromptKind kind);

// Words are runs of letters, digits and `-`.
bool has_word(std::string_view text, std::initializer_list<std::string_view> list);
std::optional<ChoreJob> chore_kind(std::string_view text);
PromptKind prompt_kind(std::string_view text);

// The cards for the state at `now`, muted kinds and dismissed keys left out.
std::vector<TipCard> tip_cards(const EcoState& state, std::uint64_t now);

}  // namespace eco
