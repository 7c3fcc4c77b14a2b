#pragma once
// Listening on a vsock port: the stream sockets a virtual machine's guest
// offers its host (WSL's Windows side reaches them as Hyper-V sockets).
// Systems without vsock say so as a failure.

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "plat/loopback.h"

namespace plat {

class VsockListener {
public:
    VsockListener() = default;
    VsockListener(VsockListener&& other) noexcept : raw_(other.raw_.exchange(TcpStream::kNone)) {}
    VsockListener(const VsockListener&) = delete;
    VsockListener& operator=(const VsockListener&) = delete;
    VsockListener& operator=(VsockListener&&) = delete;
    ~VsockListener() { close(); }

    // Listens on the port for any peer of this machine's vsock.
    static std::expected<VsockListener, std::string> open(std::uint32_t port);
    // Waits for the next connection; nothing once the listener is closed. The
    // stream reads and writes like a TCP one.
    std::optional<TcpStream> accept();
    void close();

private:
    std::atomic<std::intptr_t> raw_{TcpStream::kNone};
};

}  // namespace plat
