#include "space/linux/server/serve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "space/linux/packserver.h"
#include "space/linux/server/proof.h"
#include "space/linux/server/replies.h"

namespace {

using namespace std::chrono_literals;

// Our server's connection loop on a loopback listener, one connection at
// a time, until the listener closes.
struct LoopbackServer {
    explicit LoopbackServer(std::string token) : token_(std::move(token)), listener_(*plat::TcpListener::open()) {
        thread_ = std::thread([this] {
            while (auto stream = listener_.accept()) pack::serve_connection(*stream, token_);
        });
    }
    ~LoopbackServer() {
        listener_.close();
        thread_.join();
    }
    std::string token_;
    plat::TcpListener listener_;
    std::thread thread_;
};

}  // namespace

TEST(PackServerProgram, answers_ping_with_the_proof_and_auth_with_ok_for_its_token_only) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string line, reply;
    } cases[] = {
        {"ping 00ff", "pong " + pack::pong_proof(token, "00ff")},
        {"ping ", "bad nonce"},
        {"ping zz", "bad nonce"},
        {"ping " + std::string(pack::kMaxNonce + 1, 'a'), "bad nonce"},
        {"ping", "unknown request"},
        {"auth " + token, "ok"},
        {"auth " + token.substr(1), "refused"},
        {"auth " + token + " ", "refused"},
        {"auth ", "refused"},
        {"hello", "unknown request"},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::server_reply(c.line, token), c.reply) << c.line;
    // The proof is the HMAC of the whole pong line's start and the nonce.
    EXPECT_TRUE(pack::pong_proves(pack::server_reply("ping 1234", token), token, "1234"));
    EXPECT_FALSE(pack::pong_proves(pack::server_reply("ping 1234", token), token, "1235"));
}

TEST(PackServerProgram, takes_only_a_port_from_1_to_65535) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: port 47390
    } cases[] = {
        {{"--port", "47390"}, ""},
        {{"--port", "0"}, "the port must be a number from 1 to 65535: 0"},
        {{"--port", "65536"}, "the port must be a number from 1 to 65535: 65536"},
        {{"--port", "12x"}, "the port must be a number from 1 to 65535: 12x"},
        {{"--port", "-1"}, "the port must be a number from 1 to 65535: -1"},
        {{"--port"}, "usage: tessaloo-server --port N"},
        {{"--port", "1", "--more"}, "usage: tessaloo-server --port N"},
        {{}, "usage: tessaloo-server --port N"},
    };
    for (const Case& c : cases) {
        auto options = pack::parse_server_options(c.args);
        if (c.error.empty()) {
            ASSERT_TRUE(options);
            EXPECT_EQ(options->port, 47390);
        } else {
            EXPECT_EQ(options ? std::string("parsed") : options.error(), c.error);
        }
    }
    EXPECT_EQ(pack::run_pack_server(1, "", [](std::string_view) {}),
              std::unexpected(std::string("TESSALOO_SERVER_TOKEN is not set")));
}

TEST(PackServerProgram, passes_the_clients_proof_then_auth_ping_and_refuses_another_token) {
    LoopbackServer ours("the-token");
    pack::PackServer server;
    server.port = ours.listener_.port();
    server.token = "the-token";
    {
        auto ping = pack::ping_pack_server(server, pack::kLoopbackRoute);
        EXPECT_TRUE(ping) << (ping ? "" : ping.error());
    }  // its connection closes: the server serves one at a time

    // A client holding another token finds the server unproven and keeps its token.
    server.token = "not-the-token";
    auto other = pack::ping_pack_server(server, pack::kLoopbackRoute);
    EXPECT_EQ(other ? std::string("accepted") : other.error(), "the server could not prove it is tessaloo's");
}

TEST(PackServerProgram, ends_a_connection_whose_line_has_no_end) {
    LoopbackServer ours("t");
    auto stream = plat::connect_loopback(ours.listener_.port(), 1s);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->write_all(std::string(pack::kMaxRequest + 1, 'x')));
    stream->set_receive_timeout(5s);
    // The server closes it without a reply: the read ends instead of waiting.
    EXPECT_EQ(stream->read_to_end(100), std::string());
}

namespace {

// Whether the server ends the stream while the client sends one byte each
// `pause`, within `most` bytes. The wait for each answer is the pause.
bool ended_while_trickling(plat::TcpStream& stream, std::chrono::milliseconds pause, int most) {
    for (int i = 0; i < most; ++i) {
        std::string seen;
        if (!stream.write_all("p")) return true;
        if (stream.receive_until(seen, std::chrono::steady_clock::now() + pause) == plat::TcpStream::Received::End)
            return true;
    }
    return false;
}

// ping and auth on a stream of our own, as the workspace sends them.
std::string prove(plat::TcpStream& stream, const std::string& token) {
    std::string seen;
    if (!stream.write_all("ping 00ff\nauth " + token + "\n")) return "not sent";
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::count(seen.begin(), seen.end(), '\n') < 2)
        if (stream.receive_until(seen, deadline) != plat::TcpStream::Received::Data) return "no answer: " + seen;
    return seen.substr(seen.find('\n') + 1);
}

}  // namespace

TEST(PackServerProgram, an_unproven_connection_has_a_deadline_for_its_whole_request) {
    const std::string token = "the-token";
    pack::ConnectionLimits limits;
    limits.proof = 300ms;
    auto listener = plat::TcpListener::open();
    ASSERT_TRUE(listener);
    std::thread serving([&] {
        while (auto stream = listener->accept()) pack::serve_connection(*stream, token, limits);
    });
    {
        // A byte every 50 ms keeps an idle limit from ever passing; the proof's deadline does not move.
        auto trickling = plat::connect_loopback(listener->port(), 1s);
        ASSERT_TRUE(trickling);
        EXPECT_TRUE(ended_while_trickling(*trickling, 50ms, 200));
    }
    {
        // Once proven, the connection is held past that deadline.
        auto ours = plat::connect_loopback(listener->port(), 1s);
        ASSERT_TRUE(ours);
        EXPECT_EQ(prove(*ours, token), "ok\n");
        std::string quiet;
        EXPECT_EQ(ours->receive_until(quiet, std::chrono::steady_clock::now() + 2 * limits.proof),
                  plat::TcpStream::Received::Failed)
            << "still open, nothing said";
        EXPECT_EQ(prove(*ours, token), "ok\n");
    }
    listener->close();
    serving.join();
}

TEST(PackServerProgram, peers_holding_every_place_cannot_lock_the_workspace_out) {
    constexpr std::size_t kPlaces = 4;
    const std::string token = "0123456789abcdef0123456789abcdef";
    auto listener = plat::TcpListener::open();
    ASSERT_TRUE(listener);
    auto places = std::make_shared<pack::Places>(kPlaces);
    std::thread serving([&] { pack::serve_listener(*listener, std::make_shared<const std::string>(token), places); });

    // One proven connection of ours, then silent peers in every other place and more.
    auto held = plat::connect_loopback(listener->port(), 1s);
    ASSERT_TRUE(held);
    ASSERT_EQ(prove(*held, token), "ok\n");
    std::vector<plat::TcpStream> silent;
    for (std::size_t i = 0; i < 2 * kPlaces; ++i) {
        auto peer = plat::connect_loopback(listener->port(), 1s);
        ASSERT_TRUE(peer);
        silent.push_back(std::move(*peer));
    }
    // The workspace's next connection is served, and the proven one was kept.
    pack::PackServer server;
    server.port = listener->port();
    server.token = token;
    auto ping = pack::ping_pack_server(server, pack::kLoopbackRoute);
    EXPECT_TRUE(ping) << (ping ? "" : ping.error());
    EXPECT_EQ(prove(*held, token), "ok\n");

    listener->close();
    serving.join();
}

// Only the token proves a connection: a peer refused for another token is
// as unproven as a silent one, so such peers cannot hold every place.
TEST(PackServerProgram, peers_refused_their_token_cannot_lock_the_workspace_out) {
    constexpr std::size_t kPlaces = 4;
    const std::string token = "0123456789abcdef0123456789abcdef";
    auto listener = plat::TcpListener::open();
    ASSERT_TRUE(listener);
    auto places = std::make_shared<pack::Places>(kPlaces);
    std::thread serving([&] { pack::serve_listener(*listener, std::make_shared<const std::string>(token), places); });

    const std::string wrong[] = {"auth 0123456789abcdef0123456789abcdee", "auth " + token + "0", "auth ",
                                 "auth " + token.substr(1)};
    std::vector<plat::TcpStream> peers;
    for (std::size_t i = 0; i < 2 * kPlaces; ++i) {
        auto peer = plat::connect_loopback(listener->port(), 1s);
        ASSERT_TRUE(peer);
        // Each is answered before the next comes, so each is served in its place first.
        std::string seen;
        if (peer->write_all(wrong[i % std::size(wrong)] + "\n")) {
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (seen.find('\n') == std::string::npos &&
                   peer->receive_until(seen, deadline) == plat::TcpStream::Received::Data) {
            }
        }
        if (!seen.empty()) {
            EXPECT_EQ(seen, "refused\n");
        }
        peers.push_back(std::move(*peer));
    }
    pack::PackServer server;
    server.port = listener->port();
    server.token = token;
    auto ping = pack::ping_pack_server(server, pack::kLoopbackRoute);
    EXPECT_TRUE(ping) << (ping ? "" : ping.error());

    listener->close();
    serving.join();
}

TEST(PackServerProgram, a_connection_is_proven_by_its_token_alone) {
    const std::string token = "the-token";
    const struct {
        std::string lines;
        bool proven;
    } cases[] = {
        {"auth the-token\n", true},
        {"ping 00ff\nauth the-token\r\n", true},
        {"auth the-tokex\n", false},
        {"auth the-token \n", false},
        {"auth \n", false},
        {"ping 00ff\n", false},
        {"auth\n", false},
        {"the-token\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        auto listener = plat::TcpListener::open();
        ASSERT_TRUE(listener);
        int proven = 0;
        std::thread serving([&] {
            if (auto stream = listener->accept()) pack::serve_connection(*stream, token, {}, [&] { ++proven; });
        });
        {
            auto peer = plat::connect_loopback(listener->port(), 1s);
            ASSERT_TRUE(peer);
            ASSERT_TRUE(peer->write_all(c.lines));
            // Every line is answered before the peer goes.
            std::string seen;
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            const auto lines = std::count(c.lines.begin(), c.lines.end(), '\n');
            while (std::count(seen.begin(), seen.end(), '\n') < lines)
                ASSERT_EQ(peer->receive_until(seen, deadline), plat::TcpStream::Received::Data) << seen;
        }
        serving.join();
        EXPECT_EQ(proven, c.proven ? 1 : 0);
    }
}
