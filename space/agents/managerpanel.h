#pragma once
// The Manager chat's panel in the main window: a column at the right of the
// area below the title bar, which the panes and the project's page then
// leave free, opened and closed by its own key.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/rect.h"
#include "plat/events.h"
#include "space/agents/managerstate.h"

namespace agents {

// The panel's rectangle in window pixels, while the shown session's chat is
// open: at the right of `content` (the area below the title bar), 400 units
// wide and at most half of it; none otherwise.
std::optional<core::Rect> manager_chat_rect(const ManagerChats& state, const ManagerContext& context,
                                            const core::Rect& content, float scale);
// Where what lies at the panel's left ends: a gap before it.
std::int32_t left_of_manager_chat(const core::Rect& chat, float scale);

// Opens or closes the shown session's chat; nothing without an open project.
void toggle_manager_chat(ManagerChats& state, const ManagerHost& host);

// Ctrl+Shift+M, the chat's own key, opens or closes it while a project is
// open, whatever has the keyboard. True when the key was taken.
bool manager_key(ManagerChats& state, const ManagerHost& host, const std::variant<plat::KeyCode, std::string>& key,
                 const plat::ev::Modifiers& modifiers);

}  // namespace agents
