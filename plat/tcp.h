#pragma once
// TCP to a host by name: the system resolver, and a connect to one of its
// addresses, or to the first that answers, within a time limit. The connection is loopback.h's TcpStream,
// whose writes and receives report their failure through
// last_socket_failure().

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "plat/loopback.h"

namespace plat {

// One address a host name resolved to, in the system's own form.
struct TcpAddress {
    std::string bytes;  // the socket address as the system holds it
};

// Every address `host` resolves to for TCP at `port`, in the resolver's
// order; else "{host}: {the resolver's words}".
std::expected<std::vector<TcpAddress>, std::string> resolve_tcp(std::string_view host, std::uint16_t port);

struct SocketFailure {
    enum class Kind { refused, timed_out, interrupted, other };
    Kind kind = Kind::other;
    std::string text;  // the system's words
};

// Connects to one address, waiting no longer than `timeout`.
std::expected<TcpStream, SocketFailure> connect_tcp(const TcpAddress& address, std::chrono::milliseconds timeout);

// Resolves `host` and connects to the first of its addresses that answers
// at `port`, all within `timeout`. The message names the host and port.
std::expected<TcpStream, std::string> connect_tcp(std::string_view host, std::uint16_t port,
                                                  std::chrono::milliseconds timeout);

// Whether `host` names this machine: localhost, a 127.x.y.z address or ::1.
bool is_local_host(std::string_view host);

// What the last failed socket call of this thread (a stream's write or
// receive) failed with: a time-out of the stream's own limits is timed_out.
SocketFailure last_socket_failure();

}  // namespace plat
