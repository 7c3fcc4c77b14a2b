#include "plat/tcp.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "plat/sockets.h"

namespace plat {

namespace {

SocketFailure failure_of(int code) {
    SocketFailure failure;
    failure.text = std::strerror(code);
    if (code == ECONNREFUSED) failure.kind = SocketFailure::Kind::refused;
    else if (code == EAGAIN || code == EWOULDBLOCK || code == ETIMEDOUT) failure.kind = SocketFailure::Kind::timed_out;
    else if (code == EINTR) failure.kind = SocketFailure::Kind::interrupted;
    return failure;
}

}  // namespace

std::expected<std::vector<TcpAddress>, std::string> resolve_tcp(std::string_view host, std::uint16_t port) {
    start_sockets();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string name(host);
    const std::string service = std::to_string(port);
    int code = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found);
    if (code != 0) {
        std::string words = code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code);
        return std::unexpected(name + ": " + words);
    }
    std::vector<TcpAddress> out;
    for (addrinfo* at = found; at; at = at->ai_next)
        out.push_back({std::string(reinterpret_cast<const char*>(at->ai_addr), at->ai_addrlen)});
    ::freeaddrinfo(found);
    if (out.empty()) return std::unexpected(name + ": no address");
    return out;
}

std::expected<TcpStream, SocketFailure> connect_tcp(const TcpAddress& address, std::chrono::milliseconds timeout) {
    start_sockets();
    const auto* raw = reinterpret_cast<const sockaddr*>(address.bytes.data());
    if (address.bytes.size() < sizeof(sa_family_t)) return std::unexpected(failure_of(EINVAL));
    int fd = ::socket(raw->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::unexpected(failure_of(errno));
    TcpStream stream(fd);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (::connect(fd, raw, static_cast<socklen_t>(address.bytes.size())) != 0) {
        if (errno != EINPROGRESS) return std::unexpected(failure_of(errno));
        pollfd waiting{fd, POLLOUT, 0};
        for (;;) {
            // Rounded up: the wait never ends before the limit.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            int ready = ::poll(&waiting, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return std::unexpected(failure_of(errno));
            if (ready == 0) return std::unexpected(failure_of(ETIMEDOUT));
            break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return std::unexpected(failure_of(errno));
        if (error != 0) return std::unexpected(failure_of(error));
    }
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return stream;
}

SocketFailure last_socket_failure() { return failure_of(errno); }

}  // namespace plat
