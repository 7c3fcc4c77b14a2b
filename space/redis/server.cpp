/*
 * Turns two plain-text server reports into records in one pass each, without failing on bad input.
 * The reader of INFO and the reader of CLIENT LIST both hand their text to lines, which calls back
 * once per non-empty line, and break "name=value" lists up with pairs. Figures go through number
 * and real, where unreadable text becomes 0. Slices stay views into the caller's text until a
 * field of the record takes them, so that text has to outlive the call.
 */
#include "space/redis/server.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace redis {

namespace {

// from_chars leaves value untouched when there is no number or it does not fit T, so both cases
// give the 0 set beforehand. It stops at the first character that does not belong: "12ab" gives
// 12. For an unsigned T, "-1" gives 0.
template <typename T>
T number(std::string_view text) {
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

double real(std::string_view text) {
    // strtod reads up to a terminating zero, which a view into a longer text does not have, hence
    // the copy.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // An end still at the start means that no digits were read.
    return end == copy.c_str() ? 0.0 : value;
}

// Calls `each(name, value)` for every "name=value" of `text` split at `separator`.
template <typename Each>
void pairs(std::string_view text, char separator, Each each) {
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        std::string_view pair = text.substr(0, end);
        // The last piece has no separator after it; emptying text there is what ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // The first "=" splits, so "a=b=c" gives the name "a" and the value "b=c". A piece without
        // "=" is skipped.
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos) each(pair.substr(0, eq), pair.substr(eq + 1));
    }
}

template <typename Each>
void lines(std::string_view text, Each each) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Takes CRLF and bare LF endings alike; a line holding just CR counts as empty.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) each(line);
    }
}

}  // namespace

// Names not listed here are passed over, and a figure the report lacks keeps ServerInfo's initial
// value.
ServerInfo parse_info(std::string_view text) {
    ServerInfo info;
    lines(text, [&](std::string_view line) {
        if (line.starts_with('#')) return;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;
        const std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
        if (name == "redis_version") info.version = value;
        else if (name == "redis_mode") info.mode = value;
        else if (name == "role") info.role = value;
        else if (name == "os") info.system = value;
        else if (name == "maxmemory_policy") info.eviction_policy = value;
        else if (name == "used_memory") info.used_memory = number<std::uint64_t>(value);
        else if (name == "used_memory_rss") info.rss = number<std::uint64_t>(value);
        else if (name == "used_memory_peak") info.peak_memory = number<std::uint64_t>(value);
        else if (name == "maxmemory") info.max_memory = number<std::uint64_t>(value);
        else if (name == "mem_fragmentation_ratio") info.fragmentation = real(value);
        else if (name == "uptime_in_seconds") info.uptime_s = number<std::uint64_t>(value);
        else if (name == "keyspace_hits") info.hits = number<std::uint64_t>(value);
        else if (name == "keyspace_misses") info.misses = number<std::uint64_t>(value);
        else if (name == "connected_clients") info.clients = number<std::uint64_t>(value);
        else if (name == "blocked_clients") info.blocked = number<std::uint64_t>(value);
        else if (name == "total_commands_processed") info.commands = number<std::uint64_t>(value);
        else if (name == "evicted_keys") info.evicted = number<std::uint64_t>(value);
        else if (name == "expired_keys") info.expired = number<std::uint64_t>(value);
        else if (name == "tcp_port") info.port = number<std::uint16_t>(value);
        else if (name == "instantaneous_ops_per_sec") info.ops_per_sec = real(value);
        else if (name.starts_with("db") && name.size() > 2) {
            // A line "db3:keys=5,expires=2,avg_ttl=900" becomes database 3 with 5 keys, 2 of them
            // expiring, and an average TTL of 900 ms.
            KeyspaceEntry entry;
            entry.database = number<std::int32_t>(name.substr(2));
            pairs(value, ',', [&](std::string_view key, std::string_view field) {
                if (key == "keys") entry.keys = number<std::uint64_t>(field);
                else if (key == "expires") entry.expires = number<std::uint64_t>(field);
                else if (key == "avg_ttl") entry.avg_ttl_ms = number<std::int64_t>(field);
            });
            info.keyspace.push_back(entry);
        }
    });
    return info;
}

std::vector<ClientRow> parse_client_list(std::string_view text) {
    std::vector<ClientRow> clients;
    lines(text, [&](std::string_view line) {
        ClientRow row;
        // In "name= db=2 idle=7" the name comes out empty, the database as 2 and the idle time as
        // 7 seconds.
        pairs(line, ' ', [&](std::string_view key, std::string_view value) {
            if (key == "addr") row.address = value;
            else if (key == "name") row.name = value;
            else if (key == "user") row.user = value;
            else if (key == "cmd") row.command = value;
            else if (key == "flags") row.flags = value;
            else if (key == "db") row.database = number<std::int64_t>(value);
            else if (key == "age") row.age_s = number<std::uint64_t>(value);
            else if (key == "idle") row.idle_s = number<std::uint64_t>(value);
        });
        clients.push_back(std::move(row));
    });
    return clients;
}

}  // namespace redis
