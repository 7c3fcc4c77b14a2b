#pragma once
// The Manager chat panel of a space: a header (title, "Read only", New chat,
// Close), the thread of the user's messages and the agent's answers,
// thinking and tool calls, a composer, and a footer with the Manager's files
// and the API key command. Without an installed agent it offers to install
// one. Every request leaves as an action.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "space/views/actions.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace agents {

// Draws the panel at the model's rect; the window calls it through the
// space's Manager chat slot (views::ManagerChatDraw).
void place_manager_chat(quorl::Ctx& ctx, const views::ManagerChatModel& model, float scale,
                        std::vector<views::OverlayAction>& actions, std::vector<views::HitRegion>& hits,
                        views::SpaceViewState& state);

// ---- rules ----

std::string_view tool_icon(std::string_view tool);
// Composer rows by the panel's height in units: 6 from 640, 4 from 420,
// 2 from 300, else 1.
int composer_rows(float height);
std::string composer_placeholder(const views::ManagerChatModel& model);
// Whether "Working…" follows the thread: while busy, unless the last item
// shows its own progress.
bool shows_working(const views::ManagerChatModel& model);
std::string_view agent_name(std::uint64_t agent);

}  // namespace agents
