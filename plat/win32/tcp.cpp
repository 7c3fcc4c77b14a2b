#include "plat/tcp.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "plat/sockets.h"
#include "plat/win32/wide.h"

namespace plat {

namespace {

std::string system_words(int code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = n && text ? win32::narrow(std::wstring_view(text, n)) : "socket error";
    if (text) LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
        words.pop_back();
    return words + " (os error " + std::to_string(code) + ")";
}

SocketFailure failure_of(int code) {
    SocketFailure failure;
    failure.text = system_words(code);
    if (code == WSAECONNREFUSED) failure.kind = SocketFailure::Kind::refused;
    else if (code == WSAETIMEDOUT || code == WSAEWOULDBLOCK) failure.kind = SocketFailure::Kind::timed_out;
    else if (code == WSAEINTR) failure.kind = SocketFailure::Kind::interrupted;
    return failure;
}

}  // namespace

std::expected<std::vector<TcpAddress>, std::string> resolve_tcp(std::string_view host, std::uint16_t port) {
    start_sockets();
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    ADDRINFOW* found = nullptr;
    const std::wstring name = win32::widen(host);
    const std::wstring service = std::to_wstring(port);
    int code = ::GetAddrInfoW(name.c_str(), service.c_str(), &hints, &found);
    if (code != 0) return std::unexpected(std::string(host) + ": " + system_words(code));
    std::vector<TcpAddress> out;
    for (ADDRINFOW* at = found; at; at = at->ai_next)
        out.push_back({std::string(reinterpret_cast<const char*>(at->ai_addr), at->ai_addrlen)});
    ::FreeAddrInfoW(found);
    if (out.empty()) return std::unexpected(std::string(host) + ": no address");
    return out;
}

std::expected<TcpStream, SocketFailure> connect_tcp(const TcpAddress& address, std::chrono::milliseconds timeout) {
    start_sockets();
    const auto* raw = reinterpret_cast<const sockaddr*>(address.bytes.data());
    if (address.bytes.size() < sizeof(raw->sa_family)) return std::unexpected(failure_of(WSAEINVAL));
    SOCKET s = ::socket(raw->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return std::unexpected(failure_of(WSAGetLastError()));
    TcpStream stream(static_cast<std::intptr_t>(s));
    u_long nonblocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonblocking);
    if (::connect(s, raw, static_cast<int>(address.bytes.size())) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) return std::unexpected(failure_of(WSAGetLastError()));
        // Rounded up: the wait never ends before the limit.
        std::int64_t ms = std::max<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count(), 0);
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv{};
        tv.tv_sec = static_cast<long>(ms / 1000);
        tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
        int ready = ::select(0, nullptr, &writable, &failed, &tv);
        if (ready == SOCKET_ERROR) return std::unexpected(failure_of(WSAGetLastError()));
        if (ready == 0) return std::unexpected(failure_of(WSAETIMEDOUT));
        if (FD_ISSET(s, &failed)) {
            int error = 0;
            int size = sizeof error;
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            return std::unexpected(failure_of(error != 0 ? error : WSAECONNREFUSED));
        }
    }
    nonblocking = 0;
    ::ioctlsocket(s, FIONBIO, &nonblocking);
    return stream;
}

SocketFailure last_socket_failure() { return failure_of(WSAGetLastError()); }

}  // namespace plat
