#pragma once
// Where the user picks a coding agent (Claude Code, agent 0, or Codex,
// agent 1): the rows of the title bar's "Agent" menu and of a card's
// "Choose coding agent" menu, the card's prompt bar with its agent button,
// and the page a Staging or Prod environment shows while it is upcoming.

#include <cstdint>
#include <optional>
#include <vector>

#include "space/views/actions.h"
#include "space/views/frame_input.h"
#include "space/views/space.h"  // HitRegion
#include "ui/ctx.h"

namespace views {

// The place an agent is to open in (a card) and the agent it uses now.
struct AgentTarget {
    std::uint64_t id = 0;
    std::uint32_t agent = 0;
};

// One row of an agent menu, as drawn.
struct AgentRow {
    std::uint32_t agent = 0;
    std::string_view label, right;
    bool enabled = true, checked = false;
};

// The rows for the flags: without a target both agents, to install; with
// one, the installed agents, to open.
std::vector<AgentRow> agent_rows(const ViewFlags& flags, const std::optional<AgentTarget>& target);

// Inside an open menu. Never true: "Custom…" is not offered yet.
bool agent_menu_items(quorl::Ctx& ctx, const ViewFlags& flags, const std::optional<AgentTarget>& target,
                      std::vector<OverlayAction>& actions);

// The agent a card's prompt bar shows, or none when neither is installed.
std::optional<std::uint32_t> shown_agent(const ViewFlags& flags);
// The button's height for a prompt rectangle this many pixels high.
float agent_button_height(std::int32_t prompt_pixels, float scale);

void card_prompt_bar(quorl::Ctx& ctx, std::uint64_t node, const core::Rect& prompt, const ViewFlags& flags, float scale,
                     std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits);
// True when nothing could be shown (no agent installed).
bool card_agent_chooser(quorl::Ctx& ctx, std::uint64_t node, const core::Rect& prompt, const ViewFlags& flags,
                        float scale, std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits);

// The status row's box while the environment is Staging or Prod; sets
// back_to_local when "Back to Local" was clicked.
void server_box(quorl::Ctx& ctx, const core::Rect& box, float radius, float scale, std::uint8_t environment,
                bool& back_to_local);
void upcoming_environment(quorl::Ctx& ctx, std::uint8_t environment, bool& back_to_local);

// The avatars of the agents at work: at most 3, 24 units.
void working_agents_stack(quorl::Ctx& ctx, const std::vector<std::string>& names);

// The texts of the upcoming page.
std::string upcoming_title(std::uint8_t environment);
std::string upcoming_text(std::uint8_t environment);

}  // namespace views
