// The ports a process tree listens on, read from /proc.
#include "plat/ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "plat/loopback.h"
#include "plat/paths.h"
#include "plat/piped.h"

namespace {

bool holds(const std::vector<std::uint16_t>& ports, std::uint16_t port) {
    return std::ranges::find(ports, port) != ports.end();
}

TEST(ListeningPortsLinux, a_listening_socket_counts_and_a_connected_one_or_a_closed_one_does_not) {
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


TEST(ListeningPortsLinux, a_grandchild_s_listening_socket_is_found_from_the_child) {
    // sh stays the parent (the "; true" keeps it from exec-ing python) and
    // prints the port python listens on once it does.
    plat::PipedLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c",
                   "/usr/bin/python3 -c 'import socket, time; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); "
                   "s.listen(); print(s.getsockname()[1], flush=True); time.sleep(30)'; true"};
    launch.null_input = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    std::string said;
    char byte = 0;
    while (said.find('\n') == std::string::npos && plat::read_stream(child->output, &byte, 1).value_or(0) == 1)
        said += byte;
    const int port = std::atoi(said.c_str());
    ASSERT_GT(port, 0) << "the child said: " << said;

    const std::vector<std::uint32_t> tree = plat::process_tree(plat::process_id(child->process));
    EXPECT_GE(tree.size(), 2u);
    const std::vector<std::uint16_t> ports = plat::listening_ports(tree);
    EXPECT_NE(std::ranges::find(ports, static_cast<std::uint16_t>(port)), ports.end()) << "port " << port;
    // The child alone (sh) holds no socket.
    const std::uint32_t sh_only[] = {plat::process_id(child->process)};
    EXPECT_TRUE(plat::listening_ports(sh_only).empty());

    child->job.end_job();
    (void)child->process.wait();
}

}  // namespace
