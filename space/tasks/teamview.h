#pragma once
// The agents of a project as the page shows them: the team room of free
// agents in the prompt panel, and the Agents sheet with the team's list, the
// editor of one agent and the confirmation of a removal. The crew changes
// only on Save, Add and Remove; each then asks for agents.json to be saved.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "space/agents/avatar.h"
#include "space/agents/crew.h"
#include "space/tasks/cardactions.h"
#include "space/tasks/store.h"
#include "ui/quorl.h"

namespace tasks {

inline constexpr float kNarrowTeamPanel = 520;

// The page's part of the Agents sheet, kept between frames.
struct TeamState {
    bool sheet_open = false;
    std::size_t selected = 0;  // agent slot: 0 the Manager
    std::optional<agents::CrewMember> edit;
    std::size_t edit_slot = 0;
    std::optional<std::size_t> pending_removal;
    std::optional<std::string> refusal;  // why the last removal could not be done
    float last_room_width = 0;
};

// Borrowed for one frame.
struct TeamView {
    agents::Crew* crew = nullptr;
    TaskStore* store = nullptr;
    std::vector<bool> busy;                            // by slot
    std::vector<std::optional<std::uint32_t>> at_work;  // by slot: the task its agent is on
    std::uint8_t default_kind = 2;                     // 0 Claude Code, 1 Codex, 2 none
    bool claude_installed = false;
    bool codex_installed = false;
    float sheet_width = 720;
    float body_height = 420;
};

// Whether the edit copy holds anything the saved record does not.
bool agent_changed(const agents::CrewMember& edit, const agents::CrewMember* saved);
// The File access hint for the chosen access and the approvals in force.
std::string_view access_hint(bool edit_access, bool approvals);

// Answers whether the Agents button was pressed. `ground` is the colour the
// room is drawn on (0: the theme's own surface); its names stay readable on it.
// With `flights`, an agent stays in the room until its flight leaves, its
// place is kept empty while it is away, and the room records where each
// agent rests for the flights.
bool team_room(quorl::Ctx& ctx, const agents::Crew& crew, const std::vector<bool>& busy,
               std::span<const std::optional<std::uint32_t>> slot_tasks, std::uint8_t default_kind, TeamState& state,
               quorl::Colour ground, agents::AvatarMotion* flights = nullptr);

void agents_sheet(quorl::Ctx& ctx, TeamView& view, TeamState& state, CardActions& actions);
// The inside of the sheet, drawn into the dialog shell's body column: the
// team panel and the editor.
void agents_sheet_body(quorl::Ctx& ctx, TeamView& view, TeamState& state, float width, CardActions& actions);

}  // namespace tasks
