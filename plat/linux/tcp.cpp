#include "plat/tcp.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "plat/sockets.h"

namespace plat {

namespace {

std::string where(std::string_view host, std::uint16_t port) {
    return std::string(host) + ":" + std::to_string(port);
}

// One non-blocking connect, waited for until `deadline`; errno on failure.
int connect_one(const addrinfo& address, std::chrono::steady_clock::time_point deadline, int& error) {
    int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
            ::close(fd);
            return -1;
        }
        pollfd waiting{fd, POLLOUT, 0};
        int ready = 0;
        for (;;) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            ready = ::poll(&waiting, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
            if (ready < 0 && errno == EINTR) continue;
            break;
        }
        int so_error = 0;
        socklen_t size = sizeof so_error;
        if (ready <= 0) so_error = ETIMEDOUT;
        else ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &size);
        if (so_error != 0) {
            error = so_error;
            ::close(fd);
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::expected<TcpStream, std::string> connect_tcp(std::string_view host, std::uint16_t port,
                                                  std::chrono::milliseconds timeout) {
    start_sockets();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string name(host);
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found); rc != 0)
        return std::unexpected("Could not find the host " + name + ": " + ::gai_strerror(rc));
    int error = ECONNREFUSED;
    int fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) fd = connect_one(*a, deadline, error);
    ::freeaddrinfo(found);
    if (fd < 0) return std::unexpected("Could not connect to " + where(host, port) + ": " + std::strerror(error));
    return TcpStream(fd);
}

}  // namespace plat
