// The Manager's tool relay under another local user's thousand callers,
// idle or dripping, with the Windows sockets: a run's call is answered
// within a second of its time without them.

#include "space/agents/toolserver.h"

#include <gtest/gtest.h>

#include "tests/term/relay_load.h"

using relay_load::HostilePeers;

TEST(ToolServerUnderLoad, a_thousand_hostile_callers_delay_no_runs_call) {
    auto runs = std::make_shared<agents::ManagerRuns>();
    auto started = agents::ToolServer::start(
        runs, [](const agents::ToolRequest& request, term::RelayStop&) -> std::expected<std::string, std::string> {
            return "[] for " + request.session;
        });
    ASSERT_TRUE(started) << started.error();
    const auto& server = *started;
    const std::string token = runs->begin(0, 0);
    auto call = [&] {
        EXPECT_EQ(agents::ask_tool_relay(server->port(), token, {"1", "0", "list_workers"}), "[] for 1");
    };
    for (auto kind : {HostilePeers::Kind::Idle, HostilePeers::Kind::Dripping})
        relay_load::expect_unhindered(server->port(), kind, call, [] {});
}
