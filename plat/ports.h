#pragma once
// The TCP ports a process tree listens on, as the system's connection table
// tells them: how a service that never prints its port is still found.

#include <cstdint>
#include <span>
#include <vector>

#include "plat/launch.h"

namespace plat {

// The system's id of a started process; 0 when it has none (never started).
std::uint32_t process_id(const Child& child);

// The process and every process it started, and they in turn, by the
// system's process list. Holds only the root when the list names no child.
std::vector<std::uint32_t> process_tree(std::uint32_t root);

// The TCP ports, IPv4 and IPv6, on which any of these processes holds a
// listening socket; sorted, each once. Empty when the table cannot be read.
std::vector<std::uint16_t> listening_ports(std::span<const std::uint32_t> processes);

// Whose are the listening sockets on a TCP port (IPv4 and IPv6, any local
// address), as the system's connection table says.
enum class PortHolder {
    these,    // each listener on the port is held by one of the processes
    another,  // some listener on it is another process's (another user's, say)
    unknown,  // the table names no owner of a socket (wine), or lists no listener on the port
};
PortHolder port_holder(std::uint16_t port, std::span<const std::uint32_t> processes);

}  // namespace plat
