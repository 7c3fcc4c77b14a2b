#pragma once
// The Manager's answer card on the project page, and the prompt panel that
// holds the team room above the task box.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "space/tasks/cardactions.h"
#include "space/tasks/teamview.h"
#include "ui/quorl.h"
#include "ui/widgets/markdown.h"

namespace tasks {

// Below this available height the card is compact.
inline constexpr float kCompactAnswerHeight = 240;

struct PendingAnswer {
    std::string question;
    std::string answer;
    std::span<const quorl::MarkdownBlock> blocks;  // the answer parsed
    std::uint64_t id = 0;
    bool read_only = false;  // the Manager only read the code to answer
};

struct AnswerInputs {
    float available_height = 400;
    float corner_radius = 12;
    quorl::Colour background = 0;
};

// The reply field's text: emptied whenever another answer is shown.
struct AnswerState {
    std::uint64_t shown = 0;
    std::string reply;
};

void answer_card(quorl::Ctx& ctx, const AnswerInputs& inputs, const PendingAnswer& answer, AnswerState& state,
                 CardActions& actions);
// The body's most height for an available height.
float answer_body_height(float available_height);

// The panel under the Workstation: the team room, then the task box (drawn
// by `task_box`, which the page hands in).
struct PromptInputs {
    float min_height = 120;
    float corner_radius = 12;
    quorl::Colour outline = 0;
    std::uint32_t project_colour = 0x3A3F4B;
};
void prompt_panel(quorl::Ctx& ctx, const PromptInputs& inputs, const agents::Crew& crew, const std::vector<bool>& busy,
                  std::span<const std::optional<std::uint32_t>> slot_tasks, std::uint8_t default_kind,
                  TeamState& team, const std::function<void(quorl::Ctx&)>& task_box,
                  agents::AvatarMotion* flights = nullptr);
// The panel's outline: stronger while the pointer is over it or the task
// box has the keyboard.
quorl::Colour prompt_outline(const quorl::Ctx& ctx);

}  // namespace tasks
