#pragma once
// What the key store's worker reports to the window. Every report names the
// link it came from, so that a closed browser's late answers are dropped;
// scan batches and key reads also carry the generation they were asked with.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "space/redis/keys.h"

namespace redis {

struct KeyspaceEntry {
    std::uint64_t keys = 0;
    std::uint64_t expires = 0;
    std::int64_t avg_ttl_ms = 0;
    std::int32_t database = 0;
};

struct ServerInfo {
    std::string version, mode, role, system, eviction_policy;
    std::uint64_t used_memory = 0, rss = 0, peak_memory = 0, max_memory = 0;
    double fragmentation = 0;
    std::uint64_t uptime_s = 0, hits = 0, misses = 0, clients = 0, blocked = 0, commands = 0, evicted = 0,
                  expired = 0;
    std::uint16_t port = 0;
    double ops_per_sec = 0;
    std::vector<KeyspaceEntry> keyspace;
};

struct ClientRow {
    std::string address, name, user, command, flags;
    std::int64_t database = 0;
    std::uint64_t age_s = 0, idle_s = 0;
};

struct LinkChanged {
    ConnState state;
    std::string address;
};
struct InfoArrived {
    ServerInfo info;
};
struct ClientsArrived {
    std::vector<ClientRow> clients;
};
struct ScanBatch {
    std::uint64_t generation = 0;
    std::vector<KeyRow> keys;
    std::optional<std::string> cursor;  // absent: the scan is complete
    std::uint64_t hidden_binary = 0;
    std::uint64_t examined = 0;  // about how many of the database's keys this step looked at
};
struct ScanFailed {
    std::uint64_t generation = 0;
    std::string message;
};
struct KeyRead {
    std::uint64_t generation = 0;
    bool more = false;  // the next part of the detail already shown
    KeyDetail detail;
};
struct ReadFailed {
    std::uint64_t generation = 0;
    std::string message;
};
struct DbSelected {
    std::int32_t database = 0;
};

struct Event {
    std::uint64_t link = 0;
    std::variant<LinkChanged, InfoArrived, ClientsArrived, ScanBatch, ScanFailed, KeyRead, ReadFailed, DbSelected> what;
};

}  // namespace redis
