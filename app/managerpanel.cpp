/*
 * Places the Manager chat in the window and turns its state into what the panel draws.
 * manager_chat_rect decides whether and where the chat shows; the panes' area and the page's width
 * are cut back from its left edge, so the three agree within a frame. manager_chat_model reads the
 * shown session's conversation without changing it. Opening the files dialog and toggling the chat
 * by key do change the App.
 */
#include "app/managerpanel.h"

#include <algorithm>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/manager.h"
#include "app/panes/pane.h"

namespace app {

namespace {

constexpr float chat_width = 400;  // units, at most half the content area
constexpr float chat_gap = 8;

// The shown session's chat, when it has been made; the const side of
// current_manager_chat, which makes the chats.
const agents::ManagerChat* shown_chat(const App& app) {
    if (!app.project.open) return nullptr;
    const std::size_t index = app.project.open->active_session;
    // The chats are made on first use, so the list can still be shorter than the sessions; that
    // counts as no chat.
    return index < app.manager_chats.size() ? &app.manager_chats[index] : nullptr;
}

core::Rect full_content(const App& app) { return content_rect(app.frame_width, app.frame_height, app.ui_scale); }

}  // namespace

std::optional<core::Rect> manager_chat_rect(const App& app) {
    const agents::ManagerChat* chat = shown_chat(app);
    if (!chat || !chat->shown) return std::nullopt;
    const core::Rect content = full_content(app);
    // With 400 pixels wanted, a content area 1200 wide gives min(400, 600) = 400, and one 700 wide
    // gives 350, so at least half is left for the rest.
    const std::int32_t width = std::min(px(chat_width, app.ui_scale), content.w / 2);
    if (width <= 0 || content.h <= 0) return std::nullopt;
    return core::Rect{content.x + content.w - width, content.y, width, content.h};
}

core::Rect pane_content_rect(const App& app) {
    core::Rect content = app_pane_area(app);
    // The width runs from the area's own left edge to the gap before the chat. With the chat at
    // 800, a gap of 8 and the area starting at 10, it is 782; it stops at 0 when no room is left.
    if (auto chat = manager_chat_rect(app)) content.w = std::max(0, chat->x - px(chat_gap, app.ui_scale) - content.x);
    return content;
}

std::int32_t page_width(const App& app) {
    // Measured from the window's edge, so the chat's x less the gap is already the width: 800 - 8
    // = 792.
    if (auto chat = manager_chat_rect(app)) return std::max(0, chat->x - px(chat_gap, app.ui_scale));
    return app.frame_width;
}

// Gives one item per message, in the same order. The whole thread is copied at each call, so the
// items stay valid when the conversation changes.
std::vector<views::ChatItem> chat_items(const agents::Conversation& conversation) {
    std::vector<views::ChatItem> items;
    items.reserve(conversation.messages.size());
    for (const agents::ChatMessage& message : conversation.messages) {
        std::visit(
            [&](const auto& m) {
                using T = std::decay_t<decltype(m)>;
                // The choice must be made at compile time: the message types have different
                // members, and a plain if would have to compile each branch for each type.
                if constexpr (std::is_same_v<T, agents::UserMessage>) {
                    items.push_back(views::ChatUser{m.text});
                } else if constexpr (std::is_same_v<T, agents::AssistantMessage>) {
                    items.push_back(views::ChatAnswer{m.blocks});
                } else if constexpr (std::is_same_v<T, agents::ThinkingMessage>) {
                    items.push_back(views::ChatThinking{m.text, m.done, m.elapsed, m.started});
                } else if constexpr (std::is_same_v<T, agents::ToolCallMessage>) {
                    views::ChatTool tool;
                    tool.name = m.name;
                    // An empty input is left unset instead of being passed on as an empty text.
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
                    // Takes each remaining message type, so a newly added one lands here and must
                    // have a text member, or get its own branch above.
                    items.push_back(views::ChatNotice{m.text});
                }
            },
            message);
    }
    return items;
}

views::ManagerChatModel manager_chat_model(const App& app) {
    views::ManagerChatModel model;
    const std::optional<core::Rect> rect = manager_chat_rect(app);
    const agents::ManagerChat* chat = shown_chat(app);
    // While the chat is closed the model goes back with its defaults, which the panel takes as
    // nothing to show.
    if (!rect || !chat) return model;
    const std::optional<agents::AgentKind> agent = manager_chosen_agent(app);
    model.agent_state = agent ? 1 : 0;
    // Also 0 when no agent is chosen, so it means something only together with agent_state 1.
    model.agent = agent == agents::AgentKind::Codex ? 1 : 0;
    model.rect = {rect->x, rect->y, rect->w, rect->h};
    // Uses the order of the located tools: 0 is Claude Code, 1 is Codex.
    for (std::size_t i = 0; i < 2; ++i) model.installed[i] = app.work.tools.located[i].has_value();
    const agents::Conversation& conversation = chat->session->conversation;
    model.thread = chat_items(conversation);
    model.revision = conversation.revision;
    model.busy = conversation.busy;
    // Every Manager start gets the read-only tool list: once one ran, it
    // ran read only.
    model.read_only = chat->set_up;
    return model;
}

void open_manager_files(App& app) {
    open_prompt_editor(app);
    // open_prompt_editor leaves its result in app.prompt_editor. Taking it out at once reuses its
    // file reading without leaving that editor open beside the dialog.
    std::optional<PromptEditor> editor = std::exchange(app.prompt_editor, std::nullopt);
    if (!editor) return;
    views::ProjectFilesDialog dialog;
    for (PromptTab& tab : editor->tabs) {
        // Copied before the next line moves the content away; swapped, the saved text would be
        // lost. Both lists keep the tabs' order, so an index means the same file in each.
        dialog.saved.push_back(tab.content);
        dialog.files.push_back({std::move(tab.title), std::move(tab.file), std::move(tab.content), tab.from_file});
    }
    app.overlay.project_files = std::move(dialog);
    app.overlay.dirty = true;
}

bool manager_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    const auto* text = std::get_if<std::string>(&key);
    // The letter may arrive in either case, as Shift and Caps Lock both affect it. Keys that come
    // as a KeyCode are not taken.
    if (!text || (*text != "m" && *text != "M")) return false;
    // Without an open project the key is not taken, so it stays free for whatever has the
    // keyboard.
    if (!app.modifiers.control || !app.modifiers.shift || app.modifiers.alt || !app.project.open) return false;
    dispatch(app, views::act::ToggleManager{});
    return true;
}

}  // namespace app
