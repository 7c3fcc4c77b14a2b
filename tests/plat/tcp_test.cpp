#include "plat/tcp.h"

#include <gtest/gtest.h>

#include <thread>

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
