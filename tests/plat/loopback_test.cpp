// Loopback streams: a connect by the name localhost, bounded reads and the
// read time-out.
#include "plat/loopback.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

TEST(Loopback, connects_to_localhost_and_reads_in_bounded_pieces) {
    auto listener = plat::TcpListener::open(0, 4);
    ASSERT_TRUE(listener.has_value()) << listener.error();
    auto client = plat::connect_localhost(listener->port(), std::chrono::seconds(5));
    ASSERT_TRUE(client.has_value()) << client.error();
    auto server = listener->accept();
    ASSERT_TRUE(server.has_value());
    ASSERT_TRUE(client->write_all("hello world"));
    client->shutdown_send();

    std::string got;
    server->set_receive_timeout(std::chrono::seconds(30));
    using Received = plat::TcpStream::Received;
    while (got.size() < 11) {
        std::size_t before = got.size();
        ASSERT_EQ(server->receive_some(got, 4), Received::Data);
        EXPECT_LE(got.size() - before, 4u);
    }
    EXPECT_EQ(got, "hello world");
    EXPECT_EQ(server->receive_some(got, 4), Received::End);
    EXPECT_EQ(got, "hello world");
}

TEST(Loopback, a_silent_peer_fails_a_read_once_its_time_out_passes) {
    auto listener = plat::TcpListener::open(0);
    ASSERT_TRUE(listener.has_value()) << listener.error();
    auto client = plat::connect_loopback(listener->port(), std::chrono::seconds(5));
    ASSERT_TRUE(client.has_value()) << client.error();
    auto server = listener->accept();
    ASSERT_TRUE(server.has_value());
    ASSERT_TRUE(server->set_receive_timeout(std::chrono::milliseconds(50)));
    std::string got = "kept";
    EXPECT_EQ(server->receive_some(got, 16), plat::TcpStream::Received::Failed);
    EXPECT_EQ(got, "kept");
}

TEST(Loopback, connecting_to_a_closed_port_fails) {
    std::uint16_t port = 0;
    {
        auto listener = plat::TcpListener::open(0);
        ASSERT_TRUE(listener.has_value()) << listener.error();
        port = listener->port();
    }
    EXPECT_FALSE(plat::connect_localhost(port, std::chrono::seconds(2)).has_value());
}

TEST(Loopback, a_wait_with_no_deadline_lasts_until_a_connection_comes) {
    auto listener = plat::TcpListener::open(0);
    ASSERT_TRUE(listener.has_value()) << listener.error();
    std::promise<plat::TcpListener::Ready> ready;
    std::future<plat::TcpListener::Ready> waited = ready.get_future();
    std::thread waiter([&] { ready.set_value(listener->wait({}, std::chrono::steady_clock::time_point::max())); });
    // The wait must not have ended by itself (a far deadline read as a past one would end it at once).
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    auto client = plat::connect_loopback(listener->port(), std::chrono::seconds(5));
    ASSERT_TRUE(client.has_value()) << client.error();
    waiter.join();
    EXPECT_TRUE(waited.get().listener);
}
