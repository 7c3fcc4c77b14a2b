#include "plat/vsock.h"

#include <linux/vm_sockets.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace plat {

std::expected<VsockListener, std::string> VsockListener::open(std::uint32_t port) {
    const int fd = ::socket(AF_VSOCK, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected("vsock: " + std::string(std::strerror(errno)));
    VsockListener listener;
    listener.raw_ = fd;
    sockaddr_vm address{};
    address.svm_family = AF_VSOCK;
    address.svm_cid = VMADDR_CID_ANY;
    address.svm_port = port;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return std::unexpected("vsock bind: " + std::string(std::strerror(errno)));
    if (::listen(fd, SOMAXCONN) != 0) return std::unexpected("vsock listen: " + std::string(std::strerror(errno)));
    return listener;
}

std::optional<TcpStream> VsockListener::accept() {
    for (;;) {
        const std::intptr_t raw = raw_;
        if (raw == TcpStream::kNone) return std::nullopt;
        const int fd = ::accept4(static_cast<int>(raw), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return TcpStream(fd);
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return std::nullopt;  // closed
        std::this_thread::sleep_for(TcpListener::kAcceptBackOff);  // out of descriptors: wait for one
    }
}

void VsockListener::close() {
    const std::intptr_t raw = raw_.exchange(TcpStream::kNone);
    if (raw == TcpStream::kNone) return;
    ::shutdown(static_cast<int>(raw), SHUT_RDWR);  // wakes a thread blocked in accept
    ::close(static_cast<int>(raw));
}

}  // namespace plat
