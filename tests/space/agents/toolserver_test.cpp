#include "space/agents/toolserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "plat/loopback.h"
#include "space/agents/mcp.h"
#include "term/relay.h"
#include "term/relayserver.h"

using agents::ToolRequest;

namespace {

// Answers with the tool's name and who asked, counting the calls that got through.
struct Fixture {
    std::shared_ptr<agents::ManagerRuns> runs = std::make_shared<agents::ManagerRuns>();
    std::atomic<int> answered{0};
    std::unique_ptr<agents::ToolServer> server;

    Fixture() {
        auto started = agents::ToolServer::start(runs, [this](const ToolRequest& request, term::RelayStop&)
                                                           -> std::expected<std::string, std::string> {
            ++answered;
            if (request.tool == "list_roles") return std::unexpected(std::string("no project is open"));
            return "[] for " + request.session + "/" + request.manager;
        });
        EXPECT_TRUE(started) << started.error();
        server = std::move(*started);
    }
};

}  // namespace

TEST(ToolServer, answers_a_live_runs_calls_and_refuses_every_other) {
    Fixture f;
    const std::string token = f.runs->begin(1, 3);
    EXPECT_EQ(agents::ask_tool_relay(f.server->port(), token, {"2", "3", "list_workers"}), "[] for 2/3");
    EXPECT_EQ(agents::ask_tool_relay(f.server->port(), token, {"2", "3", "list_roles"}),
              std::unexpected(std::string("no project is open")));
    EXPECT_EQ(f.answered, 2);

    const auto refused = std::unexpected(std::string("tessaloo refused the call"));
    EXPECT_EQ(agents::ask_tool_relay(f.server->port(), term::make_relay_token(), {"2", "3", "list_workers"}), refused);
    EXPECT_EQ(agents::ask_tool_relay(f.server->port(), token, {"1", "3", "list_workers"}), refused) << "another session";
    EXPECT_EQ(agents::ask_tool_relay(f.server->port(), token, {"2", "3", "delete_role"}), refused);
    f.runs->end(3);
    EXPECT_EQ(agents::ask_tool_relay(f.server->port(), token, {"2", "3", "list_workers"}), refused) << "the run ended";
    EXPECT_EQ(f.answered, 2);
}

TEST(ToolServer, a_caller_that_sends_nothing_does_not_keep_the_next_waiting_for_long) {
    Fixture f;
    const std::string token = f.runs->begin(0, 0);
    auto silent = plat::connect_loopback(f.server->port(), std::chrono::seconds(2));
    ASSERT_TRUE(silent);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(agents::ask_tool_relay(f.server->port(), token, {"1", "0", "list_workers"}), "[] for 1/0");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, agents::kToolRelayWait);
}

TEST(ToolServer, a_slow_answer_for_one_run_holds_up_no_other_run) {
    auto runs = std::make_shared<agents::ManagerRuns>();
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto started = agents::ToolServer::start(
        runs, [&, released](const ToolRequest& request, term::RelayStop&) -> std::expected<std::string, std::string> {
            if (request.session == "1") {
                holding.set_value();
                released.wait();
            }
            return "[] for " + request.session;
        });
    ASSERT_TRUE(started) << started.error();
    const auto& server = *started;
    const std::string first = runs->begin(0, 0);
    const std::string second = runs->begin(1, 1);
    auto slow = std::async(std::launch::async, [&] {
        return agents::ask_tool_relay(server->port(), first, {"1", "0", "list_workers"});
    });
    holding.get_future().wait();
    EXPECT_EQ(agents::ask_tool_relay(server->port(), second, {"2", "1", "list_workers"}), "[] for 2");
    release.set_value();
    EXPECT_EQ(slow.get(), "[] for 1");
}

TEST(ToolServer, a_caller_without_a_live_token_is_cut_off_at_the_token_deadline) {
    Fixture f;
    const std::string stale = f.runs->begin(0, 0);
    f.runs->end(0);
    for (std::string sent : {std::string(), stale + "\n", std::string("x")}) {
        const auto opened = std::chrono::steady_clock::now();
        auto caller = plat::connect_loopback(f.server->port(), std::chrono::seconds(2));
        ASSERT_TRUE(caller);
        ASSERT_TRUE(caller->write_all(sent));
        std::string ignored;
        plat::TcpStream::Received got = plat::TcpStream::Received::Data;
        while (got == plat::TcpStream::Received::Data) got = caller->receive_until(ignored, opened + agents::kToolRequestDeadline);
        EXPECT_EQ(got, plat::TcpStream::Received::End) << "'" << sent << "' kept to the request's deadline";
        EXPECT_GE(std::chrono::steady_clock::now() - opened, term::kTokenDeadline) << "'" << sent << "'";
    }
    EXPECT_EQ(f.answered, 0);
}

TEST(ToolServer, the_mcp_mode_reaches_it_with_the_runs_environment) {
    Fixture f;
    const std::string token = f.runs->begin(0, 0);
    const std::string port = std::to_string(f.server->port());
    std::string input =
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"list_workers\",\"arguments\":{}}}\n";
    std::string output;
    agents::McpStreams io;
    io.env = [&](std::string_view name) -> std::optional<std::string> {
        if (name == "TESSALOO_MCP_PORT") return port;
        if (name == "TESSALOO_TOKEN") return token;
        if (name == "TESSALOO_SESSION_ID") return "1";
        if (name == "TESSALOO_MANAGER_ID") return "0";
        return std::nullopt;
    };
    io.read = [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, input.size());
        input.copy(buffer, n);
        input.erase(0, n);
        return n;
    };
    io.write = [&](std::string_view bytes) { output += bytes; };
    EXPECT_EQ(agents::mcp_command(io, "1.0"), 0);
    EXPECT_NE(output.find("[] for 1/0"), std::string::npos) << output;
    EXPECT_EQ(output.find("\"isError\":true"), std::string::npos) << output;
}
