// TCP to a host by name: what the resolver gives, and the failures a
// connect and a receive report in kinds the HTTP client tells apart.
#include "plat/tcp.h"

#include <gtest/gtest.h>

TEST(Tcp, a_name_resolves_to_addresses_that_connect) {
    auto listener = plat::TcpListener::open(0);
    ASSERT_TRUE(listener) << listener.error();
    auto addresses = plat::resolve_tcp("127.0.0.1", listener->port());
    ASSERT_TRUE(addresses) << addresses.error();
    ASSERT_EQ(addresses->size(), 1u);
    auto stream = plat::connect_tcp(addresses->front(), std::chrono::seconds(5));
    ASSERT_TRUE(stream) << stream.error().text;
    auto server = listener->accept();
    ASSERT_TRUE(server);
    ASSERT_TRUE(stream->write_all("ping"));
    std::string got;
    ASSERT_TRUE(server->set_receive_timeout(std::chrono::seconds(10)));
    while (got.size() < 4) ASSERT_EQ(server->receive_some(got, 16), plat::TcpStream::Received::Data);
    EXPECT_EQ(got, "ping");
}

TEST(Tcp, a_name_that_does_not_resolve_is_named_in_the_error) {
    auto addresses = plat::resolve_tcp("no-such-host.invalid", 80);
    ASSERT_FALSE(addresses);
    EXPECT_TRUE(addresses.error().starts_with("no-such-host.invalid: ")) << addresses.error();
    EXPECT_GT(addresses.error().size(), std::string_view("no-such-host.invalid: ").size());
}

TEST(Tcp, a_closed_port_is_refused) {
    std::uint16_t port = 0;
    {
        auto listener = plat::TcpListener::open(0);
        ASSERT_TRUE(listener) << listener.error();
        port = listener->port();
    }
    auto addresses = plat::resolve_tcp("127.0.0.1", port);
    ASSERT_TRUE(addresses) << addresses.error();
    auto stream = plat::connect_tcp(addresses->front(), std::chrono::seconds(5));
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().kind, plat::SocketFailure::Kind::refused) << stream.error().text;
    EXPECT_FALSE(stream.error().text.empty());
}

TEST(Tcp, a_silent_peer_fails_a_receive_as_timed_out) {
    auto listener = plat::TcpListener::open(0);
    ASSERT_TRUE(listener) << listener.error();
    auto addresses = plat::resolve_tcp("127.0.0.1", listener->port());
    ASSERT_TRUE(addresses) << addresses.error();
    auto stream = plat::connect_tcp(addresses->front(), std::chrono::seconds(5));
    ASSERT_TRUE(stream) << stream.error().text;
    auto server = listener->accept();
    ASSERT_TRUE(server);
    ASSERT_TRUE(stream->set_receive_timeout(std::chrono::milliseconds(50)));
    std::string got;
    ASSERT_EQ(stream->receive_some(got, 16), plat::TcpStream::Received::Failed);
    EXPECT_EQ(plat::last_socket_failure().kind, plat::SocketFailure::Kind::timed_out);
}
