#include "space/agents/toolrelay.h"

#include <gtest/gtest.h>

#include <thread>

#include "plat/loopback.h"
#include "term/relay.h"

using agents::ToolRequest;

namespace {

const ToolRequest kWorkers{"2", "m-7", "list_workers"};

// A relay of one connection: it answers a request that shows `token`, closes
// on any other, and with `silent` reads the request and never answers.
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
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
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
        listener_.close();
        thread_.join();
    }
    std::uint16_t port() const { return listener_.port(); }

private:
    plat::TcpListener listener_;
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
