#pragma once
// Where the cache servers (Redis, Valkey) the program runs for a project
// come from: on Linux the system's own packages, run as they are, as its
// Postgres rows run the system's server; on Windows the Linux pack, which
// brings them inside its distribution.

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// True where the servers come from the system's packages (Linux).
bool cache_servers_from_system_packages();
// The full path of an installed server program ("redis-server",
// "valkey-server"); nothing where it is not installed or the system's
// packages are not where it comes from.
std::optional<std::string> system_cache_server(std::string_view program);

}  // namespace plat
