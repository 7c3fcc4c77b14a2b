#pragma once
// What the Manager chat panel and the Manager's files dialog show, made
// from the Manager's state: the thread as the panel draws it, the panel's
// model for a frame, and the dialog opened on the prompt editor's files.

#include <optional>
#include <vector>

#include "core/rect.h"
#include "space/agents/conversation.h"
#include "space/agents/managerstate.h"
#include "space/views/overlay.h"
#include "space/views/space_models.h"

namespace agents {

// The thread as the panel draws it.
std::vector<views::ChatItem> chat_items(const agents::Conversation& conversation);
// The panel's model for this frame, at `rect` (none while the chat is
// closed); agent state 2 (no panel) while closed.
views::ManagerChatModel manager_chat_model(const agents::ManagerChats& state, const agents::ManagerContext& context,
                                    const std::optional<core::Rect>& rect);
// The "Manager prompt and project files" dialog on the editor's files as
// they were read.
views::ProjectFilesDialog manager_files_dialog(agents::PromptEditor editor);

}  // namespace agents
