// Which App Manager items a project has, how its dependencies sort into
// them, and the item list's small texts.
#include "space/services/items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace services {
namespace {

using K = ItemKind;

// One package can have several kinds, and the expected list fixes their order as well. An empty
// list means that the name is not known for that ecosystem.
TEST(ItemTables, dependencies_sort_into_their_kinds) {
    struct Case {
        const char* ecosystem;
        const char* name;
        std::vector<ItemKind> kinds;
    };
    // A known name also covers what follows it after a slash, so minio-go/v7 is matched, but
    // minio-gox is not: the match must end at a path boundary.
    const Case cases[] = {
        {"npm", "@sentry/node", {K::Metrics}},
        {"npm", "@sentry", {}},  // a scope alone is no package of it
        {"npm", "@sentry/", {}},
        {"npm", "firebase", {K::Auth, K::Database, K::Storage}},
        {"npm", "lodash", {K::Library}},
        {"go", "github.com/minio/minio-go/v7", {K::Storage}},
        {"go", "github.com/minio/minio-gox", {}},
        {"npm", "github.com/minio/minio-go/v7", {}},  // the ecosystem must agree
        {"pypi", "boto3", {K::Storage}},
        {"npm", "@react-email/components", {K::Mail}},
        {"gem", "mail", {K::Mail}},
        {"npm", "axios", {K::Network}},
        {"npm", "next-sitemap", {K::Seo}},
        {"npm", "left-pad", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dependency_kinds(c.ecosystem, c.name), c.kinds) << c.ecosystem << " " << c.name;
}

TEST(ItemTables, a_framework_makes_its_platform_kind_too) {
    // Searched instead of compared as a whole, since react may have further kinds. Only two things
    // are fixed: Framework is among them and Library is not.
    const std::vector<ItemKind> react = dependency_kinds("npm", "react");
    EXPECT_NE(std::ranges::find(react, K::Framework), react.end());
    EXPECT_EQ(std::ranges::find(react, K::Library), react.end());
}

// Buckets hold indexes into the dependency list, not copies, so they are valid only for that same
// list in that same order. lodash at 0 and zod at 3 give Library {0, 3}.
TEST(ItemTables, buckets_keep_dependency_order_and_the_rest_goes_last) {
    const std::vector<PackageRef> deps = {
        {"npm", "lodash", "^4", "package.json"},
        {"npm", "left-pad", "", "package.json"},
        {"npm", "firebase", "", "package.json"},
        {"npm", "zod", "", "package.json"},
    };
    const ItemBuckets buckets = group_dependencies_by_item(deps);
    EXPECT_EQ(buckets[std::size_t(K::Library)], (std::vector<std::size_t>{0, 3}));
    // firebase, at index 2, has three kinds and is put in the bucket of each. left-pad, at index
    // 1, has none and goes to the extra bucket.
    EXPECT_EQ(buckets[std::size_t(K::Storage)], (std::vector<std::size_t>{2}));
    EXPECT_EQ(buckets[kNoKindBucket], (std::vector<std::size_t>{1}));
    EXPECT_TRUE(buckets[std::size_t(K::LoadBalancing)].empty());
}

TEST(ItemPresence, one_service_and_nothing_else_is_the_app_alone) {
    ServicesStore store;
    store.entries.emplace_back().record = ServiceRecord{"web", "", "npm run dev", "", std::nullopt, false};
    // The null scan result stands for a project not scanned yet, so what is present comes from the
    // store alone.
    const ItemFlags present = item_presence(store, nullptr, {}, nullptr);
    // Walks all kinds instead of checking Site only, so a kind that wrongly turns on fails here,
    // with its index printed.
    for (std::size_t k = 0; k < kItemKinds; ++k) EXPECT_EQ(present[k], k == std::size_t(K::Site)) << k;
}

TEST(ItemPresence, postgres_service_is_a_database_and_manifest_only_uses_are_not) {
    ServicesStore store;
    store.entries.emplace_back().record.postgres = PostgresSettings{"16", "app", 5432, 1};
    scan::ScanResult result;
    // The only evidence for this cache is a package named in a manifest, with no port. That is not
    // enough to show the Caching item.
    result.caches.push_back({scan::CacheKind::Redis, std::nullopt, {"ioredis in package.json"}});
    result.routes = std::vector<scan::Route>{};
    const ItemFlags present = item_presence(store, &result, {}, nullptr);
    EXPECT_TRUE(present[std::size_t(K::Database)]);
    EXPECT_FALSE(present[std::size_t(K::Site)]);
    EXPECT_FALSE(present[std::size_t(K::Caching)]);
    EXPECT_FALSE(present[std::size_t(K::Api)]);  // scanned, no routes
    // The same service that makes Database present is its one counted row, and it is not counted
    // under Site as well.
    EXPECT_EQ(item_count(K::Database, store, &result), 1u);
    EXPECT_EQ(item_count(K::Site, store, &result), 0u);
}

// The Caching header counts its rows: the caches the scan found and the
// cache servers the user added.
TEST(ItemCount, caching_counts_the_servers_added_beside_the_ones_found) {
    ServicesStore store;
    scan::ScanResult result;
    result.caches.push_back({scan::CacheKind::Redis, std::nullopt, {".env"}});
    EXPECT_EQ(item_count(K::Caching, store, &result), 1u);
    // The count is a sum over two sources: one cache from the scan and one in the store make 2.
    // With no scan result only the store's part is left.
    add_cache_server(store, CacheKind::Redis);
    EXPECT_EQ(item_count(K::Caching, store, &result), 2u);
    EXPECT_EQ(item_count(K::Caching, store, nullptr), 1u) << "before the scan, the added one";
}

TEST(ItemPresence, the_users_platform_choice_wins_over_the_scan) {
    ServicesStore store;
    scan::ScanResult result;
    // The scan itself calls this app an Api. The choice is matched to it by the same text, "web",
    // and turns it into a site. Passing no choices leaves the scan's answer.
    result.apps.push_back(scan::App{"web", std::nullopt, "", {}, {}, scan::Platform::Api});
    const std::vector<scan::PlatformChoice> choices{{"web", scan::Platform::Web}};
    EXPECT_FALSE(item_presence(store, &result, {}, nullptr)[std::size_t(K::Site)]);
    EXPECT_TRUE(item_presence(store, &result, choices, nullptr)[std::size_t(K::Site)]);
}

TEST(ItemTexts, cache_rows_name_their_port) {
    // A cache without a port shows the default of its kind, 11211 for Memcached, while a given
    // port such as 6380 is shown as it is.
    EXPECT_EQ(cache_row_tooltip({scan::CacheKind::Memcached, std::nullopt, {}}),
              "Memcached on port 11211. tessaloo can't browse Memcached");
    EXPECT_EQ(cache_row_tooltip({scan::CacheKind::Redis, 6380, {}}),
              "Redis on port 6380. tessaloo can't browse Memcached");
}

TEST(ItemTexts, short_lists_and_counts) {
    const std::vector<std::string> two{"web", "api"}, five{"a", "b", "c", "d", "e"};
    EXPECT_EQ(short_name_list(two), "web, api");
    // Longer lists show three names and count the others: five names leave 5 - 3 = 2 more.
    EXPECT_EQ(short_name_list(five), "a, b, c and 2 more");
    EXPECT_EQ(thousands(0), "0");
    EXPECT_EQ(thousands(999), "999");
    // Separators are set in groups of three from the right, so 1234567 splits into 1, 234 and 567,
    // and numbers below 1000 get none.
    EXPECT_EQ(thousands(1234), "1,234");
    EXPECT_EQ(thousands(1234567), "1,234,567");
    EXPECT_EQ(package_count_text(1), "1 package");
    EXPECT_EQ(package_count_text(1200), "1,200 packages");
}

// The flag picks the short form, which drops the total: "1 of 2 running" becomes "1 running". The
// steps change one store in turn, so each expected text depends on the states set before it.
TEST(ItemTexts, run_summary_by_width_and_state) {
    ServicesStore store;
    EXPECT_EQ(run_summary(store, false).text, "None set up");
    store.entries.emplace_back();
    store.entries.emplace_back();
    EXPECT_EQ(run_summary(store, false).text, "All stopped");
    store.entries[1].state = RunState::Running;
    EXPECT_EQ(run_summary(store, false).text, "1 of 2 running");
    EXPECT_EQ(run_summary(store, true).text, "1 running");
    EXPECT_TRUE(run_summary(store, true).running);
    // A service that ended with an error is counted, not taken for stopped.
    store.entries[0].state = RunState::Exited;
    store.entries[0].exit_code = 1;
    EXPECT_EQ(run_summary(store, false).text, "1 of 2 running, 1 failed");
    store.entries[1].state = RunState::Exited;
    // Exit code 0 is an ordinary stop, so this service leaves the running count without joining
    // the failed one. With none running, only the failure is named.
    store.entries[1].exit_code = 0;
    EXPECT_EQ(run_summary(store, false).text, "1 failed");
    EXPECT_EQ(run_summary(store, false).failed, 1u);
    EXPECT_FALSE(run_summary(store, false).running);
}

// Each kind's word is its own: the menus name their rows' ids by it.
TEST(ItemKinds, words_are_distinct_and_plus_kinds_have_notices_or_dialogs) {
    std::set<std::string_view> seen;
    for (std::size_t k = 0; k < kItemKinds; ++k) {
        const ItemKindInfo& info = item_kind_info(item_kind_at(k));
        // The word table and the kind infos are two lists indexed alike. An entry added to one at
        // another position than in the other fails here.
        EXPECT_EQ(info.word, kItemWords[k]);
        EXPECT_TRUE(seen.insert(info.word).second) << info.word;
    }
    EXPECT_FALSE(not_built_notice(K::Network));
    EXPECT_FALSE(not_built_notice(K::Caching));
    // Must end the test when there is no notice, because the next lines read through the result.
    ASSERT_TRUE(not_built_notice(K::Mail));
    EXPECT_EQ(not_built_notice(K::Mail)->name, "Mail");
    EXPECT_EQ(not_built_notice(K::Seo)->text, "SEO checks of the App's pages come in a later step.");
}

// The second call reports false and leaves the list as it was, so the return value tells a caller
// whether anything changed.
TEST(ItemKinds, an_item_is_added_once) {
    ServicesStore store;
    EXPECT_TRUE(add_item_kind(store, K::Mail));
    EXPECT_FALSE(add_item_kind(store, K::Mail));
    EXPECT_EQ(store.items, (std::vector<ItemKind>{K::Mail}));
}

TEST(AddItemMenuKeys, wrap_up_and_down_and_step_two_across) {
    struct Case {
        std::size_t from, count;
        MenuKey key;
        std::size_t to;
    };
    // The menu is a grid of two columns, filled row by row. Up and Down move by one and wrap at
    // the ends; Left and Right move by two and stay put when that would leave the list: from 10 of
    // 12, Right would be 12, so 10 stays. A stale 40 becomes 11, then Up gives 10. An empty menu
    // gives 0.
    const Case cases[] = {
        {11, 12, MenuKey::Down, 0}, {0, 12, MenuKey::Up, 11}, {4, 12, MenuKey::Down, 5},
        {10, 12, MenuKey::Right, 10}, {9, 12, MenuKey::Right, 11}, {1, 12, MenuKey::Left, 1},
        {3, 12, MenuKey::Left, 1}, {40, 12, MenuKey::Up, 10},  // a stale selection is clamped first
        {5, 0, MenuKey::Down, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(menu_step(c.from, c.count, c.key), c.to) << c.from << " " << int(c.key);
}

TEST(CacheServers, an_added_one_takes_the_first_free_port_from_its_default) {
    using C = CacheEntry;
    struct Case {
        std::vector<C> listed;
        CacheKind kind;
        std::uint16_t port;
    };
    // Ports are shared between kinds. A Redis without a port occupies its default 6379, so a
    // Valkey, which starts from the same number, gets 6380. With 6379 and 6380 both listed, the
    // next is 6381. A gap is used first: with only 6380 taken, the new one gets 6379.
    const Case cases[] = {
        {{}, CacheKind::Redis, 6379},
        {{C{CacheKind::Redis, std::nullopt, {}}}, CacheKind::Valkey, 6380},  // no port: the default
        {{C{CacheKind::Redis, 6379, {}}, C{CacheKind::Valkey, 6380, {}}}, CacheKind::Redis, 6381},
        {{C{CacheKind::Redis, 6380, {}}}, CacheKind::Redis, 6379},
        {{C{CacheKind::Redis, std::nullopt, {}}}, CacheKind::Memcached, 11211},
    };
    for (const Case& c : cases) {
        ServicesStore store;
        store.caches = c.listed;
        add_cache_server(store, c.kind);
        // Ends the row's checks if nothing was added, so that back() below is the new entry and
        // not one already listed.
        ASSERT_EQ(store.caches.size(), c.listed.size() + 1);
        EXPECT_EQ(store.caches.back().port, c.port);
        EXPECT_EQ(store.caches.back().kind, c.kind);
    }
    // Every port from the default up taken: the default.
    std::vector<C> all;
    // The counter is wider than a port on purpose: a 16-bit one would wrap from 65535 to 0 and the
    // loop would never end.
    for (std::uint32_t port = 6379; port <= 65535; ++port) all.push_back(C{CacheKind::Redis, static_cast<std::uint16_t>(port), {}});
    EXPECT_EQ(free_cache_port(all, CacheKind::Valkey), 6379);
}

}  // namespace
}  // namespace services
