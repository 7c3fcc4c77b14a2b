#pragma once
// The task box: where the user writes work for the project. What is sent
// becomes a backlog task that the Manager reads, to answer it or to plan it.
// Besides text it takes files, pasted pictures and links as chips, and "@"
// mentions of team agents and project files offered while the user types.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/crew.h"
#include "space/tasks/pageaction.h"
#include "ui/quorl.h"

namespace tasks {

// Kept by the station from frame to frame.
struct TaskBoxState {
    std::string text;
    std::vector<Attachment> attachments;
    // Handed over since the last frame (a saved picture, a picked file);
    // appended to the attachments at the start of the next frame.
    std::vector<Attachment> pending;
    std::int32_t selected_chip = -1;
    bool focus_request = false;  // one-shot: take the focus, cursor at the end
    bool has_focus = false;
};

// The "@" word that ends at the cursor: where its "@" stands (a byte
// index) and what follows it. None when the word is no mention.
struct MentionWord {
    std::size_t start = 0;
    std::string query;
    bool operator==(const MentionWord&) const = default;
};
std::optional<MentionWord> mention_at(std::string_view text, std::size_t cursor);

// A mention offered for a query: agents first, in team order, then files.
struct Suggestion {
    std::string text;
    std::optional<std::uint32_t> colour;  // an agent's colour
    bool operator==(const Suggestion&) const = default;
};
std::vector<Suggestion> mention_suggestions(const agents::Crew& crew, std::span<const std::string> files,
                                            std::string_view query);
inline constexpr std::size_t kFileSuggestions = 8;
// Paths whose name starts with the query, then those whose name holds it,
// then those whose path holds it; shorter and then bytewise first.
std::vector<std::string> file_suggestions(std::span<const std::string> files, std::string_view query,
                                          std::size_t limit);

// The text with the mention word replaced by "@" + the pick and a blank;
// the cursor stands after the blank.
struct EditedText {
    std::string text;
    std::size_t cursor = 0;
    bool operator==(const EditedText&) const = default;
};
EditedText insert_mention(std::string_view text, const MentionWord& word, std::size_t cursor,
                          std::string_view picked);

// When a paste inserted one web address alone, the text without it (and the
// blanks just before it, where it was pasted) and the address.
struct PastedLink {
    std::string text;
    std::string address;
    bool operator==(const PastedLink&) const = default;
};
std::optional<PastedLink> pasted_link(std::string_view before, std::string_view after);

inline constexpr std::size_t kTaskBoxChars = 8000;

// Read each frame.
struct TaskBoxInputs {
    bool agent_installed = false;
    const agents::Crew* crew = nullptr;
    std::span<const std::string> files;  // project-relative, "/" separators
    bool auto_on = false;                // the task store's switch
    float width = 0;                     // the box's logical width
};

// One frame of the task box with its mention list and the Auto switch.
void task_box(quorl::Ctx& ctx, const TaskBoxInputs& inputs, TaskBoxState& state, PageActions& actions);

}  // namespace tasks
