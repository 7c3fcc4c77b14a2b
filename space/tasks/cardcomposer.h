#pragma once
// The card panel's prompt box: a question about one map card for one of the
// coding agents running in the open space's terminals, with pictures, files
// and links as chips. Every card keeps its own unsent text and chips while
// the user looks at other cards.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/tasks/pageaction.h"
#include "ui/quorl.h"

namespace tasks {

// A terminal running a coding agent, as the composer offers it.
struct AgentChoice {
    std::string name;    // the pane's title
    std::string detail;  // the agent, "Claude Code" or "Codex"
    bool operator==(const AgentChoice&) const = default;
};

struct PendingPrompt {
    std::string text;
    std::vector<Attachment> attachments;
    std::int32_t removed_chip = -1;
};

// Kept by the page between frames.
struct CardComposerState {
    std::map<std::string, PendingPrompt, std::less<>> prompts;  // by card key
    // Handed over since the last frame (a pasted picture, picked files): they
    // join the prompt of the card the composer shows next.
    std::vector<Attachment> pending;
    std::int32_t agent = 0;  // the chosen agent's place in the list
};

inline constexpr std::size_t kCardPromptChars = 8000;
inline constexpr std::int32_t kComposerMaxRows = 10;

// The text area's rows for `h` logical pixels: 20 a row after 64 for the
// frame and toolbar and 36 for a chip row, from 1 to 10.
std::int32_t composer_rows(float h, bool chips);

// One frame of the composer for the card; raises paste_picture (Ctrl+V),
// attach_files and ask_about_card.
void card_composer(quorl::Ctx& ctx, std::span<const AgentChoice> agents, CardComposerState& state,
                   std::string_view title, std::string_view key, float h, PageActions& actions);

}  // namespace tasks
