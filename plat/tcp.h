#pragma once
// TCP to any host by name or address, for clients of network services
// (the database helper's server connections).

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "plat/loopback.h"

namespace plat {

// Resolves `host` and connects to the first of its addresses that answers
// at `port`, all within `timeout`. The message names the host and port.
std::expected<TcpStream, std::string> connect_tcp(std::string_view host, std::uint16_t port,
                                                  std::chrono::milliseconds timeout);

// Whether `host` names this machine: localhost, a 127.x.y.z address or ::1.
bool is_local_host(std::string_view host);

}  // namespace plat
