/*
 * Opens a stream connection to a service inside a Hyper-V virtual machine, with both addressed by
 * GUID, and returns it as a TcpStream or an error text.
 */
#include "plat/hvsocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <hvsocket.h>

#include <cstring>

#include "plat/sockets.h"

namespace plat {

namespace {

constexpr int kHyperVFamily = 34;

// The first three fields are integers and are copied by value; the last eight bytes are a plain
// array with no byte order to convert.
GUID native_guid(const Guid& guid) {
    GUID out{};
    out.Data1 = guid.data1;
    out.Data2 = guid.data2;
    out.Data3 = guid.data3;
    std::memcpy(out.Data4, guid.data4.data(), sizeof out.Data4);
    return out;
}

// Reads the thread's last Winsock error, so it must run before another Winsock call can replace
// it.
std::string error_text(const char* what) { return std::string(what) + ": error " + std::to_string(WSAGetLastError()); }

}  // namespace

std::expected<TcpStream, std::string> connect_hyperv_socket(const Guid& vm, const Guid& service,
                                                           std::chrono::milliseconds timeout) {
    if (start_sockets() != 0) return std::unexpected(std::string("Winsock didn't start"));
    SOCKET s = ::socket(kHyperVFamily, SOCK_STREAM, HV_PROTOCOL_RAW);
    if (s == INVALID_SOCKET) return std::unexpected(error_text("socket"));
    TcpStream stream(static_cast<std::intptr_t>(s));
    // Set before connect, because the option governs how long that call may block.
    const DWORD ms = hyperv_connect_timeout_ms(timeout);
    ::setsockopt(s, HV_PROTOCOL_RAW, HVSOCKET_CONNECT_TIMEOUT, reinterpret_cast<const char*>(&ms), sizeof ms);
    SOCKADDR_HV address{};
    address.Family = kHyperVFamily;
    address.VmId = native_guid(vm);
    address.ServiceId = native_guid(service);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::unexpected(error_text("connect"));
    return stream;
}

}  // namespace plat
