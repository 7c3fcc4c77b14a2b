#include "space/agents/managerstate.h"

#include <gtest/gtest.h>

// What the workspace keeps of the sessions' Manager chats.

TEST(ManagerChatsKept, each_sessions_open_chat_and_conversation_come_back_with_their_agent) {
    core::Workspace record = core::new_workspace("/tmp/shop");
    record.sessions.resize(3);
    agents::ManagerChats live;
    live.chats.resize(2);  // the third session's chat was never made
    live.chats[0].shown = true;
    live.chats[0].agent = agents::AgentKind::Codex;
    live.chats[0].session->conversation.session_id = "thread-1";
    live.chats[1].session->conversation.session_id = "sess-2";  // closed, still going on
    record.sessions[2].manager.open = true;                      // as the file said
    agents::keep_manager_chats(live, record);

    EXPECT_TRUE(record.sessions[0].manager.open);
    EXPECT_TRUE(record.sessions[0].manager.session);
    EXPECT_EQ(record.sessions[0].manager.conversation, (core::ManagerConversation{"codex", "thread-1"}));
    EXPECT_FALSE(record.sessions[1].manager.open);
    EXPECT_EQ(record.sessions[1].manager.conversation, (core::ManagerConversation{"claude", "sess-2"}));
    EXPECT_TRUE(record.sessions[2].manager.open) << "a chat not made yet leaves its session as it was";

    agents::ManagerChats again;
    agents::restore_manager_chats(again, record);
    ASSERT_EQ(again.chats.size(), 3u);
    EXPECT_TRUE(again.chats[0].shown);
    EXPECT_EQ(again.chats[0].agent, agents::AgentKind::Codex);
    EXPECT_EQ(again.chats[0].session->conversation.session_id, "thread-1");
    EXPECT_FALSE(again.chats[1].shown);
    EXPECT_EQ(again.chats[1].session->conversation.session_id, "sess-2");
    EXPECT_TRUE(again.chats[2].shown);
    EXPECT_FALSE(again.chats[2].session->conversation.session_id);

    // A chat started afresh keeps no conversation in the file.
    again.chats[0].session->conversation.session_id.reset();
    agents::keep_manager_chats(again, record);
    EXPECT_FALSE(record.sessions[0].manager.session);
    EXPECT_FALSE(record.sessions[0].manager.conversation);
}

TEST(ManagerChatsKept, a_conversation_is_taken_back_only_with_its_flag_and_an_id_the_agent_could_have_given) {
    struct Case {
        bool session;
        const char* id;
        bool kept;
    };
    const Case cases[] = {{true, "sess-1", true}, {false, "sess-1", false}, {true, "-p", false},
                          {true, "a b", false},   {true, "x;rm", false}};
    for (const Case& c : cases) {
        core::Workspace record = core::new_workspace("/tmp/shop");
        record.sessions[0].manager.session = c.session;
        record.sessions[0].manager.conversation = core::ManagerConversation{"claude", c.id};
        agents::ManagerChats state;
        agents::restore_manager_chats(state, record);
        ASSERT_EQ(state.chats.size(), 1u);
        EXPECT_EQ(state.chats[0].session->conversation.session_id.has_value(), c.kept) << c.id;
    }
}
