#include "plat/cacheserver.h"

#include "plat/search_path.h"

namespace plat {

bool cache_servers_from_system_packages() { return true; }

std::optional<std::string> system_cache_server(std::string_view program) { return find_program_on_path(program); }

}  // namespace plat
