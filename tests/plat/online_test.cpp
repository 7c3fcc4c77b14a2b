#include "plat/online.h"

#include <gtest/gtest.h>

#include "plat/loopback.h"

using namespace std::chrono_literals;

TEST(CanConnect, a_listening_port_answers) {
    auto listener = plat::TcpListener::open();
    ASSERT_TRUE(listener) << listener.error();
    EXPECT_TRUE(plat::can_connect("127.0.0.1", listener->port(), 3s));
    EXPECT_TRUE(plat::can_connect("localhost", listener->port(), 3s));
}

TEST(CanConnect, a_closed_port_and_a_name_that_does_not_resolve_do_not) {
    std::uint16_t port = 0;
    {
        auto listener = plat::TcpListener::open();
        ASSERT_TRUE(listener) << listener.error();
        port = listener->port();
    }
    EXPECT_FALSE(plat::can_connect("127.0.0.1", port, 3s));
    // The reserved top-level name never resolves.
    EXPECT_FALSE(plat::can_connect("tessaloo.invalid", 443, 3s));
}
