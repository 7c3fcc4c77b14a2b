#include "space/redis/browser.h"

#include <algorithm>
#include <cctype>

#include "space/redis/tree.h"

namespace redis {

std::string match_pattern(std::string_view pattern) {
    while (!pattern.empty() && std::isspace(static_cast<unsigned char>(pattern.front()))) pattern.remove_prefix(1);
    while (!pattern.empty() && std::isspace(static_cast<unsigned char>(pattern.back()))) pattern.remove_suffix(1);
    if (pattern.empty()) return "*";
    if (pattern.find_first_of("*?[") != std::string_view::npos) return std::string(pattern);
    return "*" + std::string(pattern) + "*";
}

void request_scan(RedisBrowser& b, const std::string& cursor) {
    Scan scan{cursor, match_pattern(b.pattern), std::nullopt, b.scan_generation};
    if (b.type_filter >= 1 && b.type_filter <= 6) scan.type = kTypeFilterNames[static_cast<std::size_t>(b.type_filter - 1)];
    b.outbox.emplace_back(std::move(scan));
    b.scanning = true;
}

void scan_more(RedisBrowser& b) {
    if (!b.cursor || b.scanning) return;
    b.page_start = b.keys.size();
    request_scan(b, *b.cursor);
}

void rescan(RedisBrowser& b) {
    ++b.scan_generation;
    b.pattern = b.pattern_input;
    b.keys.clear();
    b.seen.clear();
    b.cursor.reset();
    b.hidden_binary = 0;
    b.examined = 0;
    b.page_start = 0;
    b.scan_error.reset();
    b.scanned = true;
    b.rows_dirty = true;
    request_scan(b, "0");
}

void read_key(RedisBrowser& b, const std::string& name) {
    ++b.read_generation;
    b.selected = name;
    b.detail.reset();
    b.read_error.reset();
    b.reading = true;
    b.outbox.emplace_back(ReadKey{name, std::nullopt, 0, b.read_generation});
}

void read_more(RedisBrowser& b) {
    if (!b.detail || b.reading || !b.detail->continuation) return;
    ++b.read_generation;
    b.reading = true;
    std::uint64_t shown = 0;
    if (const auto* rows = std::get_if<RowsValue>(&b.detail->value)) shown = rows->rows.size();
    b.outbox.emplace_back(ReadKey{b.detail->name, b.detail->continuation, shown, b.read_generation});
}

void close_key(RedisBrowser& b) {
    ++b.read_generation;
    b.selected.reset();
    b.detail.reset();
    b.read_error.reset();
    b.reading = false;
}

void toggle_group(RedisBrowser& b, const std::string& prefix) {
    if (!b.expanded.erase(prefix)) b.expanded.insert(prefix);
    b.rows_dirty = true;
}

const std::vector<ListRow>& rebuild_rows(RedisBrowser& b) {
    if (b.rows_dirty) {
        b.rows = b.tree_mode ? build_key_tree(b.keys, b.expanded) : flat_rows(b.keys);
        b.rows_dirty = false;
    }
    return b.rows;
}

void flush_requests(RedisBrowser& b) {
    std::vector<RedisRequest> queued = std::move(b.outbox);
    b.outbox.clear();
    if (!b.link) return;
    for (const RedisRequest& request : queued) b.link->send(request);
}

void attach(RedisBrowser& b, Link link) {
    b.link = std::move(link);
    b.link_state = {};
    b.link->send(Connect{});
}

void reconnect(RedisBrowser& b) {
    if (!b.link) return;
    b.link_state = {};
    b.link->send(Connect{});
}

void disconnect(RedisBrowser& b) {
    if (b.link) b.link->send(Stop{});
    b.link.reset();
    b.outbox.clear();
    // Whatever was outstanding will never be answered.
    b.scanning = false;
    b.reading = false;
}

namespace {

void push_point(std::deque<float>& buffer, double value) {
    buffer.push_back(static_cast<float>(value));
    while (buffer.size() > kHistoryPoints) buffer.pop_front();
}

void extend(KeyDetail& shown, KeyDetail&& next) {
    if (auto* rows = std::get_if<RowsValue>(&shown.value); rows) {
        if (auto* more = std::get_if<RowsValue>(&next.value))
            rows->rows.insert(rows->rows.end(), std::make_move_iterator(more->rows.begin()),
                              std::make_move_iterator(more->rows.end()));
    } else if (auto* text = std::get_if<TextValue>(&shown.value); text) {
        if (auto* more = std::get_if<TextValue>(&next.value)) {
            text->text += more->text;
            text->json = more->json;
        }
    } else if (auto* hex = std::get_if<HexValue>(&shown.value); hex) {
        if (auto* more = std::get_if<HexValue>(&next.value)) hex->bytes += more->bytes;
    }
    shown.continuation = std::move(next.continuation);
    shown.note = std::move(next.note);
    shown.ttl_ms = next.ttl_ms;
    shown.length = next.length;
}

struct Apply {
    RedisBrowser& b;

    void operator()(const LinkChanged& e) {
        b.link_state = e.state;
        if (!e.address.empty()) b.address = e.address;
        if (e.state.failing()) {
            b.scanning = false;
            b.reading = false;
        }
    }
    void operator()(const InfoArrived& e) {
        b.info = e.info;
        std::uint64_t keys = 0;
        for (const KeyspaceEntry& entry : e.info.keyspace) keys += entry.keys;
        const double lookups = static_cast<double>(e.info.hits) + static_cast<double>(e.info.misses);
        push_point(b.history[Memory], static_cast<double>(e.info.used_memory));
        push_point(b.history[Ops], std::max(0.0, e.info.ops_per_sec));
        push_point(b.history[Keys], static_cast<double>(keys));
        push_point(b.history[HitRate], lookups > 0 ? static_cast<double>(e.info.hits) / lookups * 100.0 : 0.0);
    }
    void operator()(const ClientsArrived& e) { b.clients = e.clients; }
    void operator()(const ScanBatch& e) {
        if (e.generation != b.scan_generation) return;
        for (const KeyRow& key : e.keys)
            if (b.seen.add(key.name, b.keys)) b.keys.push_back(key);
        b.hidden_binary += e.hidden_binary;
        b.examined += e.examined;
        b.cursor = e.cursor;
        b.scanning = false;
        b.rows_dirty = true;
        // A filter may match nothing in many steps: the scan carries on
        // until it has a page to show or has looked at every key.
        if (b.cursor && b.keys.size() < b.page_start + kScanPageKeys) request_scan(b, *b.cursor);
    }
    void operator()(const ScanFailed& e) {
        if (e.generation != b.scan_generation) return;
        b.scan_error = e.message;
        b.scanning = false;
    }
    void operator()(const KeyRead& e) {
        if (e.generation != b.read_generation || !b.selected || *b.selected != e.detail.name) return;
        KeyDetail detail = e.detail;
        if (e.more && b.detail && b.detail->name == detail.name)
            extend(*b.detail, std::move(detail));
        else
            b.detail = std::move(detail);
        b.read_error.reset();
        b.reading = false;
    }
    void operator()(const ReadFailed& e) {
        if (e.generation != b.read_generation) return;
        b.read_error = e.message;
        b.reading = false;
    }
    void operator()(const DbSelected& e) {
        // A new connection to the database already browsed keeps the keys and the selection.
        if (e.database == b.database) return;
        const bool was_scanned = b.scanned;
        b.database = e.database;
        close_key(b);
        ++b.scan_generation;  // a batch of the old database is stale
        b.keys.clear();
        b.seen.clear();
        b.cursor.reset();
        b.hidden_binary = 0;
        b.examined = 0;
        b.page_start = 0;
        b.scan_error.reset();
        b.scanning = false;
        b.scanned = false;
        b.rows_dirty = true;
        if (was_scanned && b.link_state.kind == ConnState::Kind::Connected) rescan(b);
    }
};

}  // namespace

void apply_event(RedisBrowser& b, const Event& event) {
    if (!b.link || event.link != b.link->serial) return;
    std::visit(Apply{b}, event.what);
}

std::vector<std::size_t> client_order(const std::vector<ClientRow>& clients, ClientSort sort) {
    std::vector<std::size_t> order(clients.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (sort.column < 0 || sort.column > 7) return order;
    auto less = [&](const ClientRow& a, const ClientRow& b) {
        switch (sort.column) {
            case 0: return a.address < b.address;
            case 1: return a.name < b.name;
            case 2: return a.user < b.user;
            case 3: return a.database < b.database;
            case 4: return a.age_s < b.age_s;
            case 5: return a.idle_s < b.idle_s;
            case 6: return a.command < b.command;
            default: return a.flags < b.flags;
        }
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return sort.descending ? less(clients[y], clients[x]) : less(clients[x], clients[y]);
    });
    return order;
}

}  // namespace redis
