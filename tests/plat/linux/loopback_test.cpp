// A stream's sends against a peer that stops reading: every way of sending
// gives up within its limit, so a stuck peer cannot hold a link for good.
#include "plat/loopback.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <utility>

#include "plat/tcp.h"

namespace {

// A connected pair whose server side never reads and keeps little waiting,
// so that the client's sends stall once the system's buffers are full.
struct StalledPeer {
    plat::TcpListener listener;
    plat::TcpStream client, server;
};

std::optional<StalledPeer> stalled_peer() {
    auto listener = plat::TcpListener::open(0);
    if (!listener) return std::nullopt;
    auto client = plat::connect_loopback(listener->port(), std::chrono::seconds(5));
    if (!client) return std::nullopt;
    auto server = listener->accept();
    if (!server) return std::nullopt;
    server->set_receive_buffer(4096);
    return StalledPeer{std::move(*listener), std::move(*client), std::move(*server)};
}

}  // namespace

// Both ways of sending give up on a peer that stops reading: with the
// stream's send limit, and with a deadline. A send that hangs instead is
// released by closing the peer once the test has failed.
TEST(Loopback, a_send_to_a_peer_that_stops_reading_times_out) {
    const std::string lots(64u << 20, 'x');  // far more than any socket buffer holds
    const struct {
        const char* name;
        bool with_deadline;
    } cases[] = {{"send limit", false}, {"deadline", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto peer = stalled_peer();
        ASSERT_TRUE(peer);
        ASSERT_TRUE(peer->client.set_send_timeout(std::chrono::milliseconds(200)));
        auto sent = std::async(std::launch::async, [&] {
            const bool whole = c.with_deadline
                                   ? peer->client.write_until(lots, std::chrono::steady_clock::now() +
                                                                        std::chrono::milliseconds(200))
                                   : peer->client.write_all(lots);
            return std::pair(whole, plat::last_socket_failure().kind);
        });
        const bool ended = sent.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!ended) peer->client.shutdown_both();
        ASSERT_TRUE(ended) << "the send never gave up on a peer that does not read";
        const auto [whole, why] = sent.get();
        EXPECT_FALSE(whole);
        EXPECT_EQ(why, plat::SocketFailure::Kind::timed_out);
    }
}
