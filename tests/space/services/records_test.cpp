/*
 * Checks how service and cache entries are read from JSON, written back and combined into the
 * processes file. The read helpers parse a text and pass the value to the entry reader, and
 * compact() turns a written value into one line, so the tables can set texts against records.
 * Reading is lenient: an optional field of the wrong type falls back to its default, while a
 * missing name or an unknown cache kind rejects the entry. Writing is exact down to the order of
 * keys, and the last tests join both directions on whole files.
 */
#include "space/services/records.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace {

using services::CacheEntry;
using services::CacheKind;
using services::PostgresSettings;
using services::ServiceRecord;

// A text that is not JSON fails the test here as well as giving no record. Otherwise a typing
// error in a row that expects nullopt would pass unnoticed.
std::optional<ServiceRecord> read_process(std::string_view text) {
    std::optional<core::Json> value = core::json_parse(text);
    EXPECT_TRUE(value) << text;
    return value ? services::process_entry_from_json(*value) : std::nullopt;
}

std::optional<CacheEntry> read_cache(std::string_view text) {
    std::optional<core::Json> value = core::json_parse(text);
    EXPECT_TRUE(value) << text;
    return value ? services::cache_entry_from_json(*value) : std::nullopt;
}

std::string compact(const core::Json& value) {
    return core::json_to_compact_text(value);
}

// Leaves the other fields at their defaults, which is also what the reader must give for keys that
// are absent.
ServiceRecord named(std::string name) {
    ServiceRecord record;
    record.name = std::move(name);
    return record;
}

TEST(ProcessEntry, ReadsEachFieldOrItsDefault) {
    struct Case {
        std::string_view json;
        std::optional<ServiceRecord> expected;
    };
    ServiceRecord full = named("web");
    full.dir = "app";
    full.cmd = "npm run dev";
    full.build = "npm run build";
    full.site = true;
    // The values are given by position as version, database, port and slot, while the JSON keys
    // run version, port, db, slot.
    full.postgres = PostgresSettings{"17", "shop", 5433, 2};
    // An empty postgres object still marks the row as Postgres, with default settings. A null or
    // an array under that key leaves the optional unset.
    ServiceRecord empty_postgres = named("db");
    empty_postgres.postgres = PostgresSettings{};
    // Port 0 is what a port that cannot be used reads as; the postgres part itself is kept.
    auto with_port = [](std::uint16_t port, std::uint32_t slot) {
        ServiceRecord record = named("db");
        record.postgres = PostgresSettings{"", "", port, slot};
        return record;
    };
    // Only the name is required: an empty string passes, but the number 3 rejects the entry
    // despite its good postgres part. A port must be written as a whole number that fits 16 bits:
    // 5433.0, 5e3 and "5432" all read as 0, and 70000 does too instead of wrapping round to 4464.
    // The slot goes up to 4294967295.
    const Case cases[] = {
        {R"({"name":"web"})", named("web")},
        {R"({"name":""})", named("")},
        {R"({"name":"web","dir":"app","cmd":"npm run dev","build":"npm run build","site":true,)"
         R"("postgres":{"version":"17","port":5433,"db":"shop","slot":2}})",
         full},
        {R"({"name":3,"postgres":{"version":"17","port":5433,"db":"shop"}})", std::nullopt},
        {R"({"dir":"app"})", std::nullopt},
        {R"(["name","web"])", std::nullopt},
        {R"("web")", std::nullopt},
        {R"({"name":"web","dir":7,"cmd":null,"build":["x"],"site":"true"})", named("web")},
        {R"({"name":"db","postgres":{}})", empty_postgres},
        {R"({"name":"web","postgres":null})", named("web")},
        {R"({"name":"web","postgres":[1]})", named("web")},
        {R"({"name":"db","postgres":{"port":5433}})", with_port(5433, 0)},
        {R"({"name":"db","postgres":{"port":5433.0}})", with_port(0, 0)},
        {R"({"name":"db","postgres":{"port":-1}})", with_port(0, 0)},
        {R"({"name":"db","postgres":{"port":70000}})", with_port(0, 0)},
        {R"({"name":"db","postgres":{"port":5e3}})", with_port(0, 0)},
        {R"({"name":"db","postgres":{"port":"5432"}})", with_port(0, 0)},
        {R"({"name":"db","postgres":{"port":65535,"slot":4294967295}})", with_port(65535, 4294967295u)},
        {R"({"name":"db","postgres":{"slot":4294967296}})", with_port(0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(read_process(c.json), c.expected) << c.json;
}

TEST(CacheEntryReader, TakesOnlyTheThreeKindsAndAFittingPort) {
    struct Case {
        std::string_view json;
        std::optional<CacheEntry> expected;
    };
    // The kind must match exactly, so Redis with a capital is refused. A bad port such as 70000,
    // -5 or a string costs only the port: it stays unset, and the default is filled in on writing
    // and not here.
    const Case cases[] = {
        {R"({"kind":"valkey","port":6380})", CacheEntry{CacheKind::Valkey, 6380, {}}},
        {R"({"kind":"redis"})", CacheEntry{CacheKind::Redis, std::nullopt, {}}},
        {R"({"kind":"memcached"})", CacheEntry{CacheKind::Memcached, std::nullopt, {}}},
        {R"({"kind":"memcached","port":70000})", CacheEntry{CacheKind::Memcached, std::nullopt, {}}},
        {R"({"kind":"memcached","port":"11211"})", CacheEntry{CacheKind::Memcached, std::nullopt, {}}},
        {R"({"kind":"redis","port":-5})", CacheEntry{CacheKind::Redis, std::nullopt, {}}},
        {R"({"kind":"Redis"})", std::nullopt},
        {R"({"kind":"redis-stack"})", std::nullopt},
        {R"({"port":6379})", std::nullopt},
        {R"(["redis"])", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_cache(c.json), c.expected) << c.json;
}

TEST(ServiceToJson, WritesOptionalKeysOnlyWhenSetInTheirOrder) {
    struct Case {
        ServiceRecord record;
        std::string_view json;
    };
    ServiceRecord plain = named("Api");
    plain.dir = "server";
    plain.cmd = "npm run dev";
    ServiceRecord site = named("Site");
    site.site = true;
    // With both set, build is written before site, so this case fixes the order of the two
    // optional keys.
    ServiceRecord site_built = site;
    site_built.build = "npm run build";
    // Slot 0 is left out of the JSON, and an absent slot reads as 0, so nothing is lost by
    // omitting it.
    ServiceRecord slot0 = named("db");
    slot0.postgres = PostgresSettings{"17", "shop", 5433, 0};
    ServiceRecord slot2 = slot0;
    slot2.postgres->slot = 2;
    const Case cases[] = {
        {plain, R"({"name":"Api","dir":"server","cmd":"npm run dev"})"},
        {site, R"({"name":"Site","dir":"","cmd":"","site":true})"},
        {site_built, R"({"name":"Site","dir":"","cmd":"","build":"npm run build","site":true})"},
        {slot0, R"({"name":"db","dir":"","cmd":"","postgres":{"version":"17","port":5433,"db":"shop"}})"},
        {slot2, R"({"name":"db","dir":"","cmd":"","postgres":{"version":"17","port":5433,"db":"shop","slot":2}})"},
    };
    // Comparing texts rather than parsed values makes the order of the keys count. The keys name,
    // dir and cmd are written even when empty.
    for (const Case& c : cases) EXPECT_EQ(compact(services::service_to_json(c.record)), c.json) << c.json;
}

TEST(CacheToJson, AlwaysWritesThePortTheDefaultWhenNoneIsSet) {
    // The default depends on the kind, 11211 for memcached and 6379 for valkey. An entry saved
    // without a port therefore comes back with that port set.
    EXPECT_EQ(compact(services::cache_to_json({CacheKind::Memcached, std::nullopt, {}})),
              R"({"kind":"memcached","port":11211})");
    EXPECT_EQ(compact(services::cache_to_json({CacheKind::Valkey, std::nullopt, {}})), R"({"kind":"valkey","port":6379})");
    // The third member holds "seen" here and does not appear in the output, so it is not kept in
    // the file.
    EXPECT_EQ(compact(services::cache_to_json({CacheKind::Redis, 7000, {"seen"}})), R"({"kind":"redis","port":7000})");
}

TEST(ProcessesFile, RoundTripIsByteExact) {
    // The text covers what a round trip could disturb: the indent of two spaces, the final
    // newline, an optional key present in one process and absent in the other, a slot that is not
    // 0, and an item listed twice that must neither be merged nor moved.
    const std::string text = "{\n"
                             "  \"processes\": [\n"
                             "    {\n"
                             "      \"name\": \"Api\",\n"
                             "      \"dir\": \"server\",\n"
                             "      \"cmd\": \"npm run dev\",\n"
                             "      \"build\": \"npm run build\"\n"
                             "    },\n"
                             "    {\n"
                             "      \"name\": \"db\",\n"
                             "      \"dir\": \"\",\n"
                             "      \"cmd\": \"\",\n"
                             "      \"postgres\": {\n"
                             "        \"version\": \"17\",\n"
                             "        \"port\": 5433,\n"
                             "        \"db\": \"shop\",\n"
                             "        \"slot\": 1\n"
                             "      }\n"
                             "    }\n"
                             "  ],\n"
                             "  \"caches\": [\n"
                             "    {\n"
                             "      \"kind\": \"memcached\",\n"
                             "      \"port\": 11211\n"
                             "    }\n"
                             "  ],\n"
                             "  \"items\": [\n"
                             "    \"seo\",\n"
                             "    \"load-balancing\",\n"
                             "    \"seo\"\n"
                             "  ]\n"
                             "}\n";
    services::ProcessesFile file = services::processes_from_json(*core::json_parse(text));
    ASSERT_TRUE(file.processes);
    EXPECT_EQ(services::processes_to_text(*file.processes, file.caches, file.items), text);
}

TEST(ProcessesFile, EachKeyReadsOnItsOwn) {
    // One bad part does not spoil the others. The process without a name is skipped and a and b
    // stay, caches given as an object reads as an empty list, and of the items only x and 4 are
    // dropped.
    services::ProcessesFile file = services::processes_from_json(
        *core::json_parse(R"({"processes":[{"name":"a"},{"cmd":"x"},{"name":"b"}],"caches":{"kind":"redis"},)"
                          R"("items":["seo","x","seo",4]})"));
    ASSERT_TRUE(file.processes);
    ASSERT_EQ(file.processes->size(), 2u);
    EXPECT_EQ((*file.processes)[1].name, "b");
    EXPECT_TRUE(file.caches.empty());
    EXPECT_EQ(file.items, (std::vector{services::ItemKind::Seo, services::ItemKind::Seo}));

    services::ProcessesFile no_list = services::processes_from_json(*core::json_parse(R"({"caches":[]})"));
    ASSERT_TRUE(no_list.processes);  // present and empty: nothing is detected
    EXPECT_TRUE(no_list.processes->empty());
    // Even a top level that is no object gives a list that is present and empty, the same result
    // as a missing processes key.
    services::ProcessesFile not_object = services::processes_from_json(*core::json_parse("[1]"));
    ASSERT_TRUE(not_object.processes);
    EXPECT_TRUE(not_object.processes->empty());
    // The processes key is written even for an empty list, while empty caches and items leave
    // their keys out.
    EXPECT_EQ(services::processes_to_text({}, {}, {}), "{\n  \"processes\": []\n}\n");
}

}  // namespace
