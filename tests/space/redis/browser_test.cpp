#include "space/redis/browser.h"

#include <gtest/gtest.h>

namespace redis {

namespace {

// A browser whose link records what it was sent.
struct Linked {
    RedisBrowser browser;
    std::vector<RedisRequest> sent;

    Linked() {
        Link link;
        link.serial = 7;
        link.send = [this](const RedisRequest& r) {
            sent.push_back(r);
            return true;
        };
        attach(browser, std::move(link));
        apply(LinkChanged{ConnState{ConnState::Kind::Connected, {}}, "127.0.0.1:6379"});
        sent.clear();
    }
    void apply(decltype(Event::what) what) { apply_event(browser, Event{7, std::move(what)}); }
    template <typename T>
    std::vector<T> sent_of() {
        std::vector<T> out;
        for (const RedisRequest& r : sent)
            if (const T* t = std::get_if<T>(&r)) out.push_back(*t);
        return out;
    }
};

KeyRow key(const char* name) { return KeyRow{std::nullopt, name, {}, -1}; }

}  // namespace

TEST(RedisBrowser, patterns_are_sent_as_globs) {
    const std::pair<const char*, const char*> cases[] = {
        {"user", "*user*"}, {"user:*", "user:*"}, {"a?c", "a?c"}, {"[ab]*", "[ab]*"}, {"   ", "*"}, {"", "*"},
        {"  x ", "*x*"},
    };
    for (const auto& [typed, sent] : cases) EXPECT_EQ(match_pattern(typed), sent) << typed;
}

TEST(RedisBrowser, a_rescan_sends_cursor_zero_with_the_type_filter) {
    Linked l;
    l.browser.pattern_input = "user";
    l.browser.type_filter = 5;
    rescan(l.browser);
    flush_requests(l.browser);
    auto scans = l.sent_of<Scan>();
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].cursor, "0");
    EXPECT_EQ(scans[0].pattern, "*user*");
    EXPECT_EQ(scans[0].type, "zset");
    EXPECT_EQ(scans[0].generation, l.browser.scan_generation);
    EXPECT_TRUE(l.browser.scanning);

    l.browser.type_filter = 0;
    rescan(l.browser);
    flush_requests(l.browser);
    EXPECT_EQ(l.sent_of<Scan>().back().type, std::nullopt);
}

TEST(RedisBrowser, stale_scan_batches_and_reads_are_dropped) {
    Linked l;
    rescan(l.browser);
    const std::uint64_t old_scan = l.browser.scan_generation;
    rescan(l.browser);
    l.apply(ScanBatch{old_scan, {key("old")}, std::nullopt, 0});
    EXPECT_TRUE(l.browser.keys.empty());
    EXPECT_TRUE(l.browser.scanning);
    l.apply(ScanBatch{l.browser.scan_generation, {key("a"), key("b"), key("a")}, std::string("17"), 2});
    ASSERT_EQ(l.browser.keys.size(), 2u);  // a name the scan returns twice is kept once
    EXPECT_EQ(l.browser.cursor, "17");
    EXPECT_EQ(l.browser.hidden_binary, 2u);
    EXPECT_TRUE(l.browser.scanning) << "two keys are less than a page: the scan goes on";
    l.apply(ScanBatch{l.browser.scan_generation, {key("b"), key("c")}, std::nullopt, 0});
    EXPECT_FALSE(l.browser.scanning);
    EXPECT_EQ(l.browser.keys.size(), 3u);
    EXPECT_EQ(l.browser.cursor, std::nullopt);

    read_key(l.browser, "a");
    const std::uint64_t first_read = l.browser.read_generation;
    read_key(l.browser, "b");
    KeyDetail old;
    old.name = "a";
    l.apply(KeyRead{first_read, false, old});
    EXPECT_FALSE(l.browser.detail);  // the placeholder stays for the new key
    EXPECT_TRUE(l.browser.reading);
    KeyDetail fresh;
    fresh.name = "b";
    l.apply(KeyRead{l.browser.read_generation, false, fresh});
    ASSERT_TRUE(l.browser.detail);
    EXPECT_EQ(l.browser.detail->name, "b");
    EXPECT_FALSE(l.browser.reading);
}

TEST(RedisBrowser, reports_of_another_link_are_dropped) {
    Linked l;
    apply_event(l.browser, Event{8, LinkChanged{ConnState{ConnState::Kind::NotRunning, "x"}, "elsewhere"}});
    EXPECT_EQ(l.browser.link_state.kind, ConnState::Kind::Connected);
    disconnect(l.browser);
    EXPECT_TRUE(std::holds_alternative<Stop>(l.sent.back()));
    apply_event(l.browser, Event{7, InfoArrived{}});
    EXPECT_FALSE(l.browser.info);
}

TEST(RedisBrowser, read_more_asks_only_with_a_continuation_and_no_read_outstanding) {
    Linked l;
    read_more(l.browser);  // no detail
    read_key(l.browser, "h");
    flush_requests(l.browser);
    l.sent.clear();
    KeyDetail detail;
    detail.name = "h";
    detail.value = RowsValue{{"Field", "Value"}, {{"f1", "v1"}, {"f2", "v2"}}};
    l.apply(KeyRead{l.browser.read_generation, false, detail});
    read_more(l.browser);  // no continuation
    EXPECT_TRUE(l.browser.outbox.empty());

    detail.continuation = std::string("42");
    l.apply(KeyRead{l.browser.read_generation, false, detail});
    read_more(l.browser);
    read_more(l.browser);  // the first is still outstanding
    flush_requests(l.browser);
    auto reads = l.sent_of<ReadKey>();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].shown, 2u);
    EXPECT_EQ(reads[0].continuation, std::optional<Continuation>(std::string("42")));

    KeyDetail next;
    next.name = "h";
    next.value = RowsValue{{"Field", "Value"}, {{"f3", "v3"}}};
    l.apply(KeyRead{l.browser.read_generation, true, next});
    ASSERT_TRUE(l.browser.detail);
    EXPECT_EQ(std::get<RowsValue>(l.browser.detail->value).rows.size(), 3u);
    EXPECT_FALSE(l.browser.detail->continuation);
}

TEST(RedisBrowser, a_selected_database_restarts_a_started_scan) {
    Linked l;
    rescan(l.browser);
    l.apply(ScanBatch{l.browser.scan_generation, {key("a")}, std::nullopt, 0});
    read_key(l.browser, "a");
    l.apply(DbSelected{0});  // a reconnect to the database already shown
    EXPECT_EQ(l.browser.keys.size(), 1u);
    EXPECT_EQ(l.browser.selected, "a");
    const std::uint64_t before = l.browser.scan_generation;
    l.apply(DbSelected{1});
    EXPECT_EQ(l.browser.database, 1);
    EXPECT_TRUE(l.browser.keys.empty());
    EXPECT_FALSE(l.browser.selected);
    EXPECT_GT(l.browser.scan_generation, before);
    EXPECT_TRUE(l.browser.scanning);  // started again, in the new database
    flush_requests(l.browser);
    EXPECT_EQ(l.sent_of<Scan>().back().generation, l.browser.scan_generation);
}

TEST(RedisBrowser, without_a_link_requests_are_dropped) {
    RedisBrowser browser;
    rescan(browser);
    reconnect(browser);
    flush_requests(browser);
    EXPECT_TRUE(browser.outbox.empty());
    EXPECT_EQ(browser.link_state.kind, ConnState::Kind::Connecting);
}

TEST(RedisBrowser, rows_rebuild_only_when_marked) {
    Linked l;
    rescan(l.browser);
    l.apply(ScanBatch{l.browser.scan_generation, {key("a:1"), key("a:2"), key("b")}, std::nullopt, 0});
    EXPECT_EQ(rebuild_rows(l.browser).size(), 3u);
    l.browser.tree_mode = true;
    EXPECT_EQ(rebuild_rows(l.browser).size(), 3u);  // not marked yet
    l.browser.rows_dirty = true;
    EXPECT_EQ(rebuild_rows(l.browser).size(), 2u);
    toggle_group(l.browser, "a:");
    EXPECT_EQ(rebuild_rows(l.browser).size(), 4u);
    toggle_group(l.browser, "a:");
    EXPECT_EQ(rebuild_rows(l.browser).size(), 2u);
}

TEST(RedisBrowser, clients_sort_stably_by_column) {
    std::vector<ClientRow> clients(4);
    clients[0].address = "b";
    clients[0].database = 1;
    clients[0].age_s = 5;
    clients[1].address = "a";
    clients[1].database = -1;
    clients[1].age_s = 5;
    clients[2].address = "ab";
    clients[2].database = 1;
    clients[2].age_s = 1;
    clients[3].address = "a";
    clients[3].database = 0;
    clients[3].age_s = 9;
    using Order = std::vector<std::size_t>;
    EXPECT_EQ(client_order(clients, {-1, false}), (Order{0, 1, 2, 3}));
    EXPECT_EQ(client_order(clients, {0, false}), (Order{1, 3, 2, 0}));
    EXPECT_EQ(client_order(clients, {0, true}), (Order{0, 2, 1, 3}));
    EXPECT_EQ(client_order(clients, {3, false}), (Order{1, 3, 0, 2}));
    EXPECT_EQ(client_order(clients, {4, true}), (Order{3, 0, 1, 2}));
}

TEST(RedisBrowser, info_adds_one_point_to_each_history) {
    Linked l;
    ServerInfo info;
    info.used_memory = 1000;
    info.hits = 3;
    info.misses = 1;
    info.keyspace = {{10, 0, 0, 0}, {5, 1, 100, 1}};
    for (std::size_t i = 0; i < kHistoryPoints + 5; ++i) l.apply(InfoArrived{info});
    EXPECT_EQ(l.browser.history[Memory].size(), kHistoryPoints);
    EXPECT_EQ(l.browser.history[Keys].back(), 15.0f);
    EXPECT_EQ(l.browser.history[HitRate].back(), 75.0f);
}

TEST(RedisBrowser, a_scan_goes_on_by_itself_to_a_page_of_keys_or_its_end) {
    Linked l;
    l.browser.pattern_input = "user:1";
    l.browser.type_filter = 2;
    rescan(l.browser);
    flush_requests(l.browser);
    l.sent.clear();
    // Steps that find nothing each ask for the next at once, from its cursor.
    for (int step = 1; step <= 20; ++step) {
        const std::string cursor = std::to_string(step * 37);
        l.apply(ScanBatch{l.browser.scan_generation, {}, cursor, 0, 500});
        flush_requests(l.browser);
        ASSERT_EQ(l.sent_of<Scan>().size(), std::size_t(step));
        EXPECT_EQ(l.sent_of<Scan>().back().cursor, cursor);
        EXPECT_TRUE(l.browser.scanning);
    }
    EXPECT_EQ(l.browser.examined, 20u * 500);
    // A page's worth found: it waits for the user.
    std::vector<KeyRow> page;
    for (std::uint64_t i = 0; i < kScanPageKeys; ++i) page.push_back(key(("user:1" + std::to_string(i)).c_str()));
    l.apply(ScanBatch{l.browser.scan_generation, page, std::string("900"), 0, 500});
    flush_requests(l.browser);
    EXPECT_EQ(l.sent_of<Scan>().size(), 20u);
    EXPECT_FALSE(l.browser.scanning);
    // Asked for more, it goes on until the next page's worth.
    scan_more(l.browser);
    flush_requests(l.browser);
    ASSERT_EQ(l.sent_of<Scan>().size(), 21u);
    EXPECT_EQ(l.sent_of<Scan>().back().cursor, "900");
    l.apply(ScanBatch{l.browser.scan_generation, {key("user:1")}, std::string("950"), 0, 500});
    flush_requests(l.browser);
    EXPECT_EQ(l.sent_of<Scan>().size(), 22u);
    // The end stops it, whatever it found.
    l.apply(ScanBatch{l.browser.scan_generation, {}, std::nullopt, 0, 500});
    flush_requests(l.browser);
    EXPECT_EQ(l.sent_of<Scan>().size(), 22u);
    EXPECT_FALSE(l.browser.scanning);
    EXPECT_EQ(l.browser.keys.size(), kScanPageKeys + 1);
}

}  // namespace redis
