#include "space/agents/managermodel.h"

#include <gtest/gtest.h>

#include "space/agents/conversation.h"

namespace {

// The shown session of a project of one; no tool located.
struct ShownChat {
    core::Workspace project;
    agents::AgentToolPaths tools;
    agents::ManagerChats state;
    const core::Rect rect{872, 48, 400, 744};

    ShownChat() {
        project.folder = "/tmp/shop";
        project.name = "shop";
        project.sessions.resize(1);
        state.chats.resize(1);
    }
    agents::ManagerContext context() const { return {&project, agents::AgentKind::ClaudeCode, &tools}; }
};

}  // namespace

TEST(ManagerPanel, the_model_names_the_agent_its_install_and_what_the_manager_did) {
    ShownChat shown;
    EXPECT_EQ(agents::manager_chat_model(shown.state, shown.context(), std::nullopt).agent_state, 2u)
        << "closed: no panel";
    shown.state.chats[0].shown = true;

    struct Case {
        const char* session_agent;
        bool claude, codex;
        std::uint64_t state, agent;
    };
    const Case cases[] = {
        {"", false, false, 0, 0},       // nothing chosen, nothing installed
        {"", true, false, 1, 0},        // the located default
        {"", false, true, 1, 1},        // only Codex is there
        {"codex", false, false, 1, 1},  // chosen, still installing
        {"claude", false, true, 1, 0},
    };
    for (const Case& c : cases) {
        shown.project.sessions[0].manager.agent = c.session_agent;
        shown.tools[0] = c.claude ? std::optional<std::string>("/bin/claude") : std::nullopt;
        shown.tools[1] = c.codex ? std::optional<std::string>("/bin/codex") : std::nullopt;
        const views::ManagerChatModel m = agents::manager_chat_model(shown.state, shown.context(), shown.rect);
        EXPECT_EQ(m.agent_state, c.state) << c.session_agent << c.claude << c.codex;
        if (c.state == 1) {
            EXPECT_EQ(m.agent, c.agent) << c.session_agent << c.claude << c.codex;
        }
        EXPECT_EQ(m.installed[0], c.claude);
        EXPECT_EQ(m.installed[1], c.codex);
    }

    agents::ManagerChat& chat = shown.state.chats[0];
    views::ManagerChatModel m = agents::manager_chat_model(shown.state, shown.context(), shown.rect);
    EXPECT_FALSE(m.read_only) << "no Manager ran yet";
    EXPECT_FALSE(m.busy);
    ASSERT_TRUE(m.thread);
    EXPECT_TRUE(m.thread->empty());
    EXPECT_EQ(m.rect, shown.rect);
    chat.set_up = true;
    agents::push_user_message(chat.session->conversation, "what is it");
    chat.session->conversation.busy = true;
    m = agents::manager_chat_model(shown.state, shown.context(), shown.rect);
    EXPECT_TRUE(m.read_only);
    EXPECT_TRUE(m.busy);
    EXPECT_EQ(m.thread->size(), 1u);
    EXPECT_EQ(m.revision, chat.session->conversation.revision);
}

TEST(ManagerPanel, the_thread_keeps_each_message_as_its_kind) {
    agents::Conversation c;
    const auto started = agents::Clock::time_point{} + std::chrono::seconds(5);
    c.messages.push_back(agents::UserMessage{"where is main?"});
    c.messages.push_back(agents::ThinkingMessage{"  ", true, 1.5f, started});
    agents::ToolCallMessage read;
    read.name = "list_roles";
    read.output = "tester";
    read.done = true;
    read.elapsed = 0.25f;
    c.messages.push_back(read);
    agents::ToolCallMessage running;
    running.name = "Grep";
    running.input_text = "main";
    running.started = started;
    c.messages.push_back(running);
    c.messages.push_back(agents::AssistantMessage{"In **main.cpp**.", quorl::parse_markdown("In **main.cpp**.")});
    c.messages.push_back(agents::ErrorMessage{"Stopped."});

    const std::vector<views::ChatItem> items = agents::chat_items(c);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(std::get<views::ChatUser>(items[0]).text, "where is main?");
    const auto& thinking = std::get<views::ChatThinking>(items[1]);
    EXPECT_TRUE(thinking.finished);
    EXPECT_FLOAT_EQ(thinking.seconds, 1.5f);
    const auto& done = std::get<views::ChatTool>(items[2]);
    EXPECT_EQ(done.name, "list_roles");
    EXPECT_FALSE(done.input) << "an empty input is none";
    EXPECT_EQ(done.result, "tester");
    EXPECT_TRUE(done.finished);
    const auto& busy = std::get<views::ChatTool>(items[3]);
    EXPECT_EQ(busy.input, "main");
    EXPECT_FALSE(busy.result);
    EXPECT_FALSE(busy.finished);
    EXPECT_EQ(busy.started, started);
    EXPECT_FALSE(std::get<views::ChatAnswer>(items[4]).blocks.empty());
    EXPECT_EQ(std::get<views::ChatNotice>(items[5]).text, "Stopped.");
}
