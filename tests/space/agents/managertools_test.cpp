#include "space/agents/managertools.h"

#include <gtest/gtest.h>

#include <thread>

#include "term/uireply.h"
#include "tests/space/agents/manager_fixture.h"

namespace {

// A project of two sessions, the second shown, whose two terminals the
// window hands the tools.
TestManagerHost project_host() {
    TestManagerHost test;
    test.open("/work/shop", 2);
    test.project->active_session = 1;
    test.workers = {{"shell", agents::AgentKind::None, "/work/shop", false},
                    {"claude", agents::AgentKind::ClaudeCode, "/work/shop/api", true}};
    return test;
}

}  // namespace

TEST(ManagerTools, answer_from_the_open_project_and_its_shown_session) {
    TestManagerHost test = project_host();
    const agents::ManagerHost host = test.host();
    EXPECT_EQ(agents::answer_manager_tool(host, {"2", "0", "list_workers"}),
              "[{\"kind\":\"shell\",\"agent\":null,\"folder\":\"/work/shop\",\"state\":\"idle\"},"
              "{\"kind\":\"claude\",\"agent\":\"claude\",\"folder\":\"/work/shop/api\",\"state\":\"working\"}]");
    EXPECT_EQ(agents::answer_manager_tool(host, {"1", "0", "list_workers"}), "[]") << "a session not shown runs no panes";
    const auto none = std::unexpected(std::string("no such session"));
    for (auto session : {"3", "0", "", "x", "-1"})
        EXPECT_EQ(agents::answer_manager_tool(host, {session, "0", "list_workers"}), none) << session;
    EXPECT_EQ(agents::answer_manager_tool(host, {"2", "0", "list_roles"}), "[]");
    TestManagerHost closed;
    EXPECT_EQ(agents::answer_manager_tool(closed.host(), {"1", "0", "list_roles"}),
              std::unexpected(std::string("no project is open")));
}

TEST(ManagerTools, a_live_runs_call_is_answered_on_the_ui_thread_and_a_dead_ones_is_refused) {
    TestManagerHost test = project_host();
    agents::ManagerChats state;
    agents::start_tool_server(state, test.host());
    ASSERT_TRUE(state.tool_server);
    const std::string token = state.runs->begin(1, 0);

    std::expected<std::string, std::string> got;
    std::thread bridge(
        [&] { got = agents::ask_tool_relay(state.tool_server->port(), token, {"2", "0", "list_workers"}); });
    // The UI thread's part: take the call and answer it.
    const bool answered = test.pump_until(state, [&] { return test.calls_answered == 1; }, std::chrono::seconds(5));
    bridge.join();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(got) << got.error();
    EXPECT_NE(got->find("/work/shop/api"), std::string::npos) << *got;

    state.runs->end(0);
    EXPECT_EQ(agents::ask_tool_relay(state.tool_server->port(), token, {"2", "0", "list_workers"}),
              std::unexpected(std::string("tessaloo refused the call")));
    std::lock_guard lock(test.posted->mutex);
    EXPECT_TRUE(test.posted->calls.empty()) << "a refused call never reaches the window";
}

TEST(ManagerTools, stopping_the_listener_does_not_wait_for_a_window_that_holds_a_call_unanswered) {
    TestManagerHost test = project_host();
    agents::ManagerChats state;
    agents::start_tool_server(state, test.host());
    ASSERT_TRUE(state.tool_server);
    const std::string token = state.runs->begin(1, 0);

    std::expected<std::string, std::string> got;
    std::thread bridge(
        [&] { got = agents::ask_tool_relay(state.tool_server->port(), token, {"2", "0", "list_workers"}); });
    {
        // The window takes the call and keeps it, as one that is quitting does.
        std::unique_lock lock(test.posted->mutex);
        ASSERT_TRUE(test.posted->arrived.wait_for(lock, std::chrono::seconds(20),
                                                  [&] { return !test.posted->calls.empty(); }));
    }
    state.tool_server.reset();
    bridge.join();
    EXPECT_EQ(got, std::unexpected(std::string("the window has closed")))
        << "the stop ended the wait for the window, not the wait's own limit";
    // The window's late answer goes nowhere and does no harm.
    std::lock_guard lock(test.posted->mutex);
    ASSERT_EQ(test.posted->calls.size(), 1u);
    term::give_ui_answer(*test.posted->calls.front().second, agents::ToolAnswer(std::string("[]")));
}
