/*
 * Feeds the texts of Redis's INFO and CLIENT LIST replies to their parsers and checks the typed
 * fields that come out.
 */
#include "space/redis/server.h"

#include <gtest/gtest.h>

namespace redis {

// Section headings and unlisted names such as `redis_mode` don't disturb the rest, and the `db`
// lines become keyspace rows in their order.
TEST(RedisServer, info_reads_its_figures_and_keyspace) {
    const auto info = parse_info(
        "# Server\r\nredis_version:7.0.15\r\nredis_mode:standalone\r\nos:Linux 6.1 x86_64\r\ntcp_port:6390\r\n"
        "uptime_in_seconds:99\r\n# Memory\r\nused_memory:1048576\r\nmaxmemory:0\r\nmem_fragmentation_ratio:1.62\r\n"
        "instantaneous_ops_per_sec:12\r\nkeyspace_hits:4\r\nkeyspace_misses:bad\r\n# Keyspace\r\n"
        "db0:keys=10000,expires=3,avg_ttl=5000\r\ndb1:keys=2,expires=0,avg_ttl=0\r\n");
    EXPECT_EQ(info.version, "7.0.15");
    EXPECT_EQ(info.system, "Linux 6.1 x86_64");
    EXPECT_EQ(info.port, 6390);
    EXPECT_EQ(info.used_memory, 1048576u);
    EXPECT_DOUBLE_EQ(info.fragmentation, 1.62);
    EXPECT_EQ(info.hits, 4u);
    // `bad` is no number, so the figure stays 0 and the lines after it are still read.
    EXPECT_EQ(info.misses, 0u);
    ASSERT_EQ(info.keyspace.size(), 2u);
    EXPECT_EQ(info.keyspace[0].keys, 10000u);
    EXPECT_EQ(info.keyspace[0].expires, 3u);
    EXPECT_EQ(info.keyspace[0].avg_ttl_ms, 5000);
    // The number comes from the name `db1`.
    EXPECT_EQ(info.keyspace[1].database, 1);
}

// Fields are found by key, not position: the second line lacks `laddr` and `fd` and still fills
// its row. An empty `name=` gives an empty name.
TEST(RedisServer, client_list_lines_become_rows) {
    const auto clients = parse_client_list(
        "id=3 addr=127.0.0.1:5000 laddr=127.0.0.1:6379 fd=8 name= age=12 idle=3 flags=N db=1 cmd=client|list user=default\n"
        "id=4 addr=127.0.0.1:5001 name=worker age=1 idle=0 flags=b db=0 cmd=blpop user=app\n");
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0].address, "127.0.0.1:5000");
    EXPECT_EQ(clients[0].name, "");
    EXPECT_EQ(clients[0].database, 1);
    EXPECT_EQ(clients[0].age_s, 12u);
    EXPECT_EQ(clients[0].command, "client|list");
    EXPECT_EQ(clients[1].name, "worker");
    EXPECT_EQ(clients[1].user, "app");
    EXPECT_EQ(clients[1].flags, "b");
}

}  // namespace redis
