#include "plat/cacheserver.h"

namespace plat {

// The Linux pack runs them: nothing of this system's own is used.
bool cache_servers_from_system_packages() { return false; }

std::optional<std::string> system_cache_server(std::string_view) { return std::nullopt; }

}  // namespace plat
