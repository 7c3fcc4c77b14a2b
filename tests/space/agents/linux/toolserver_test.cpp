// The Manager's tool relay under another local user's thousand callers,
// idle or dripping: a run's call is answered within a second of its time
// without them, well inside the bridge's own limit, and the relay holds a
// bounded number of their connections.

#include "space/agents/toolserver.h"

#include <gtest/gtest.h>

#include "term/relayserver.h"
#include "tests/term/linux/descriptors.h"
#include "tests/term/relay_load.h"

using relay_load::HostilePeers;

TEST(ToolServerUnderLoad, a_thousand_hostile_callers_delay_no_runs_call) {
    const rlim_t needed = 2 * relay_load::kHostileCallers + 256;
    if (!relay_load::allow_descriptors(needed)) GTEST_SKIP() << "the descriptor limit here is below " << needed;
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
    static_assert(agents::kToolRelayWait > relay_load::kLoadAllowance);
    for (auto kind : {HostilePeers::Kind::Idle, HostilePeers::Kind::Dripping}) {
        const std::size_t before = relay_load::open_descriptors();
        relay_load::expect_unhindered(server->port(), kind, call, [&] {
            EXPECT_LE(relay_load::open_descriptors(),
                      before + relay_load::kHostileCallers + term::kMaxLiveConnections + 8);
        });
    }
}
