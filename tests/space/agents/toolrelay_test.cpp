#include "space/agents/toolrelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/json.h"
#include "plat/loopback.h"
#include "space/agents/mcp.h"
#include "term/relay.h"

using agents::ToolRequest;

namespace {

const ToolRequest kWorkers{"2", "m-7", "list_workers"};

// A relay of one connection: it answers a request that shows `token`, closes
// on any other, and with `silent` reads the request and never answers (it
// holds the connection until the relay goes).
class OneCallRelay {
public:
    // What arrived is put in `received` before the thread ends (read it once the relay is gone).
    OneCallRelay(std::string token, bool silent, std::string* received = nullptr)
        : listener_(*plat::TcpListener::open()) {
        thread_ = std::thread([this, token = std::move(token), silent, received] {
            auto stream = listener_.accept();
            if (!stream) return;
            stream->set_receive_timeout(std::chrono::seconds(5));
            auto bytes = stream->read_to_end(64 * 1024);
            if (!bytes) return;
            if (received) *received = *bytes;
            if (silent) {
                std::unique_lock lock(mutex_);
                going_.wait(lock, [this] { return gone_; });
                return;
            }
            auto request = agents::parse_tool_request(*bytes, token);
            if (!request) return;  // refused: closed without a word
            stream->write_all(agents::tool_reply_text(request->tool == "list_workers"
                                                          ? std::expected<std::string, std::string>("[{\"kind\":\"shell\"}]")
                                                          : std::unexpected(std::string("no project is open"))));
        });
    }
    ~OneCallRelay() {
        {
            std::lock_guard lock(mutex_);
            gone_ = true;
        }
        going_.notify_all();
        listener_.close();
        thread_.join();
    }
    std::uint16_t port() const { return listener_.port(); }

private:
    plat::TcpListener listener_;
    std::mutex mutex_;
    std::condition_variable going_;
    bool gone_ = false;
    std::thread thread_;
};

}  // namespace

TEST(ToolRelay, requests_read_back_only_with_the_runs_token) {
    const std::string token = term::make_relay_token();
    const std::string text = agents::tool_request_text(token, kWorkers);
    EXPECT_EQ(agents::parse_tool_request(text, token), kWorkers);
    EXPECT_EQ(agents::parse_tool_request(text, term::make_relay_token()), std::nullopt) << "another run's token";
    EXPECT_EQ(agents::parse_tool_request(text, ""), std::nullopt);
    EXPECT_EQ(agents::parse_tool_request(agents::tool_request_text(token, {"2", "m", "delete_everything"}), token),
              std::nullopt);
    EXPECT_EQ(agents::parse_tool_request(token + "\n2\nm\n", token), std::nullopt) << "a line is missing";
    EXPECT_EQ(agents::parse_tool_request(text + "more", token), std::nullopt);
}

TEST(ToolRelay, a_call_gets_the_answer_or_the_reason_through_a_real_connection) {
    const std::string token = term::make_relay_token();
    std::string received;
    {
        OneCallRelay relay(token, false, &received);
        EXPECT_EQ(agents::ask_tool_relay(relay.port(), token, kWorkers), "[{\"kind\":\"shell\"}]");
    }
    EXPECT_EQ(received, agents::tool_request_text(token, kWorkers));
    {
        OneCallRelay relay(token, false);
        EXPECT_EQ(agents::ask_tool_relay(relay.port(), token, {"2", "m-7", "list_roles"}).error(), "no project is open");
    }
    {
        OneCallRelay relay(token, false);
        EXPECT_EQ(agents::ask_tool_relay(relay.port(), term::make_relay_token(), kWorkers).error(),
                  "tessaloo refused the call");
    }
    {
        OneCallRelay relay(token, true);
        EXPECT_EQ(agents::ask_tool_relay(relay.port(), token, kWorkers, std::chrono::milliseconds(300)).error(),
                  "tessaloo is not answering");
    }
    EXPECT_EQ(agents::ask_tool_relay(1, token, kWorkers, std::chrono::milliseconds(300)).error(),
              "tessaloo is not answering")
        << "nothing listens on port 1";
    EXPECT_EQ(agents::ask_tool_relay(1, token, {"2\nx", "m", "list_roles"}).error(),
              "the tool call names more than one line");
}

namespace {

// Runs the mcp mode over `input` with these variables and gives its output lines.
std::vector<std::string> run_mcp(const std::string& input, std::map<std::string, std::string> variables) {
    agents::McpStreams io;
    io.env = [&](std::string_view name) -> std::optional<std::string> {
        auto it = variables.find(std::string(name));
        return it == variables.end() ? std::nullopt : std::optional(it->second);
    };
    std::size_t at = 0;
    io.read = [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min<std::size_t>({size, input.size() - at, 7});  // small reads split lines
        std::copy_n(input.data() + at, n, buffer);
        at += n;
        return n;
    };
    std::string output;
    io.write = [&](std::string_view bytes) { output += bytes; };
    EXPECT_EQ(agents::mcp_command(io, "1.0"), 0);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string tool_text(const std::string& line, bool* failed) {
    auto value = core::json_parse(line);
    if (!value || !value->get("result")) return "(no result) " + line;
    *failed = *value->get("result")->get("isError")->as_bool();
    return *(*value->get("result")->get("content")->as_array())[0].get("text")->as_string();
}

const std::string kSession = R"({"jsonrpc":"2.0","id":1,"method":"initialize"})"
                             "\r\n"
                             R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                             "\n"
                             R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
                             "\n"
                             R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"list_workers"}})";

}  // namespace

TEST(McpMode, serves_a_session_and_asks_the_relay_for_a_tool_call) {
    const std::string token = term::make_relay_token();
    std::string received;
    std::vector<std::string> lines;
    {
        OneCallRelay relay(token, false, &received);
        lines = run_mcp(kSession, {{"TESSALOO_MCP_PORT", std::to_string(relay.port())},
                                   {"TESSALOO_TOKEN", token},
                                   {"TESSALOO_SESSION_ID", "2"},
                                   {"TESSALOO_MANAGER_ID", "m-7"}});
    }
    ASSERT_EQ(lines.size(), 3u) << "the notification is not answered";
    EXPECT_NE(lines[0].find(R"("serverInfo":{"name":"tessaloo","version":"1.0"})"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(R"("name":"list_roles")"), std::string::npos);
    bool failed = true;
    EXPECT_EQ(tool_text(lines[2], &failed), "[{\"kind\":\"shell\"}]");
    EXPECT_FALSE(failed);
    EXPECT_EQ(received, agents::tool_request_text(token, kWorkers));
}

TEST(McpMode, a_wrong_token_or_no_relay_gives_the_call_an_error_result) {
    const std::string token = term::make_relay_token();
    std::vector<std::string> lines;
    {
        OneCallRelay relay(token, false);
        lines = run_mcp(kSession, {{"TESSALOO_MCP_PORT", std::to_string(relay.port())},
                                   {"TESSALOO_TOKEN", term::make_relay_token()},
                                   {"TESSALOO_SESSION_ID", "2"},
                                   {"TESSALOO_MANAGER_ID", "m-7"}});
    }
    ASSERT_EQ(lines.size(), 3u);
    bool failed = false;
    EXPECT_EQ(tool_text(lines[2], &failed), "tessaloo refused the call");
    EXPECT_TRUE(failed);

    lines = run_mcp(kSession, {});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(tool_text(lines[2], &failed), "tessaloo did not say where its tools are");

    // A line past the limit is answered once and the next line still is.
    lines = run_mcp(std::string(agents::kMaxMcpLineBytes + 10, 'x') + "\n" + R"({"jsonrpc":"2.0","id":9,"method":"ping"})",
                    {});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("the message is too long"), std::string::npos);
    EXPECT_EQ(lines[1], R"({"jsonrpc":"2.0","id":9,"result":{}})");
}
