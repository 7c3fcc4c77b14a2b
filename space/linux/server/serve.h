#pragma once
// The pack server's connections: request lines in, one reply line out for
// each, over TCP on 127.0.0.1 (which WSL forwards from Windows) and over
// vsock (which Windows reaches as a Hyper-V socket).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "plat/loopback.h"

namespace pack {

// A request line longer than this ends the connection.
inline constexpr std::size_t kMaxRequest = 8192;
// A connection quiet for this long is closed.
inline constexpr std::chrono::seconds kIdleConnection{60};
// Connections served at once; more are closed at once.
inline constexpr int kMaxConnections = 64;

// Answers the stream's lines until it ends, goes quiet or sends a line
// that is too long.
void serve_connection(plat::TcpStream& stream, std::string_view token);

struct ServerOptions {
    std::uint16_t port = 0;
};
// "--port N" (1 to 65535) and nothing else.
std::expected<ServerOptions, std::string> parse_server_options(const std::vector<std::string>& args);

// Listens on the port over TCP and vsock and serves until the process ends.
// Fails when the token is empty or TCP cannot listen; vsock that is missing
// is reported on `warn` and TCP serves alone.
std::expected<void, std::string> run_pack_server(std::uint16_t port, std::string token,
                                                 void (*warn)(std::string_view));

}  // namespace pack
