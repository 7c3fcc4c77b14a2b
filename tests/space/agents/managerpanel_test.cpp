#include "space/agents/managerpanel.h"

#include <gtest/gtest.h>

#include "tests/space/agents/manager_fixture.h"

TEST(ManagerPanel, ctrl_shift_m_opens_and_closes_the_chat_while_a_project_is_open) {
    TestManagerHost test;
    test.open("/tmp/shop");
    agents::ManagerChats state;
    const agents::ManagerHost host = test.host();
    const std::variant<plat::KeyCode, std::string> m = std::string("M");
    plat::ev::Modifiers modifiers{true, true, false};  // Shift and Ctrl
    EXPECT_TRUE(agents::manager_key(state, host, m, modifiers));
    ASSERT_EQ(state.chats.size(), 1u);
    EXPECT_TRUE(state.chats[0].shown);
    EXPECT_TRUE(agents::manager_key(state, host, std::string("m"), modifiers));
    EXPECT_FALSE(state.chats[0].shown);
    EXPECT_EQ(test.toggles, (std::vector<bool>{true, false})) << "the window hears of each, for the composer's focus";

    modifiers = {false, true, false};  // Ctrl+M alone is the terminal's
    EXPECT_FALSE(agents::manager_key(state, host, m, modifiers));
    modifiers = {true, true, false};
    EXPECT_FALSE(agents::manager_key(state, host, std::string("j"), modifiers));
    test.project.reset();
    EXPECT_FALSE(agents::manager_key(state, host, m, modifiers)) << "no project, no Manager";
}
