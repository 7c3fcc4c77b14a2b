#include "app/managertools.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/app.h"
#include "app/wake.h"
#include "term/vt.h"

namespace {

app::Pane pane(std::uint64_t id, std::string kind, app::AgentCode agent, std::string folder, bool working) {
    app::Pane pane;
    pane.id = id;
    pane.grid = term::new_terminal(80, 24);
    pane.kind_label = std::move(kind);
    pane.agent = agent;
    pane.start_folder = std::move(folder);
    pane.working = working;
    return pane;
}

// A project of two sessions, the second shown, with two of its panes and one of a space.
app::App project_app() {
    app::App app;
    core::Workspace record;
    record.folder = "/work/shop";
    record.sessions.resize(2);
    record.active_session = 1;
    app.project.open = record;
    app.panes.push_back(pane(1, "shell", app::AgentCode::None, "/work/shop", false));
    app.panes.push_back(pane(2, "claude", app::AgentCode::ClaudeCode, "/work/shop/api", true));
    app::Pane in_space = pane(3, "shell", app::AgentCode::None, "/elsewhere", false);
    in_space.group.space = 9;
    app.panes.push_back(std::move(in_space));
    return app;
}

}  // namespace

TEST(ManagerTools, answer_from_the_open_project_and_its_shown_session) {
    const app::App app = project_app();
    EXPECT_EQ(app::answer_manager_tool(app, {"2", "0", "list_workers"}),
              "[{\"kind\":\"shell\",\"agent\":null,\"folder\":\"/work/shop\",\"state\":\"idle\"},"
              "{\"kind\":\"claude\",\"agent\":\"claude\",\"folder\":\"/work/shop/api\",\"state\":\"working\"}]");
    EXPECT_EQ(app::answer_manager_tool(app, {"1", "0", "list_workers"}), "[]") << "a session not shown runs no panes";
    const auto none = std::unexpected(std::string("no such session"));
    for (auto session : {"3", "0", "", "x", "-1"})
        EXPECT_EQ(app::answer_manager_tool(app, {session, "0", "list_workers"}), none) << session;
    EXPECT_EQ(app::answer_manager_tool(app, {"2", "0", "list_roles"}), "[]");
    EXPECT_EQ(app::answer_manager_tool(app::App{}, {"1", "0", "list_roles"}),
              std::unexpected(std::string("no project is open")));
}

TEST(ManagerTools, a_live_runs_call_is_answered_on_the_ui_thread_and_a_dead_ones_is_refused) {
    app::App app = project_app();
    app::AppChannel channel = app::make_app_channel(std::make_shared<std::atomic<bool>>(false), [] {});
    app.wake = channel.wake;
    app::start_tool_server(app);
    ASSERT_TRUE(app.tool_server);
    const std::string token = app.manager_runs->begin(1, 0);

    std::expected<std::string, std::string> got;
    std::thread bridge([&] { got = agents::ask_tool_relay(app.tool_server->port(), token, {"2", "0", "list_workers"}); });
    // The UI thread's part: take the call off the channel and answer it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < until) {
        if (auto event = channel.events.try_receive()) {
            if (auto* tool = std::get_if<app::ToolAsked>(&*event)) {
                tool->answer->set_value(app::answer_manager_tool(app, tool->request));
                answered = true;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bridge.join();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(got) << got.error();
    EXPECT_NE(got->find("/work/shop/api"), std::string::npos) << *got;

    app.manager_runs->end(0);
    EXPECT_EQ(agents::ask_tool_relay(app.tool_server->port(), token, {"2", "0", "list_workers"}),
              std::unexpected(std::string("tessaloo refused the call")));
    EXPECT_FALSE(channel.events.try_receive()) << "a refused call never reaches the window";
}
