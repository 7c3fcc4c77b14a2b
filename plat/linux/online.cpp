/*
 * Finds out whether a host can be reached by making a TCP connection and closing it at once, with
 * no data sent. The name is resolved to its addresses, which are tried in turn until one connects.
 */
#include "plat/online.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "plat/sockets.h"

namespace plat {

namespace {

bool connects(const addrinfo& address, std::chrono::milliseconds timeout) {
    const int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool made = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    if (!made && errno == EINPROGRESS) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        pollfd waiting{fd, POLLOUT, 0};
        int ready = 0;
        for (;;) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            ready = ::poll(&waiting, 1, static_cast<int>(left.count() > 0 ? left.count() : 0));
            if (ready < 0 && errno == EINTR) continue;
            break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        // Writable can also mean a refused connection, so only a zero SO_ERROR counts as made.
        made = ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::close(fd);
    return made;
}

}  // namespace

// The timeout holds for each address, not the whole call: two silent addresses at 3000 ms take
// about 6 s, and the name lookup comes on top.
bool can_connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    start_sockets();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is given as digits, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool online = false;
    for (const addrinfo* address = found; address && !online; address = address->ai_next)
        online = connects(*address, timeout);
    ::freeaddrinfo(found);
    return online;
}

}  // namespace plat
