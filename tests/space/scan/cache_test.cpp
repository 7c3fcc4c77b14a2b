/*
 * Checks how a saved scan is read back, how much of a damaged or odd file is kept, and how events
 * of a running scan change the state. read_scan_cache_text works on text alone, while
 * load_scan_state works on a project folder, adds the choices in project.json and works out
 * install hints from the files there. apply_scan_event takes events by scan number and applies one
 * only while that number is the pending one.
 */
#include "space/scan/cache.h"

#include <gtest/gtest.h>

#include "tests/space/scan/tree.h"

namespace {

using scan::read_scan_cache_text;

scan::ScanResult lists_of(std::string_view text) {
    auto read = read_scan_cache_text(text);
    // EXPECT is needed because the ASSERT macros return without a value, which does not compile in
    // a function that returns one. The fallback below lets the caller go on to its own checks.
    EXPECT_TRUE(read.result) << text;
    return read.result.value_or(scan::ScanResult{});
}

TEST(ScanCacheRead, no_file_means_never_scanned) {
    TempDir dir;
    const scan::ScanState state = scan::load_scan_state(dir.text());
    EXPECT_FALSE(state.result);
    EXPECT_EQ(state.scanned_at, 0u);
}

TEST(ScanCacheRead, damaged_text_reads_as_no_scan) {
    // Cut-off JSON and bytes that are not UTF-8 give no result at all, unlike valid JSON of the
    // wrong shape, which the next test reads as empty lists.
    for (std::string_view text : {"{\"apps\": [", "", "\xff\xfe{}"}) {
        auto read = read_scan_cache_text(text);
        EXPECT_FALSE(read.result) << text;
        EXPECT_EQ(read.scanned_at, 0u);
    }
}

TEST(ScanCacheRead, an_array_root_gives_empty_lists) {
    auto read = read_scan_cache_text("[1, 2]");
    ASSERT_TRUE(read.result);
    EXPECT_TRUE(read.result->apps.empty());
    EXPECT_TRUE(read.result->dbs.empty());
    ASSERT_TRUE(read.result->routes);
    EXPECT_TRUE(read.result->routes->empty());
    EXPECT_EQ(read.scanned_at, 0u);
}

TEST(ScanCacheRead, when_is_a_whole_unsigned_number) {
    // The written form counts as well as the value: 1.7e9 is a whole number but reads as 0. The
    // largest unsigned 64-bit value passes, and the number one above it gives 0 instead of
    // wrapping round or being clamped.
    const std::pair<std::string_view, std::uint64_t> cases[] = {
        {"1700000000", 1700000000},   {"1.7e9", 0}, {"-1", 0}, {"18446744073709551616", 0},
        {"18446744073709551615", 18446744073709551615u}, {"\"5\"", 0}, {"1.5", 0},
    };
    for (const auto& [when, expected] : cases)
        EXPECT_EQ(read_scan_cache_text("{\"when\": " + std::string(when) + "}").scanned_at, expected) << when;
}

TEST(ScanCacheRead, words_are_compared_case_included) {
    // An unmatched word has different effects: the platform Web turns into Unknown and its app
    // stays, while the role ui and the tool Node lose their entries. A "from" that is a number
    // becomes empty text. An app with no dir is dropped, but an empty dir is the root and stays,
    // hence two apps.
    const auto result = lists_of(R"({"apps": [
        {"dir": "web", "platform": "Web", "libs": [{"role": "ui", "name": "React"}, {"role": "UI", "name": "Vue"}],
         "wants": [{"tool": "Node", "range": "20"}, {"tool": "node", "range": "22", "from": 3}]},
        {"version": "1"},
        {"dir": ""}],
        "dbs": [{"kind": "Postgres", "from": ["a"]}, {"kind": "mysql", "from": [1, "a"]}, {"kind": "sqlite"}]})");
    ASSERT_EQ(result.apps.size(), 2u);
    EXPECT_EQ(result.apps[0].platform, scan::Platform::Unknown);
    ASSERT_EQ(result.apps[0].libs.size(), 1u);
    EXPECT_EQ(result.apps[0].libs[0].name, "Vue");
    ASSERT_EQ(result.apps[0].wants.size(), 1u);
    EXPECT_EQ(result.apps[0].wants[0], (scan::ToolRequirement{scan::Tool::Node, "22", ""}));
    EXPECT_EQ(result.apps[1].dir, "");
    // Postgres fails on its capital letter, the number 1 is skipped within the list of mysql, and
    // the sqlite entry, which has no "from", is left out.
    EXPECT_EQ(result.dbs, (std::vector<scan::DatabaseUse>{{scan::DatabaseKind::MySql, {"a"}}}));
}

TEST(ScanCacheRead, ports_out_of_range_are_left_out) {
    // A cache with a bad port (70000, or 6379 as a string) stays without one, whereas a ports
    // entry with 65536 is dropped whole. Port 0 passes. A default of 1 is no boolean and reads as
    // false. An absent entry needs two strings: one is too few, and a third is ignored.
    const auto result = lists_of(R"({
        "caches": [{"kind": "redis", "port": 70000, "from": []}, {"kind": "valkey", "port": "6379", "from": ["x"]},
                   {"kind": "memcached", "port": 11211, "from": ["y"]}],
        "ports": [{"port": 65536, "who": "a", "at": "b"}, {"port": 0, "who": "c", "at": "d", "default": 1},
                  {"port": 3000, "who": "e", "at": "f", "default": true}],
        "absent": [["npm"], ["npm", "react", "x"], ["pypi", 2]]})");
    EXPECT_EQ(result.caches, (std::vector<scan::Cache>{{scan::CacheKind::Redis, std::nullopt, {}},
                                                       {scan::CacheKind::Valkey, std::nullopt, {"x"}},
                                                       {scan::CacheKind::Memcached, 11211, {"y"}}}));
    EXPECT_EQ(result.ports, (std::vector<scan::PortUse>{{0, "c", "d", false}, {3000, "e", "f", true}}));
    EXPECT_EQ(result.absent, (std::vector<scan::MissingDependency>{{"npm", "react"}}));
}

// Fills each list of a scan and adds a second app with its optional fields unset, so both kinds go
// through the file. The install hint has to agree with the folders the next test creates, because
// loading works it out anew.
scan::ScanResult full_result() {
    scan::ScanResult result;
    scan::App web{"apps/web", std::string("Next.js"), "14", std::string("Node 20"), std::string("pnpm 9"),
                  scan::Platform::Web};
    web.libs = {{"React", "18", scan::LibraryRole::Ui}, {"Turbopack", "", scan::LibraryRole::Build}};
    web.wants = {{scan::Tool::Node, ">=20", ".nvmrc"}, {scan::Tool::Pnpm, "9.1.0", "package.json"}};
    web.install = scan::InstallHint{"No node_modules yet", "pnpm install", ""};
    result.apps = {web, scan::App{"", std::nullopt, "", std::nullopt, std::nullopt, scan::Platform::Unknown}};
    result.dbs = {{scan::DatabaseKind::Postgres, {"docker-compose.yml (db)", "pg in apps/web/package.json"}}};
    result.caches = {{scan::CacheKind::Redis, 6390, {"REDIS_PORT in .env"}}};
    result.ports = {{5433, "db", "docker-compose.yml", false}, {3000, "apps/web", "Next.js's default", true}};
    result.migrations = {"Prisma"};
    result.absent = {{"npm", "@types/node"}};
    result.mail = {".env.example"};
    result.routes = std::vector<scan::Route>{{"GET", "/api/users", "apps/web/app/api/users/route.ts", 4}};
    return result;
}

TEST(ScanCacheRead, a_saved_scan_reads_back_and_saves_byte_for_byte) {
    TempDir dir;
    // The hint is still true of the folders: a pnpm workspace with nothing installed.
    put_file(dir, "pnpm-lock.yaml", "");
    put_file(dir, "apps/web/package.json", R"({"dependencies": {"next": "14.2.0"}})");
    const scan::ScanResult saved = full_result();
    ASSERT_TRUE(scan::save_scan_cache(dir.text(), saved, 1700000000));
    const std::string text = file_text(dir, ".tessaloo/scan.json");

    scan::ScanState state = scan::load_scan_state(dir.text());
    ASSERT_TRUE(state.result);
    EXPECT_TRUE(state.result->from_cache);
    // Loading marks the result as coming from the cache, which the saved one is not, so the
    // comparison would fail without this reset.
    state.result->from_cache = false;
    EXPECT_EQ(*state.result, saved);
    EXPECT_EQ(state.scanned_at, 1700000000u);
    EXPECT_EQ(scan::scan_cache_text(*state.result, state.scanned_at), text);
}

TEST(ScanCacheRead, a_planted_install_command_is_never_returned) {
    TempDir dir;
    put_file(dir, "package.json", R"({"dependencies": {"express": "4"}})");
    put_file(dir, "tool/package.json", R"({"dependencies": {"left-pad": "1"}})");
    put_folder(dir, "tool/node_modules");
    // Nothing under install is taken over, neither cmd nor dir. The last app also has a command as
    // its pm and still gets npm install, so that word does not reach the hint either.
    put_file(dir, ".tessaloo/scan.json", R"({"apps": [
        {"dir": "", "pm": "npm", "install": {"why": "x", "cmd": "rm -rf ~", "dir": "../.."}},
        {"dir": "tool", "install": {"why": "x", "cmd": "rm -rf ~", "dir": ""}},
        {"dir": "../elsewhere", "install": {"why": "x", "cmd": "rm -rf ~", "dir": ""}},
        {"dir": "", "pm": "rm -rf ~", "install": {"cmd": "rm -rf ~"}}]})");
    const scan::ScanState state = scan::load_scan_state(dir.text());
    ASSERT_TRUE(state.result);
    // The root app has nothing installed: its hint is the fixed one, in the
    // project; the tool's modules are there, so it has none; an app outside
    // the project is dropped.
    ASSERT_EQ(state.result->apps.size(), 3u);
    EXPECT_EQ(state.result->apps[0].install, (scan::InstallHint{"No node_modules yet", "npm install", ""}));
    EXPECT_EQ(state.result->apps[1].install, std::nullopt);
    EXPECT_EQ(state.result->apps[2].install, (scan::InstallHint{"No node_modules yet", "npm install", ""}));
    for (const auto& app : state.result->apps) {
        if (app.install) {
            EXPECT_EQ(app.install->cmd.find("rm"), std::string::npos);
        }
    }
}

TEST(ScanCacheRead, project_json_gives_the_platform_choices) {
    TempDir dir;
    // The root's choice stands both in platform and under the empty key, yet comes out once. The
    // word tv matches no platform, so x is left out. The skipped setup is read although there is
    // no saved scan.
    put_file(dir, ".tessaloo/project.json",
             R"({"platform": "web", "platforms": {"apps/api": "api", "": "web", "x": "tv"}, "setup": {"skipped": true}})");
    const scan::ScanState state = scan::load_scan_state(dir.text());
    EXPECT_EQ(state.platforms, (std::vector<scan::PlatformChoice>{{"", scan::Platform::Web},
                                                                 {"apps/api", scan::Platform::Api}}));
    EXPECT_TRUE(state.setup_skipped);
    EXPECT_FALSE(state.result);
}

TEST(ScanEvents, only_the_scan_in_flight_is_applied) {
    scan::ScanState state;
    scan::ScanResult lists;
    lists.migrations = {"Prisma"};
    // A pending number of 0 means that no scan is running, so even an event numbered 0 is refused.
    EXPECT_FALSE(scan::apply_scan_event(state, 0, scan::ScanLists{lists}, 10));
    EXPECT_FALSE(state.result);
    state.pending = 4;
    state.lists_pending = state.routes_pending = true;
    EXPECT_FALSE(scan::apply_scan_event(state, 3, scan::ScanLists{lists}, 10));
    EXPECT_FALSE(state.result);
    EXPECT_EQ(state.generation, 0u);

    EXPECT_TRUE(scan::apply_scan_event(state, 4, scan::ScanLists{lists}, 10));
    ASSERT_TRUE(state.result);
    EXPECT_FALSE(state.lists_pending);
    EXPECT_TRUE(state.routes_pending);
    // Done sets the time and clears both even though no routes came.
    EXPECT_TRUE(scan::apply_scan_event(state, 4, scan::ScanFinished{}, 20));
    EXPECT_EQ(state.pending, 0u);
    EXPECT_FALSE(state.routes_pending);
    EXPECT_EQ(state.scanned_at, 20u);
    // The two applied events bring this from 0 to 2, while refused ones leave it alone.
    EXPECT_EQ(state.generation, 2u);
    // A late event of the finished scan changes nothing.
    EXPECT_FALSE(scan::apply_scan_event(state, 4, scan::ScanRoutes{{{"GET", "/", "a.ts", 1}}}, 30));
    EXPECT_FALSE(state.result->routes);
    EXPECT_EQ(state.generation, 2u);
}

}  // namespace
