#include "space/agents/workerlist.h"

#include <gtest/gtest.h>

TEST(WorkerList, lists_each_pane_with_its_agent_folder_and_state) {
    using agents::AgentKind;
    EXPECT_EQ(agents::workers_tool_answer({}), "[]");
    EXPECT_EQ(agents::workers_tool_answer({{"shell", AgentKind::None, "", false},
                                           {"claude", AgentKind::ClaudeCode, "C:\\work\\a \"b\"", true},
                                           {"codex", AgentKind::Codex, "/w", false}}),
              "[{\"kind\":\"shell\",\"agent\":null,\"folder\":null,\"state\":\"idle\"},"
              "{\"kind\":\"claude\",\"agent\":\"claude\",\"folder\":\"C:\\\\work\\\\a \\\"b\\\"\",\"state\":\"working\"},"
              "{\"kind\":\"codex\",\"agent\":\"codex\",\"folder\":\"/w\",\"state\":\"idle\"}]");
}
