// The ports a process tree listens on, read from /proc.
#include "plat/ports.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "plat/loopback.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "tests/app/other_user.h"

namespace {

bool holds(const std::vector<std::uint16_t>& ports, std::uint16_t port) {
    return std::ranges::find(ports, port) != ports.end();
}

// A socket of this process listening on [::] (all IPv6 addresses, IPv4 too
// unless the system says otherwise), as Node listens by default.
struct Ipv6Listener {
    // Stays -1 when no socket could be made, which tells the destructor there is nothing to close.
    int fd = -1;
    // Set only after bind, listen and getsockname have all succeeded; 0 beside a valid fd
    // therefore means the setup stopped halfway, and the test skips on either sign.
    std::uint16_t port = 0;
    Ipv6Listener() {
        // SOCK_CLOEXEC keeps a program started later from inheriting the descriptor and holding
        // the listening socket as well.
        fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        // Zeroed, so sin6_port is 0 and bind lets the kernel pick a free port.
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        socklen_t size = sizeof address;
        // The order counts: the kernel's choice of port exists only after bind, and getsockname
        // writes it back over the 0 in address.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        // The port is in network byte order: 8080 is stored as the bytes 1F 90, which a
        // little-endian machine would read as 0x901F without ntohs.
        port = ntohs(address.sin6_port);
    }
    ~Ipv6Listener() {
        if (fd >= 0) ::close(fd);
    }
};

// A child that listens on 127.0.0.1 and says its port; ended with its job.
struct ListeningChild {
    // Empty when the launch failed; the destructor then has nothing to end.
    std::optional<plat::PipedChild> child;
    // An int because atoi gives one. It is 0 when the launch failed or the output was no number,
    // so tests assert it is above 0 before they narrow it to 16 bits.
    int port = 0;
    // The child's output up to its first newline, or the launch error's message; tests print it to
    // explain a missing port.
    std::string said;
    // Blocks until the child has written a line or its output ends. As the script prints only
    // after listen(), a port above 0 means the socket is already listening when the constructor
    // returns.
    explicit ListeningChild(plat::PipedLaunch launch) {
        auto started = plat::start_piped(launch);
        if (!started) {
            said = started.error().message;
            return;
        }
        child = std::move(*started);
        char byte = 0;
        // Reads single bytes so as to stop right at the newline. A read error becomes 0 through
        // value_or, as the end of the output does, so a child that dies early ends the loop.
        while (said.find('\n') == std::string::npos && plat::read_stream(child->output, &byte, 1).value_or(0) == 1)
            said += byte;
        // atoi stops at the newline, so "40123\n" gives 40123, and an empty string gives 0.
        port = std::atoi(said.c_str());
    }
    // The job is ended before the wait; the other way round, the wait would last until the
    // script's 60 s sleep is over.
    ~ListeningChild() {
        if (!child) return;
        child->job.end_job();
        (void)child->process.wait();
    }
};

// Binding to port 0 gets a free port, and the print comes after listen() so that the number
// announces a ready socket. The flush matters because Python buffers output to a pipe and would
// otherwise hold the line back; the sleep keeps the socket open meanwhile.
constexpr const char* kListenAndSay =
    "/usr/bin/python3 -c 'import socket, time; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); "
    "s.listen(); print(s.getsockname()[1], flush=True); time.sleep(60)'";

plat::PipedLaunch listen_and_say() {
    plat::PipedLaunch launch;
    launch.program = "/bin/sh";
    // The whole command is one argument to -c: sh takes the single quotes off and passes the
    // double quotes inside them on to python.
    launch.args = {"-c", kListenAndSay};
    launch.null_input = true;
    return launch;
}

TEST(ListeningPortsLinux, a_listening_socket_counts_and_a_connected_one_or_a_closed_one_does_not) {
    const std::uint32_t own = plat::own_process_id();
    auto listener = plat::TcpListener::open();
    ASSERT_TRUE(listener) << listener.error();
    const std::uint16_t port = listener->port();
    // One thread can connect before it accepts, because the kernel completes the connection in the
    // listener's queue.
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
    // adjacent_find sees only neighbours, so it proves there are no duplicates only because the
    // list was found sorted just before.
    EXPECT_EQ(std::ranges::adjacent_find(ports), ports.end());

    // Only the port's absence is checked, so it makes no difference whether some process happens
    // to have this id.
    const std::uint32_t stranger[] = {own + 1'000'000};
    EXPECT_FALSE(holds(plat::listening_ports(stranger), port));

    // client and served stay open past this close. The served end still has the same local port,
    // so the port's absence below shows that a connected socket does not count.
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
    // Guards the cast to 16 bits below, and shows the output when python did not start.
    ASSERT_GT(port, 0) << "the child said: " << said;

    // The tree must hold at least two processes, sh and the python below it.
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

TEST(ListeningPortsLinux, a_listener_on_ipv6_any_address_counts) {
    Ipv6Listener listener;
    // A system without IPv6 is no failure of the code under test, so either sign of a failed setup
    // skips.
    if (listener.fd < 0 || listener.port == 0) GTEST_SKIP() << "this system gives no IPv6 socket";
    const std::uint32_t tree[] = {plat::own_process_id()};
    EXPECT_TRUE(holds(plat::listening_ports(tree), listener.port)) << "port " << listener.port << " on [::]";
    EXPECT_EQ(plat::port_holder(listener.port, tree), plat::PortHolder::these);
}

TEST(ListeningPortsLinux, a_process_holding_sockets_gets_only_its_own_listening_ports) {
    // This process holds sockets (a connection's two ends) but listens on
    // none of the child's ports; the child listens elsewhere.
    auto own_listener = plat::TcpListener::open();
    ASSERT_TRUE(own_listener) << own_listener.error();
    auto client = plat::connect_loopback(own_listener->port(), std::chrono::seconds(5));
    ASSERT_TRUE(client) << client.error();
    auto served = own_listener->accept();
    ASSERT_TRUE(served);
    const std::uint16_t own_port = own_listener->port();
    // Only the listener goes; the connection's two ends stay open, so this process still holds a
    // socket whose local port is own_port.
    own_listener->close();

    ListeningChild other(listen_and_say());
    ASSERT_GT(other.port, 0) << "the child said: " << other.said;
    const auto other_port = static_cast<std::uint16_t>(other.port);
    const std::uint32_t own[] = {plat::own_process_id()};
    const std::vector<std::uint16_t> ports = plat::listening_ports(own);
    EXPECT_FALSE(holds(ports, other_port)) << "given the child's port " << other_port;
    EXPECT_FALSE(holds(ports, own_port)) << "given the closed listener's port";
    // Somebody listens on the port, but no process in the list given does, hence another rather
    // than unknown.
    EXPECT_EQ(plat::port_holder(other_port, own), plat::PortHolder::another);

    // Whether sh stays as python's parent or is replaced by it, the tree from the child's id
    // includes the process that listens.
    const std::vector<std::uint32_t> child_tree = plat::process_tree(plat::process_id(other.child->process));
    EXPECT_TRUE(holds(plat::listening_ports(child_tree), other_port));
    EXPECT_EQ(plat::port_holder(other_port, child_tree), plat::PortHolder::these);
}

TEST(ListeningPortsLinux, a_port_another_local_user_listens_on_is_not_the_trees) {
    auto user = other_local_user();
    if (!user) GTEST_SKIP() << user.error();
    // Runs the same script as the local listeners do, so the port is read in the same way.
    ListeningChild theirs(launch_as_other_user(*user, kListenAndSay));
    ASSERT_GT(theirs.port, 0) << "the other user's listener said: " << theirs.said;
    const auto port = static_cast<std::uint16_t>(theirs.port);
    // Our tree holds sockets of its own, and may not look into theirs.
    auto own_listener = plat::TcpListener::open();
    ASSERT_TRUE(own_listener) << own_listener.error();
    const std::uint32_t own[] = {plat::own_process_id()};
    // The answer must be another, not unknown, although the other user's process may not be looked
    // into.
    EXPECT_EQ(plat::port_holder(port, own), plat::PortHolder::another);
    EXPECT_FALSE(holds(plat::listening_ports(own), port));
    EXPECT_EQ(plat::port_holder(own_listener->port(), own), plat::PortHolder::these);
    // A port nobody listens on cannot be said to be anyone's.
    const std::uint16_t closed = own_listener->port();
    own_listener->close();
    EXPECT_EQ(plat::port_holder(closed, own), plat::PortHolder::unknown);
}

}  // namespace
