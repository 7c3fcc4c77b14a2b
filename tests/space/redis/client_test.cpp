// The client against a fake server of the test's own that answers the
// log-in, then sends one long reply in small pieces.

#include "space/redis/client.h"
#include "tests/space/redis/server_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace redis {

namespace {

using namespace std::chrono_literals;

// Bytes of a SCAN answer with `count` names of three bytes.
std::string scan_answer(std::size_t count) {
    std::string out = "*2\r\n$1\r\n0\r\n*" + std::to_string(count) + "\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = std::to_string(100 + i % 900);
        out += "$3\r\n" + name + "\r\n";
    }
    return out;
}

// Answers PING, then sends `answer` to the next command in pieces of
// `piece` bytes with `pause` between them, until it is sent or the client
// goes away.
class TricklingServer {
public:
    TricklingServer(std::string answer, std::size_t piece, std::chrono::milliseconds pause)
        : answer_(std::move(answer)), piece_(piece), pause_(pause) {
        auto listener = plat::TcpListener::open(0);
        if (!listener) return;
        listener_ = std::move(*listener);
        thread_ = std::thread([this] { serve(); });
    }
    ~TricklingServer() {
        listener_.close();
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool listening() const { return thread_.joinable(); }
    Endpoint endpoint() const { return Endpoint{"127.0.0.1", listener_.port(), "", std::nullopt, 0}; }

private:
    static bool read_until(plat::TcpStream& stream, std::string& seen, std::string_view marker) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (seen.find(marker) == std::string::npos)
            if (stream.receive_until(seen, deadline) != plat::TcpStream::Received::Data) return false;
        return true;
    }
    void serve() {
        auto stream = listener_.accept();
        if (!stream) return;
        std::string seen;
        if (!read_until(*stream, seen, "PING\r\n") || !stream->write_all("+PONG\r\n")) return;
        if (!read_until(*stream, seen, "SCAN\r\n")) return;
        for (std::size_t at = 0; at < answer_.size() && !stop_; at += piece_) {
            if (!stream->write_all(std::string_view(answer_).substr(at, piece_))) return;
            if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
        }
    }

    std::string answer_;
    std::size_t piece_;
    std::chrono::milliseconds pause_;
    plat::TcpListener listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Answers PING, then takes what the client sends at most `piece` bytes at
// a time with `pause` between reads (never, for a piece of 0), on a small
// receive buffer, so that the client's writes stall soon. It goes when the
// client does, or when the test ends.
class StalledServer {
public:
    StalledServer(std::size_t piece, std::chrono::milliseconds pause) : piece_(piece), pause_(pause) {
        auto listener = plat::TcpListener::open(0);
        if (!listener) return;
        listener_ = std::move(*listener);
        thread_ = std::thread([this] { serve(); });
    }
    ~StalledServer() {
        listener_.close();
        stop_ = true;
        stop_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool listening() const { return thread_.joinable(); }
    Endpoint endpoint() const { return Endpoint{"127.0.0.1", listener_.port(), "", std::nullopt, 0}; }

private:
    void serve() {
        auto stream = listener_.accept();
        if (!stream) return;
        stream->set_receive_buffer(4096);
        std::string seen;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (seen.find("PING\r\n") == std::string::npos)
            if (stream->receive_until(seen, deadline) != plat::TcpStream::Received::Data) return;
        if (!stream->write_all("+PONG\r\n")) return;
        if (piece_ == 0) {
            stop_.wait(false);  // reads nothing until the test ends
            return;
        }
        while (!stop_) {
            std::string got;
            stream->set_receive_timeout(100ms);
            if (stream->receive_some(got, piece_) == plat::TcpStream::Received::End) return;
            std::this_thread::sleep_for(pause_);
        }
    }

    std::size_t piece_;
    std::chrono::milliseconds pause_;
    plat::TcpListener listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

// A server that stops reading, or reads too slowly for the command to go
// out within the limit, costs the one limit: the writes share it with the
// reply, and the message says what happened.
TEST(RedisClient, a_server_that_stops_reading_costs_the_command_limit) {
    const struct {
        const char* name;
        std::size_t piece;
        std::chrono::milliseconds pause;
    } cases[] = {
        {"never_reads", 0, 0ms},
        {"reads_a_trickle", 1024, 5ms},
    };
    // Far more than the buffers on both sides hold, and than the trickle
    // takes within the limit.
    const std::string value(16u << 20, 'v');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StalledServer server(c.piece, c.pause);
        if (!server.listening()) GTEST_SKIP() << "no loopback listener here";
        auto connection = Connection::open(server.endpoint(), 300ms);
        ASSERT_TRUE(connection) << connection.error().message;
        auto reply = connection->run(Command{"SET", "big", value});
        ASSERT_FALSE(reply) << "the command went out to a server that does not read it";
        EXPECT_EQ(reply.error().message, "The Redis server stopped reading what tessaloo sent.");
        EXPECT_EQ(reply.error().kind, ConnState::Kind::Disconnected);
    }
}

TEST(RedisClient, a_reply_that_keeps_coming_past_the_limit_fails_in_time) {
    // Pieces come faster than a client that parses everything again after
    // each read can take them, so bytes always wait; the whole answer takes
    // longer to send than the limit.
    TricklingServer server(scan_answer(300'000), 18'000, 3ms);
    if (!server.listening()) GTEST_SKIP() << "no loopback listener here";
    auto connection = Connection::open(server.endpoint(), 300ms);
    ASSERT_TRUE(connection) << connection.error().message;
    auto reply = connection->run(Command{"SCAN", "0", "COUNT", "1000"});
    ASSERT_FALSE(reply) << "the whole reply was read past the limit";
    EXPECT_EQ(reply.error().message, "Redis gave no answer in time.");
    EXPECT_EQ(reply.error().kind, ConnState::Kind::Disconnected);
}

TEST(RedisClient, a_reply_sent_in_small_pieces_reads_whole) {
    // Pieces smaller than a name, so every read stops inside one.
    constexpr std::size_t kNames = 5'000;
    TricklingServer server(scan_answer(kNames), 7, 0ms);
    if (!server.listening()) GTEST_SKIP() << "no loopback listener here";
    // The test is of the reading, not of the time: a limit no busy machine
    // reaches, so the reply is waited for however slowly its pieces come.
    auto connection = Connection::open(server.endpoint(), std::chrono::seconds(120));
    ASSERT_TRUE(connection) << connection.error().message;
    auto reply = connection->run(Command{"SCAN", "0", "COUNT", "1000"});
    ASSERT_TRUE(reply) << reply.error().message;
    ASSERT_EQ(reply->kind, Reply::Kind::Array);
    ASSERT_EQ(reply->items.size(), 2u);
    EXPECT_EQ(reply->items[0].text, "0");
    const std::vector<Reply>& names = reply->items[1].items;
    ASSERT_EQ(names.size(), kNames);
    for (std::size_t i : {std::size_t{0}, std::size_t{899}, std::size_t{900}, kNames - 1})
        EXPECT_EQ(names[i].text, std::to_string(100 + i % 900)) << i;
}

// Each command's limit counts from its own send: a link that lives longer
// than the limit still answers.
TEST(RedisClient, a_command_long_after_the_first_gets_its_own_limit) {
    auto started = testing::TestServer::start("pw-limit-4c1d");
    if (!started) GTEST_SKIP() << started.error();
    auto connection = Connection::open(started->endpoint(), 400ms);
    ASSERT_TRUE(connection) << connection.error().message;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto reply = connection->run(Command{"PING"});
        ASSERT_TRUE(reply) << reply.error().message;
        EXPECT_EQ(reply->text, "PONG");
        // Time passing is what is under test: past the limit of the one before.
        std::this_thread::sleep_for(500ms);
    }
}

}  // namespace redis
