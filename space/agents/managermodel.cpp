#include "space/agents/managermodel.h"

#include <type_traits>
#include <variant>

namespace agents {

std::vector<views::ChatItem> chat_items(const agents::Conversation& conversation) {
    std::vector<views::ChatItem> items;
    items.reserve(conversation.messages.size());
    for (const agents::ChatMessage& message : conversation.messages) {
        std::visit(
            [&](const auto& m) {
                using T = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<T, agents::UserMessage>) {
                    items.push_back(views::ChatUser{m.text});
                } else if constexpr (std::is_same_v<T, agents::AssistantMessage>) {
                    items.push_back(views::ChatAnswer{m.blocks});
                } else if constexpr (std::is_same_v<T, agents::ThinkingMessage>) {
                    items.push_back(views::ChatThinking{m.text, m.done, m.elapsed, m.started});
                } else if constexpr (std::is_same_v<T, agents::ToolCallMessage>) {
                    views::ChatTool tool;
                    tool.name = m.name;
                    if (!m.input_text.empty()) tool.input = m.input_text;
                    // What the tool gave back is its result; the stream has no
                    // separate output for a call.
                    tool.result = m.output;
                    tool.finished = m.done;
                    tool.error = m.error;
                    tool.seconds = m.elapsed;
                    tool.started = m.started;
                    items.push_back(std::move(tool));
                } else {
                    items.push_back(views::ChatNotice{m.text});
                }
            },
            message);
    }
    return items;
}

views::ManagerChatModel manager_chat_model(const agents::ManagerChats& state, const agents::ManagerContext& context,
                                    const std::optional<core::Rect>& rect) {
    views::ManagerChatModel model;
    const agents::ManagerChat* chat = agents::shown_manager_chat(state, context);
    if (!rect || !chat) return model;
    const std::optional<agents::AgentKind> agent = agents::manager_chosen_agent(context);
    model.agent_state = agent ? 1 : 0;
    model.agent = agent == agents::AgentKind::Codex ? 1 : 0;
    model.rect = {rect->x, rect->y, rect->w, rect->h};
    model.installed[0] = context.tool(agents::AgentKind::ClaudeCode).has_value();
    model.installed[1] = context.tool(agents::AgentKind::Codex).has_value();
    const agents::Conversation& conversation = chat->session->conversation;
    model.thread = chat_items(conversation);
    model.revision = conversation.revision;
    model.busy = conversation.busy;
    // Every Manager start gets the read-only tool list: once one ran, it
    // ran read only.
    model.read_only = chat->set_up;
    if (agent) {
        for (const agents::ModelChoice& choice : agents::manager_models(state, *agent))
            model.models.push_back({choice.label, choice.description});
        model.model = static_cast<std::uint32_t>(agents::chosen_model_index(state, *agent));
    }
    return model;
}

views::ProjectFilesDialog manager_files_dialog(agents::PromptEditor editor) {
    views::ProjectFilesDialog dialog;
    for (agents::PromptTab& tab : editor.tabs) {
        dialog.saved.push_back(tab.content);
        dialog.files.push_back({std::move(tab.title), std::move(tab.file), std::move(tab.content), tab.from_file});
    }
    return dialog;
}

}  // namespace agents
