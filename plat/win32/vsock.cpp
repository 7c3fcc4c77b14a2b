#include "plat/vsock.h"

namespace plat {

// Windows is the host side of Hyper-V sockets (plat/hvsocket.h), never a
// vsock guest.
std::expected<VsockListener, std::string> VsockListener::open(std::uint32_t) {
    return std::unexpected(std::string("vsock is not available on this system"));
}

std::optional<TcpStream> VsockListener::accept() { return std::nullopt; }

void VsockListener::close() { raw_ = TcpStream::kNone; }

}  // namespace plat
