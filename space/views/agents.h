#pragma once
// Where the user installs a coding agent (Claude Code, agent 0, or Codex,
// agent 1): the rows of the title bar's "Agent" menu; and the page a Staging
// or Prod environment shows while it is upcoming.

#include <cstdint>
#include <vector>

#include "space/views/actions.h"
#include "space/views/frame_input.h"
#include "ui/ctx.h"

namespace views {

// One row of an agent menu, as drawn.
struct AgentRow {
    std::uint32_t agent = 0;
    std::string_view label, right;
    bool enabled = true, checked = false;
};

// Both agents, each to install unless it is installed.
std::vector<AgentRow> agent_rows(const ViewFlags& flags);

// Inside an open menu. Never true: "Custom…" is not offered yet.
bool agent_menu_items(quorl::Ctx& ctx, const ViewFlags& flags, std::vector<OverlayAction>& actions);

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
