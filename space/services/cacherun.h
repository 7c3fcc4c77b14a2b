#pragma once
// A cache server the program runs from the system's own packages (Linux):
// a service row whose command starts the installed redis-server or
// valkey-server on a port of its own, on 127.0.0.1 only, keeping nothing on
// disk. Where none is installed no row is added and the user is told so.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/toast.h"
#include "space/services/records.h"
#include "space/services/store.h"

namespace services {

// What adding one needs of the system, so that a test can answer for it.
struct CacheServerWorld {
    // The full path of the installed server program, when there is one.
    std::function<std::optional<std::string>(std::string_view program)> installed;
    // Whether something on this machine answers on the port already.
    std::function<bool(std::uint16_t port)> taken;
};
CacheServerWorld system_cache_world();

// The installed server's program name: "redis-server" or "valkey-server".
std::string_view cache_server_program(CacheKind kind);

// Adds the service row and says nothing, or adds nothing and says why.
std::optional<core::Toast> add_cache_service(ServicesStore& store, CacheKind kind, const CacheServerWorld& world);

}  // namespace services
