#include "plat/hvsocket.h"

namespace plat {

std::expected<TcpStream, std::string> connect_hyperv_socket(const Guid&, const Guid&, std::chrono::milliseconds) {
    return std::unexpected(std::string("not available on this system"));
}

}  // namespace plat
