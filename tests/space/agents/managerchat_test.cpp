#include "space/agents/managerchat.h"

#include <gtest/gtest.h>

#include "space/agents/conversation.h"

using agents::AgentKind;

TEST(ManagerChat, the_wanted_agent_falls_back_to_a_located_tool) {
    constexpr auto C = AgentKind::ClaudeCode, X = AgentKind::Codex, N = AgentKind::None;
    struct Case {
        AgentKind session, preferred;
        bool claude, codex;
        std::optional<AgentKind> wanted;
    };
    const Case cases[] = {
        {X, C, true, true, X},   // the session's own choice
        {C, X, false, true, X},  // not located: the default
        {N, X, true, true, X},
        {N, X, true, false, C},  // the default missing too: Claude Code
        {X, X, true, false, C},
        {C, C, false, true, X},
        {N, C, false, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(agents::wanted_manager_agent(c.session, c.preferred, c.claude, c.codex), c.wanted)
            << int(c.session) << " " << int(c.preferred) << " " << c.claude << c.codex;
}

TEST(ManagerChat, the_activity_log_keeps_its_newest_lines_within_its_bounds) {
    agents::ManagerChat chat;
    for (int i = 0; i < 130; ++i) agents::append_activity_line(chat, "line " + std::to_string(i));
    ASSERT_EQ(chat.activity.size(), agents::kActivityLines);
    EXPECT_EQ(chat.activity.front(), "line 30");
    agents::append_activity_line(chat, std::string(8000, 'x'));
    std::size_t bytes = 0;
    for (const auto& line : chat.activity) bytes += line.size();
    EXPECT_LE(bytes, agents::kActivityBytes);
    EXPECT_EQ(chat.activity.back().size(), 8000u);
}

TEST(ManagerChat, only_the_four_prompt_files_are_saved_and_the_built_in_prompt_is_whole) {
    for (const char* name : {"index.md", "CLAUDE.md", "AGENTS.md", ".tessaloo/manager.md"})
        EXPECT_TRUE(agents::is_prompt_file(name)) << name;
    for (const char* name : {"README.md", "claude.md", "../index.md", ".tessaloo/../index.md", "", "/index.md"})
        EXPECT_FALSE(agents::is_prompt_file(name)) << name;
    EXPECT_EQ(agents::kBuiltInManagerPrompt.size(), 714u);
    EXPECT_TRUE(agents::kBuiltInManagerPrompt.starts_with("# Manager\n\nYou are the manager"));
    EXPECT_TRUE(agents::kBuiltInManagerPrompt.ends_with("a short prompt for it they can paste.\n"));
}

TEST(ManagerChat, a_stop_during_a_turn_ends_it_with_stopped) {
    agents::ManagerChat chat;
    agents::push_user_message(chat.session->conversation, "hi");
    ASSERT_TRUE(chat.turn());
    agents::stop_manager_process(chat);
    EXPECT_FALSE(chat.turn());
    ASSERT_EQ(chat.session->conversation.messages.size(), 2u);
    EXPECT_EQ(std::get<agents::ErrorMessage>(chat.session->conversation.messages.back()).text, "Stopped.");
    agents::stop_manager_process(chat);  // idle: nothing more
    EXPECT_EQ(chat.session->conversation.messages.size(), 2u);
}
