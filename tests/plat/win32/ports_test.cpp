// The ports a process listens on, from the system's TCP tables with their
// owning processes.
#include "plat/ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "plat/loopback.h"
#include "plat/paths.h"
#include "plat/win32/wine.h"

namespace {

bool holds(const std::vector<std::uint16_t>& ports, std::uint16_t port) {
    return std::ranges::find(ports, port) != ports.end();
}

TEST(ListeningPortsWindows, a_listening_socket_counts_and_a_connected_one_or_a_closed_one_does_not) {
    const std::uint32_t own = plat::own_process_id();
    auto listener = plat::TcpListener::open();
    ASSERT_TRUE(listener) << listener.error();
    const std::uint16_t port = listener->port();
    auto client = plat::connect_loopback(port, std::chrono::seconds(5));
    ASSERT_TRUE(client) << client.error();
    auto served = listener->accept();
    ASSERT_TRUE(served);

    const std::uint32_t tree[] = {own};
    const std::vector<std::uint16_t> ports = plat::listening_ports(tree);
    if (!holds(ports, port) && plat::win32::under_wine())
        GTEST_SKIP() << "wine's TCP table names no owning process (each row's process id is 0); this runs on Windows";
    EXPECT_TRUE(holds(ports, port)) << "port " << port;
    // The two ends of the connection are not listening sockets: only the
    // listener's own port is there, and each port once.
    EXPECT_TRUE(std::ranges::is_sorted(ports));
    EXPECT_EQ(std::ranges::adjacent_find(ports), ports.end());

    const std::uint32_t stranger[] = {own + 1'000'000};
    EXPECT_FALSE(holds(plat::listening_ports(stranger), port));

    listener->close();
    EXPECT_FALSE(holds(plat::listening_ports(tree), port));
}

}  // namespace
