/*
 * Tells whether a TCP connection to a host can be made, sending no data. The name is resolved to
 * its IPv4 and IPv6 addresses, which are tried in turn until one connects. The timeout holds for
 * each address, not for the whole call, and name resolution comes on top of it.
 */
#include "plat/online.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "plat/sockets.h"

namespace plat {

namespace {

bool connects(const addrinfo& address, std::chrono::milliseconds timeout) {
    SOCKET socket = ::socket(address.ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return false;
    u_long non_blocking = 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
    bool made = ::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0;
    if (!made && ::WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket, &writable);
        // A refused connect shows up in this set and ends the wait early; only a writable socket
        // counts as connected.
        FD_SET(socket, &failed);
        timeval wait{static_cast<long>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000 * 1000)};
        made = ::select(0, nullptr, &writable, &failed, &wait) > 0 && FD_ISSET(socket, &writable);
    }
    ::closesocket(socket);
    return made;
}

}  // namespace

bool can_connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    if (start_sockets() != 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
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
