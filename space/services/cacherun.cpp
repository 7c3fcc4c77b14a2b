#include "space/services/cacherun.h"

#include <chrono>

#include "plat/cacheserver.h"
#include "plat/loopback.h"
#include "space/services/items.h"

namespace services {

namespace {

// Nothing to find: a refused connection on the loopback comes back at once.
constexpr std::chrono::milliseconds kTakenCheck{200};

// A command-processor word for the path: as it stands when it holds only
// plain characters, else in single quotes (a quote inside closes, escapes
// and reopens them).
std::string shell_word(std::string_view path) {
    bool plain = !path.empty();
    for (char c : path)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '/' || c == '.' || c == '_' || c == '-');
    if (plain) return std::string(path);
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The port named after "--port " in a service's command, if any.
std::optional<std::uint16_t> command_port(std::string_view command) {
    const std::size_t at = command.find("--port ");
    if (at == std::string_view::npos) return std::nullopt;
    unsigned value = 0;
    std::size_t i = at + 7;
    for (; i < command.size() && command[i] >= '0' && command[i] <= '9'; ++i) value = value * 10 + (command[i] - '0');
    if (i == at + 7 || value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

CacheServerWorld system_cache_world() {
    CacheServerWorld world;
    world.installed = [](std::string_view program) { return plat::system_cache_server(program); };
    world.taken = [](std::uint16_t port) { return plat::connect_localhost(port, kTakenCheck).has_value(); };
    return world;
}

std::string_view cache_server_program(CacheKind kind) {
    return kind == CacheKind::Valkey ? "valkey-server" : "redis-server";
}

std::optional<core::Toast> add_cache_service(ServicesStore& store, CacheKind kind, const CacheServerWorld& world) {
    const std::string name(cache_display_name(kind));
    const std::string_view program = cache_server_program(kind);
    const std::optional<std::string> path = world.installed(program);
    if (!path)
        return core::Toast{name + " is not installed",
                           std::string(program) + " was not found on PATH. Install the system's " +
                               std::string(program) + " package, then add " + name + " again.",
                           core::ToastLevel::Warning};
    // Its own port: past the ones the store's rows name and any server
    // already answering on this machine (the system's own runs on the default).
    const auto used = [&](std::uint32_t port) {
        for (const ServiceEntry& entry : store.entries)
            if (command_port(entry.record.cmd) == port) return true;
        return world.taken(static_cast<std::uint16_t>(port));
    };
    std::uint32_t port = default_cache_port(static_cast<scan::CacheKind>(static_cast<std::uint8_t>(kind)));
    while (port < 65535 && used(port)) ++port;
    ServiceRecord record;
    record.name = name;
    // Only this PC reaches it, and it keeps nothing on disk.
    record.cmd = shell_word(*path) + " --port " + std::to_string(port) + " --bind 127.0.0.1 --save '' --appendonly no";
    add_service(store, std::move(record));
    add_item_kind(store, ItemKind::Caching);
    return std::nullopt;
}

}  // namespace services
