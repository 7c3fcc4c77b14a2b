#include "plat/tcp.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "plat/sockets.h"

namespace plat {

namespace {

// One non-blocking connect, waited for until `deadline`.
bool connect_one(const addrinfoW& address, std::chrono::steady_clock::time_point deadline, SOCKET& out) {
    SOCKET s = ::socket(address.ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    u_long nonblocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonblocking);
    if (::connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            ::closesocket(s);
            return false;
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const std::int64_t ms = std::max<std::int64_t>(left.count(), 0);
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv{};
        tv.tv_sec = static_cast<long>(ms / 1000);
        tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
        const int ready = ::select(0, nullptr, &writable, &failed, &tv);
        if (ready <= 0 || FD_ISSET(s, &failed)) {
            ::closesocket(s);
            return false;
        }
    }
    nonblocking = 0;
    ::ioctlsocket(s, FIONBIO, &nonblocking);
    out = s;
    return true;
}

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

std::expected<TcpStream, std::string> connect_tcp(std::string_view host, std::uint16_t port,
                                                  std::chrono::milliseconds timeout) {
    start_sockets();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::string where = std::string(host) + ":" + std::to_string(port);
    addrinfoW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfoW* found = nullptr;
    const std::wstring name = wide(host);
    const std::wstring service = std::to_wstring(port);
    if (GetAddrInfoW(name.c_str(), service.c_str(), &hints, &found) != 0)
        return std::unexpected("Could not find the host " + std::string(host) + " (error " +
                               std::to_string(WSAGetLastError()) + ")");
    SOCKET s = INVALID_SOCKET;
    for (addrinfoW* a = found; a != nullptr && s == INVALID_SOCKET; a = a->ai_next)
        if (!connect_one(*a, deadline, s)) s = INVALID_SOCKET;
    FreeAddrInfoW(found);
    if (s == INVALID_SOCKET)
        return std::unexpected("Could not connect to " + where + " (error " + std::to_string(WSAGetLastError()) + ")");
    return TcpStream(static_cast<std::intptr_t>(s));
}

}  // namespace plat
