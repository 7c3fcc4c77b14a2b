// TCP to a host by name: what the resolver gives, and the failures a
// connect and a receive report in kinds the HTTP client tells apart.
#include "plat/tcp.h"

#include <gtest/gtest.h>

#include <thread>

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

namespace {

TEST(Tcp, local_hosts_are_this_machine_only) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"localhost", true},   {"127.0.0.1", true},     {"127.1.2.3", true},  {"::1", true},
        {"[::1]", true},       {"127.0.0.1.evil", false}, {"127.0.0", false},   {"128.0.0.1", false},
        {"localhost.", false}, {"db.example", false},   {"", false},          {"1127.0.0.1", false},
    };
    for (const auto& [host, local] : cases) EXPECT_EQ(plat::is_local_host(host), local) << host;
}

TEST(Tcp, connects_by_name_and_says_why_it_cannot) {
    auto listener = plat::TcpListener::open(0);
    ASSERT_TRUE(listener.has_value()) << listener.error();
    std::thread server([&] {
        if (auto stream = listener->accept()) stream->write_all("hi");
    });
    auto stream = plat::connect_tcp("localhost", listener->port(), std::chrono::seconds(5));
    ASSERT_TRUE(stream.has_value()) << stream.error();
    std::string got;
    while (got.size() < 2 && stream->receive_some(got, 2 - got.size()) == plat::TcpStream::Received::Data) {
    }
    EXPECT_EQ(got, "hi");
    server.join();

    const auto unknown = plat::connect_tcp("no-such-host.invalid", 5432, std::chrono::seconds(5));
    ASSERT_FALSE(unknown.has_value());
    EXPECT_TRUE(unknown.error().starts_with("Could not find the host no-such-host.invalid")) << unknown.error();

    // A port nobody listens on: the one the listener had, once it is closed.
    const std::uint16_t port = listener->port();
    listener->close();
    const auto refused = plat::connect_tcp("127.0.0.1", port, std::chrono::seconds(5));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().starts_with("Could not connect to 127.0.0.1:" + std::to_string(port)))
        << refused.error();
}

}  // namespace
