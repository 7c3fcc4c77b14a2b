#pragma once
// The Manager chat in the main window: where its panel lies (a column at
// the right of the area below the title bar, which the panes and the
// project's page then leave free), what the panel is handed each frame,
// and the dialog of the Manager's files.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/panes/cards.h"
#include "plat/events.h"
#include "space/agents/conversation.h"
#include "space/views/space_models.h"

namespace app {

struct App;

// The panel's rectangle in window pixels, while the shown session's chat
// is open; none otherwise (no project, or the start page shows).
std::optional<core::Rect> manager_chat_rect(const App& app);
// The area the terminal cards are laid out in: the content area, less the
// chat's column while the chat is open.
core::Rect pane_content_rect(const App& app);
// The width, from the window's left edge, that the project's page may fill.
std::int32_t page_width(const App& app);

// The thread as the panel draws it.
std::vector<views::ChatItem> chat_items(const agents::Conversation& conversation);
// The panel's model for this frame; agent state 2 (no panel) while closed.
views::ManagerChatModel manager_chat_model(const App& app);

// Ctrl+Shift+M, the chat's own key, opens or closes it while a project is
// open, whatever has the keyboard. True when the key was taken.
bool manager_key(App& app, const std::variant<plat::KeyCode, std::string>& key);

// The "Manager prompt and project files" dialog, opened on the Manager
// prompt, CLAUDE.md or AGENTS.md, and index.md as they are on disk.
void open_manager_files(App& app);

}  // namespace app
