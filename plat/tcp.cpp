/*
 * Connects to a host name by trying its resolved addresses in turn under one shared deadline, and
 * tells from the text of a host whether it is this machine.
 */
#include "plat/tcp.h"

namespace plat {

std::expected<TcpStream, std::string> connect_tcp(std::string_view host, std::uint16_t port,
                                                  std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto addresses = resolve_tcp(host, port);
    if (!addresses) return std::unexpected("Could not find the host " + addresses.error());
    // Reported as it stands only when the resolver gives an empty list; otherwise the latest
    // attempt or the time-out replaces it.
    SocketFailure last{SocketFailure::Kind::refused, "Connection refused"};
    for (const TcpAddress& address : *addresses) {
        // Resolving and earlier attempts use up the same limit. The cast rounds down, so less than
        // 1 ms left counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            last = {SocketFailure::Kind::timed_out, "Connection timed out"};
            break;
        }
        auto connected = connect_tcp(address, left);
        if (connected) return std::move(*connected);
        last = connected.error();
    }
    return std::unexpected("Could not connect to " + std::string(host) + ":" + std::to_string(port) + ": " + last.text);
}

bool is_local_host(std::string_view host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    // Digits and dots only, so a name like 127.example.com is not taken for local.
    for (char c : host) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

}  // namespace plat
