// A cache server run from the system's own packages: a row that starts the
// installed server on a free port, or no row and a plain message.
#include "space/services/cacherun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "space/services/items.h"

namespace {

using services::CacheKind;

// A system in which only redis-server can be installed, at the path given, or not at all for
// nullopt. Other programs are never found, which is what makes Valkey missing in the last part.
services::CacheServerWorld world_with(std::optional<std::string> redis, std::set<std::uint16_t> taken = {}) {
    services::CacheServerWorld world;
    world.installed = [redis](std::string_view program) -> std::optional<std::string> {
        if (program == "redis-server") return redis;
        return std::nullopt;
    };
    // The set is captured by value, because the world is used after this function has returned.
    world.taken = [taken](std::uint16_t port) { return taken.contains(port); };
    return world;
}

TEST(CacheService, an_installed_server_gets_a_row_on_a_free_port_and_a_missing_one_none) {
    // adds is how many times the same service is added to one store; commands are the rows'
    // commands in the order they were added.
    struct Case {
        const char* what;
        std::optional<std::string> redis;
        std::set<std::uint16_t> taken;
        int adds;
        std::vector<std::string> commands;
    };
    // The port starts at 6379 and goes up past those in use: with 6379 and 6380 taken it is 6381.
    // In the row with two adds the world reports no port as taken, so the second gets 6380 only
    // because the store's own first row counts too. In the last row the path has a space and a
    // quote: it is put in single quotes, and the quote inside becomes '\'', which closes the
    // quoting, adds an escaped quote and opens it again.
    const Case cases[] = {
        {"the default port", "/usr/bin/redis-server", {}, 1,
         {"/usr/bin/redis-server --port 6379 --bind 127.0.0.1 --save '' --appendonly no"}},
        {"past the system's own server", "/usr/bin/redis-server", {6379, 6380}, 1,
         {"/usr/bin/redis-server --port 6381 --bind 127.0.0.1 --save '' --appendonly no"}},
        {"a second one past the first", "/usr/bin/redis-server", {}, 2,
         {"/usr/bin/redis-server --port 6379 --bind 127.0.0.1 --save '' --appendonly no",
          "/usr/bin/redis-server --port 6380 --bind 127.0.0.1 --save '' --appendonly no"}},
        {"a path the command processor would split", "/opt/my redis/it's-server", {}, 1,
         {"'/opt/my redis/it'\\''s-server' --port 6379 --bind 127.0.0.1 --save '' --appendonly no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services::ServicesStore store;
        // nullopt means that there is nothing to tell the user and the row was added.
        for (int i = 0; i < c.adds; ++i)
            EXPECT_EQ(services::add_cache_service(store, CacheKind::Redis, world_with(c.redis, c.taken)), std::nullopt);
        std::vector<std::string> commands;
        for (const services::ServiceEntry& entry : store.entries) {
            // Rows of the same kind share one name; only the port in the command tells them apart.
            EXPECT_EQ(entry.record.name, "Redis");
            commands.push_back(entry.record.cmd);
        }
        EXPECT_EQ(commands, c.commands);
        EXPECT_TRUE(store.caches.empty()) << "nothing waits for the pack";
        EXPECT_NE(std::ranges::find(store.items, services::ItemKind::Caching), store.items.end());
    }

    services::ServicesStore store;
    // redis-server is installed here, which shows that Valkey is looked up by its own program and
    // does not settle for Redis.
    const auto said = services::add_cache_service(store, CacheKind::Valkey, world_with("/usr/bin/redis-server"));
    ASSERT_TRUE(said);
    EXPECT_EQ(said->title, "Valkey is not installed");
    EXPECT_EQ(said->detail,
              "valkey-server was not found on PATH. Install the system's valkey-server package, then add Valkey again.");
    // A refused add leaves the store as it was, with neither a row nor a Caching item.
    EXPECT_TRUE(store.entries.empty());
    EXPECT_TRUE(store.items.empty());
}

}  // namespace
