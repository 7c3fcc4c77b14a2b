#pragma once
// The key store browser's record: what the views draw, the requests they
// queue for the worker, and how the worker's reports fill it. Touched only
// on the UI thread.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "space/redis/events.h"
#include "space/redis/keys.h"
#include "space/redis/names.h"

namespace redis {

struct Connect {};
struct Watch {
    bool clients = false;
};
struct Scan {
    std::string cursor;
    std::string pattern;
    std::optional<std::string> type;
    std::uint64_t generation = 0;
};
struct ReadKey {
    std::string name;
    std::optional<Continuation> continuation;
    std::uint64_t shown = 0;  // rows already in the detail
    std::uint64_t generation = 0;
};
struct SelectDb {
    std::int32_t database = 0;
};
struct Stop {};
using RedisRequest = std::variant<Connect, Watch, Scan, ReadKey, SelectDb, Stop>;

// The sending end to one worker; `owner` keeps the worker alive with it.
struct Link {
    std::function<bool(const RedisRequest&)> send;  // false: the worker has gone
    std::shared_ptr<void> owner;
    std::uint64_t serial = 0;  // the reports of this link carry it
};

inline constexpr std::size_t kHistoryPoints = 120;
enum History { Memory, Ops, Keys, HitRate };

struct ClientSort {
    std::int32_t column = -1;
    bool descending = false;
};

struct RedisBrowser {
    ConnState link_state;
    std::string address;
    std::optional<ServerInfo> info;
    std::array<std::deque<float>, 4> history;
    std::optional<std::vector<ClientRow>> clients;
    ClientSort client_sort;
    std::string pattern_input;
    std::string pattern;
    std::vector<KeyRow> keys;
    std::vector<ListRow> rows;
    std::optional<std::string> cursor;
    std::optional<std::string> scan_error;
    std::optional<std::string> selected;
    std::optional<KeyDetail> detail;
    std::optional<std::string> read_error;
    std::set<std::string> expanded;
    NameIndex seen;  // the names in `keys`
    std::uint64_t hidden_binary = 0;
    std::uint64_t examined = 0;    // about how many keys the current scan has looked at
    std::uint64_t page_start = 0;  // how many keys were listed when the user last asked for more
    std::uint64_t scan_generation = 0;
    std::uint64_t read_generation = 0;
    std::int32_t tab = 0;
    std::int32_t database = 0;
    std::int32_t type_filter = 0;
    float split = 0.42f;
    bool scanning = false;
    bool scanned = false;
    bool tree_mode = false;
    bool rows_dirty = false;
    bool reading = false;
    std::vector<RedisRequest> outbox;
    std::optional<Link> link;
};

// The type names of the type filter, 1 to 6.
inline constexpr std::array<const char*, 6> kTypeFilterNames = {"string", "hash", "list", "set", "zset", "stream"};

// The MATCH pattern of a scan: "*" for nothing, a glob as it stands, a word
// as "*word*".
std::string match_pattern(std::string_view pattern);

// A scan goes on by itself, step after step, until it has found this many
// more keys than the user last saw, or reached its end; only then does it
// wait for "Load more" or the list's end.
inline constexpr std::uint64_t kScanPageKeys = 100;

void request_scan(RedisBrowser& browser, const std::string& cursor);
// The user asks for the next page's worth of keys.
void scan_more(RedisBrowser& browser);
void rescan(RedisBrowser& browser);
void read_key(RedisBrowser& browser, const std::string& name);
void read_more(RedisBrowser& browser);
void close_key(RedisBrowser& browser);
void toggle_group(RedisBrowser& browser, const std::string& prefix);
const std::vector<ListRow>& rebuild_rows(RedisBrowser& browser);
// Hands the queued requests to the worker (dropped without a link).
void flush_requests(RedisBrowser& browser);
// Installs a new link and asks it to connect.
void attach(RedisBrowser& browser, Link link);
void reconnect(RedisBrowser& browser);
void disconnect(RedisBrowser& browser);

// Applies a worker's report; reports of another link or of an older
// generation are dropped.
void apply_event(RedisBrowser& browser, const Event& event);

// The clients in the order of `client_sort`, as positions into the list.
std::vector<std::size_t> client_order(const std::vector<ClientRow>& clients, ClientSort sort);

}  // namespace redis
