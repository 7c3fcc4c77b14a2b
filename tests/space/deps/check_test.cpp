/*
 * Runs the whole dependency check against a local server that returns recorded answers and counts
 * what it was asked. Each package goes to its registry for the latest version, then one batch
 * query asks OSV about vulnerabilities, and the details are fetched by identifier. The checks look
 * at both ends: the entries that come out and the requests that went in. Results are matched to
 * packages by position, so the order of the packages, the recorded batch answer and the expected
 * indexes depend on each other. Tests that need the network program skip themselves when it is
 * absent.
 */
#include "space/deps/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "plat/paths.h"
#include "space/deps/curl.h"
#include "tests/space/deps/registry_fixture.h"

using deps::Severity;

namespace {

// Answers in the shapes the registries and OSV document for these paths.
std::map<std::string, std::string> recorded_answers() {
    // What is left out matters as well: lodash has no dist-tags answer and RUSTSEC-2024-0001 no
    // details, so those requests fail. Some answers hold a trap. The serde entry has a higher
    // max_version than its stable one, tiny has no stable field at all, and monolog lists a branch
    // and a beta before its release.
    return {
        {"/-/package/left-pad/dist-tags", R"({"latest":"v1.3.0","beta":"2.0.0-beta.1"})"},
        {"/-/package/@types%2fnode/dist-tags", R"({"latest":"20.11.5"})"},
        {"/pypi/Foo-Bar/json", R"({"info":{"name":"Foo-Bar","version":"1.4.2"},"releases":{}})"},
        {"/api/v1/versions/rails/latest.json", R"({"version":"7.1.3"})"},
        {"/p2/monolog/monolog.json",
         R"({"packages":{"monolog/monolog":[{"version":"dev-main"},{"version":"3.6.0-beta1"},{"version":"3.5.0"}]},"minified":"composer/2.0"})"},
        {"/api/packages/http", R"({"name":"http","latest":{"version":"1.2.0","pubspec":{"name":"http"}},"versions":[]})"},
        {"/golang.org/x/exp/@latest", R"({"Version":"v0.0.0-20240112132812-db7319d0e0e3","Time":"2024-01-12T13:28:12Z"})"},
        {"/github.com/!azure/go-autorest/@latest", R"({"Version":"v14.2.0+incompatible","Time":"2020-06-09T18:37:21Z"})"},
        {"/api/v1/crates/serde", R"({"crate":{"id":"serde","max_version":"1.0.197","max_stable_version":"1.0.196"}})"},
        {"/api/v1/crates/tiny", R"({"crate":{"id":"tiny","max_version":"1.4.0"}})"},
        // The queries in order: left-pad, @types/node, --all, Foo-Bar, rails, monolog, http, x/exp,
        // go-autorest, serde, tiny, lodash.
        {"/v1/querybatch",
         R"({"results":[{"vulns":[{"id":"GHSA-shared","modified":"2024-01-01T00:00:00Z"},{"id":"GHSA-low"}]},{},{},)"
         R"({"vulns":[{"id":"PYSEC-1"},{"id":"PYSEC-2"},{"id":"PYSEC-3"}]},{},{},{},{},{},)"
         R"({"vulns":[{"id":"RUSTSEC-2024-0001"},{"id":"../../etc"}]},{},{"vulns":[{"id":"GHSA-shared"}]}]})"},
        {"/v1/vulns/GHSA-shared",
         R"({"id":"GHSA-shared","summary":"  Prototype pollution\nin merge","database_specific":{"severity":"HIGH"},)"
         R"("affected":[{"package":{"ecosystem":"npm","name":"left-pad"},"ranges":[)"
         R"({"type":"SEMVER","events":[{"introduced":"0"},{"fixed":"1.3.0"}]},)"
         R"({"type":"GIT","events":[{"introduced":"0"},{"fixed":"6f2c1d0e9b8a7f6e5d4c3b2a1f0e9d8c7b6a5f4e"}]},)"
         R"({"type":"ECOSYSTEM","events":[{"introduced":"0"},{"fixed":"v1.2.5"}]}]},)"
         R"({"package":{"ecosystem":"npm","name":"lodash"},"ranges":[{"type":"SEMVER","events":[{"fixed":"4.17.21"}]}]}]})"},
        {"/v1/vulns/GHSA-low",
         R"({"id":"GHSA-low","details":"Line one\r\nLine two","affected":[)"
         R"({"package":{"ecosystem":"npm","name":"left-pad"},"ecosystem_specific":{"severity":"Medium"}}]})"},
        {"/v1/vulns/PYSEC-1",
         R"({"id":"PYSEC-1","summary":"a","affected":[{"package":{"ecosystem":"PyPI","name":"foo_bar"},)"
         R"("database_specific":{"severity":"critical"},"ranges":[{"type":"ECOSYSTEM","events":[{"fixed":"1.1"}]}]}]})"},
        {"/v1/vulns/PYSEC-2",
         R"({"id":"PYSEC-2","summary":"b","affected":[{"package":{"ecosystem":"PyPI","name":"FOO-BAR"},)"
         R"("ecosystem_specific":{"severity":"severe"},"ranges":[{"events":[{"fixed":"1.0"}]}]}]})"},
        {"/v1/vulns/PYSEC-3",
         R"({"id":"PYSEC-3","summary":"c","affected":[{"package":{"ecosystem":"npm","name":"foo_bar"},)"
         R"("ecosystem_specific":{"severity":"low"},"ranges":[{"events":[{"fixed":"2.0"}]}]}]})"},
    };
}

// The order is fixed by the recorded batch answer. OSV has no name for maven, so junit is not part
// of the query: lodash is entry 12 here but result 11 there. A package added in the middle needs
// an empty result at the same place.
std::vector<deps::Package> project_packages() {
    return {
        {"left-pad", "npm", "1.2.0"},
        {"@types/node", "npm", "^20.1.0"},
        {"--all", "npm", "1.0.0"},
        {"Foo-Bar", "pypi", "==1.0"},
        {"rails", "gem", "~> 7.0"},
        {"monolog/monolog", "composer", "^3.0"},
        {"http", "pub", "^1.1.0"},
        {"golang.org/x/exp", "go", "v0.0.0-20240112132812-db7319d0e0e3"},
        {"github.com/Azure/go-autorest", "go", "v14.0.0+incompatible"},
        {"serde", "cargo", "1.0"},
        {"tiny", "cargo", "0.1"},
        {"junit", "maven", "4.12"},
        {"lodash", "npm", "4.17.0"},
    };
}

// Every service gets the same base address, so the server tells the requests apart by path alone.
deps::CheckSources sources_at(const std::string& base) {
    return {base, base, base, base, base, base, base, base};
}

// Collects the check's folders in the temp directory as a set, so that two snapshots can be
// compared whatever order the directory is listed in.
std::set<std::string> work_folders() {
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (item.path().filename().string().starts_with("tessaloo-deps-")) names.insert(item.path().string());
    return names;
}

// A command can be known although its program is not on the disk, so both are checked.
bool curl_here() {
    const auto command = deps::curl_command();
    return command && std::filesystem::exists(command->program);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test would run on.
#define NEEDS_CURL() \
    if (!curl_here()) GTEST_SKIP() << "the system's curl is not here"

}  // namespace

TEST(DependencyCheck, safe_names_and_go_paths) {
    // Refused are a leading dash, path parts that are empty, "." or "..", and spaces, quotes,
    // backslashes and letters beyond ASCII. A single slash or a leading @ stays allowed, because
    // scoped and Go names need them.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"left-pad", true}, {"@types/node", true}, {"GHSA-2p57-rm9w-gvfp", true}, {"golang.org/x/net", true},
        {"--all", false},   {"-x", false},         {"../x", false},             {"a/../b", false},
        {"a//b", false},    {"./a", false},        {"a/", false},               {"", false},
        {"a b", false},     {"a\"b", false},       {"a\\b", false},             {"é", false},
    };
    for (const auto& c : cases) EXPECT_EQ(deps::is_safe_package_name(c.name), c.safe) << c.name;
    // The two lengths mark the limit: 255 characters pass, 256 do not.
    EXPECT_FALSE(deps::is_safe_package_name(std::string(256, 'a')));
    EXPECT_TRUE(deps::is_safe_package_name(std::string(255, 'a')));
    // Each capital becomes an exclamation mark and the small letter, as the Go module proxy
    // expects, so Azure turns into !azure.
    EXPECT_EQ(deps::go_case_encode("github.com/Azure/Go-AutoRest"), "github.com/!azure/!go-!auto!rest");
    EXPECT_EQ(deps::osv_ecosystem_name("cargo"), "crates.io");
    // No OSV name means that packages of this kind are left out of the query.
    EXPECT_EQ(deps::osv_ecosystem_name("maven"), std::nullopt);
}

TEST(DependencyCheck, npm_and_pypi_names_follow_their_registry_grammar) {
    // An npm name may have one scope, written @scope/name, and neither a later @ nor a colon,
    // which npm tools would read as a version, an address or a file. Capitals pass, as in
    // JSONStream. A PyPI name has no slash or bracket and must begin and end with a letter or
    // digit.
    const struct {
        const char* eco;
        const char* name;
        bool valid;
    } cases[] = {
        {"npm", "left-pad", true},
        {"npm", "@types/node", true},
        {"npm", "JSONStream", true},
        {"npm", "lodash.merge", true},
        {"npm", "x@http:/host/x.tgz", false},
        {"npm", "x@1.0.0", false},
        {"npm", "@scope/x@latest", false},
        {"npm", "git:x", false},
        {"npm", "github:user/repo", false},
        {"npm", "file:../x", false},
        {"npm", "user/repo", false},
        {"npm", "@scope", false},
        {"npm", "@/x", false},
        {"npm", "@scope/", false},
        {"npm", "@a/b/c", false},
        {"npm", ".hidden", false},
        {"npm", "_private", false},
        {"pypi", "requests", true},
        {"pypi", "Foo-Bar", true},
        {"pypi", "zope.interface", true},
        {"pypi", "typing_extensions", true},
        {"pypi", "a", true},
        {"pypi", "x@http:/host/x.tgz", false},
        {"pypi", "x @ https:/host/x.whl", false},
        {"pypi", "requests[socks]", false},
        {"pypi", "a:b", false},
        {"pypi", "a/b", false},
        {"pypi", "-x", false},
        {"pypi", "x-", false},
        {"pypi", ".x", false},
        {"pypi", "x~1", false},
        // Other registries keep the common rule.
        {"go", "golang.org/x/net", true},
        {"cargo", "serde", true},
        {"composer", "--all", false},
    };
    // The kind decides the rule: a slash without a scope is refused for npm in "user/repo", but
    // "golang.org/x/net" passes for go.
    for (const auto& c : cases)
        EXPECT_EQ(deps::is_registry_package_name(c.eco, c.name), c.valid) << c.eco << " " << c.name;
}

TEST(DependencyCheck, a_name_outside_its_registry_grammar_is_not_looked_up) {
    NEEDS_CURL();
    // The server knows no answer for the two odd names, so asking for them would raise the failed
    // count. A count of 0 thus shows that they were not looked up.
    RecordedServer server({{"/-/package/left-pad/dist-tags", R"({"latest":"1.3.0"})"}, {"/v1/querybatch", R"({"results":[]})"}});
    const std::vector<deps::Package> packages = {
        {"left-pad", "npm", "1.2.0"},
        {"x@http:/127.0.0.1/x.tgz", "npm", "1.0.0"},
        {"y@http:/127.0.0.1/y", "pypi", "==1.0"},
    };
    auto check = deps::run_dependency_check(packages, 1700000000, sources_at(server.base()));
    ASSERT_TRUE(check) << check.error();
    // A refused name still keeps its entry, with an empty latest version, so the entries stay in
    // line with the packages passed in.
    ASSERT_EQ(check->entries.size(), 3u);
    EXPECT_EQ(check->entries[0].latest, "1.3.0");
    EXPECT_EQ(check->entries[1].latest, "");
    EXPECT_EQ(check->entries[2].latest, "");
    EXPECT_EQ(check->failed, 0u) << "a refused name is not a failed lookup";
    EXPECT_EQ(server.hits("/v1/querybatch"), 1);
}

TEST(DependencyCheck, asks_every_registry_and_osv_through_curl) {
    NEEDS_CURL();
    RecordedServer server(recorded_answers());
    auto check = deps::run_dependency_check(project_packages(), 1700000000, sources_at(server.base()));
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(check->time, 1700000000u);
    // The failed count leaves out --all and junit: neither was asked for at a registry, so nothing
    // could fail.
    EXPECT_EQ(check->failed, 2u);  // the Go pseudo-version and lodash's 404
    EXPECT_TRUE(check->osv);

    std::vector<std::string> latest;
    for (const auto& entry : check->entries) latest.push_back(entry.latest);
    // A leading v is cut off, so "v1.3.0" becomes "1.3.0", while "+incompatible" stays. For
    // monolog the branch and the beta are passed over, which leaves 3.5.0; serde takes its stable
    // 1.0.196, and tiny falls back to max_version.
    EXPECT_EQ(latest, (std::vector<std::string>{"1.3.0", "20.11.5", "", "1.4.2", "7.1.3", "3.5.0", "1.2.0", "",
                                                "14.2.0+incompatible", "1.0.196", "1.4.0", "", ""}));
    // The unusual name --all is kept from the registry but still has a place in the OSV query;
    // without it, the results for Foo-Bar and those after it would shift by one.
    EXPECT_EQ(check->entries[2].checked, "1.0.0");
    EXPECT_EQ(server.hits("/-/package/--all/dist-tags"), 0);

    // For the pin 1.2.0 the fixes are 1.3.0 and v1.2.5; the commit hash of the GIT range is no
    // version and is skipped, so the lowest fix is 1.2.5. The summary is trimmed to its first
    // line, and where there is none, the first line of the details is used. "Medium" is read as
    // Moderate. Equal severities are ordered by identifier, which is why "../../etc" comes before
    // the RUSTSEC one further down.
    EXPECT_EQ(check->entries[0].vulns,
              (std::vector<deps::Vuln>{{"GHSA-shared", "Prototype pollution", "1.2.5", Severity::High},
                                       {"GHSA-low", "Line one", "", Severity::Moderate}}));
    // The same advisory gives lodash another fix, because only the affected block that names the
    // package is read.
    EXPECT_EQ(check->entries[12].vulns,
              (std::vector<deps::Vuln>{{"GHSA-shared", "Prototype pollution", "4.17.21", Severity::High}}));
    // Foo-Bar matches foo_bar and FOO-BAR on PyPI; an npm advisory of that name leaves it unmatched.
    EXPECT_EQ(check->entries[3].vulns,
              (std::vector<deps::Vuln>{{"PYSEC-1", "a", "1.1", Severity::Critical},
                                       {"PYSEC-2", "b", "", Severity::Unknown},
                                       {"PYSEC-3", "c", "", Severity::Unknown}}));
    // No details answer: the identifier alone. An unsafe identifier is never fetched.
    EXPECT_EQ(check->entries[9].vulns,
              (std::vector<deps::Vuln>{{"../../etc", "", "", Severity::Unknown},
                                       {"RUSTSEC-2024-0001", "", "", Severity::Unknown}}));
    // Two packages share this advisory, yet its details are fetched just once.
    EXPECT_EQ(server.hits("/v1/vulns/GHSA-shared"), 1);
    EXPECT_EQ(server.hits("/v1/querybatch"), 1);

    const auto posted = server.posted();
    // All packages go out in one request. The recorded answers hold no version list for
    // @types/node, so its range ^20.1.0 is sent as the plain number 20.1.0.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0].starts_with(
        R"({"queries":[{"package":{"name":"left-pad","ecosystem":"npm"},"version":"1.2.0"},)"
        R"({"package":{"name":"@types/node","ecosystem":"npm"},"version":"20.1.0"},)"))
        << posted[0];
    EXPECT_NE(posted[0].find(R"({"package":{"name":"Foo-Bar","ecosystem":"PyPI"},"version":"1.0"})"), std::string::npos);
    EXPECT_EQ(posted[0].find("junit"), std::string::npos);
}

// A range stands for the newest published version it allows: npm's list
// of versions is asked for in its short form, PyPI's comes with the
// answer; that version is the one checked for vulnerabilities, and no
// version outside the range ever is.
TEST(DependencyCheck, a_range_is_checked_at_the_newest_version_it_allows) {
    NEEDS_CURL();
    // For left-pad, "<2" leaves 1.2.0 and 1.4.9, as 1.9.0-rc.1 is a pre-release. For flask, 1.4.9
    // is excluded by name, 1.5 was yanked, 1.5rc1 is a pre-release and 2.0.1 lies outside, so
    // 1.4.9.post1 is the newest of the rest.
    RecordedServer server({
        {"/-/package/left-pad/dist-tags", R"({"latest":"2.1.0"})"},
        {"/left-pad", R"({"name":"left-pad","dist-tags":{"latest":"2.1.0"},"versions":{"1.2.0":{},"1.4.9":{},)"
                      R"("1.9.0-rc.1":{},"2.0.0":{},"2.1.0":{}}})"},
        {"/-/package/exact/dist-tags", R"({"latest":"3.0.0"})"},
        {"/pypi/flask/json", R"({"info":{"version":"2.0.1"},"releases":{"1.4":[{"yanked":false}],"1.4.9":[],)"
                             R"("1.5":[{"yanked":true}],"1.5rc1":[],"1.4.9.post1":[{"yanked":false}],"2.0.1":[]}})"},
        {"/pypi/outside/json", R"({"info":{"version":"3.0"},"releases":{"2.0":[],"3.0":[]}})"},
        {"/v1/querybatch", R"({"results":[{},{},{}]})"},
    });
    const std::vector<deps::Package> packages = {
        {"left-pad", "npm", "<2"},
        {"exact", "npm", "1.0.0"},
        {"flask", "pypi", "!=1.4.9,>=1.4,<2"},
        {"outside", "pypi", "<2"},
    };
    auto check = deps::run_dependency_check(packages, 1, sources_at(server.base()));
    ASSERT_TRUE(check) << check.error();
    ASSERT_EQ(check->entries.size(), 4u);
    EXPECT_EQ(check->entries[0].allowed, "1.4.9");
    EXPECT_EQ(check->entries[1].allowed, "") << "an exact version needs no list";
    // This path is the version list, separate from the dist-tags path that gives the latest
    // version and is asked for in any case.
    EXPECT_EQ(server.hits("/exact"), 0);
    EXPECT_EQ(check->entries[2].allowed, "1.4.9.post1") << "1.5 was yanked, 1.5rc1 is a pre-release";
    EXPECT_EQ(check->entries[3].allowed, "") << "no published version below 2";
    EXPECT_EQ(check->entries[0].latest, "2.1.0");

    const auto posted = server.posted();
    ASSERT_EQ(posted.size(), 1u);
    // Four packages make three queries: "outside" has no version to ask about and is left out,
    // which is why the recorded answer has three results.
    EXPECT_EQ(posted[0], R"({"queries":[{"package":{"name":"left-pad","ecosystem":"npm"},"version":"1.4.9"},)"
                         R"({"package":{"name":"exact","ecosystem":"npm"},"version":"1.0.0"},)"
                         R"({"package":{"name":"flask","ecosystem":"PyPI"},"version":"1.4.9.post1"}]})");
}

TEST(DependencyCheck, the_fixed_version_is_the_lowest_fix_above_the_pin) {
    NEEDS_CURL();
    // Against the fixes 1.2.5 and 1.3.0, the pin 1.2.0 gets the lower one. The pin 1.3.0 has no
    // fix above it, and a fix equal to the pin does not count, so the field stays empty. The range
    // ^1.2 is compared as 1.2.
    const struct {
        const char* version;
        const char* fixed;
    } cases[] = {{"1.2.0", "1.2.5"}, {"1.3.0", ""}, {"^1.2", "1.2.5"}};
    RecordedServer server(recorded_answers());
    for (const auto& c : cases) {
        // One query: left-pad answers for the first result only.
        auto check = deps::run_dependency_check({{"left-pad", "npm", c.version}}, 1, sources_at(server.base()));
        ASSERT_TRUE(check) << check.error();
        // Guards the index in the next line, which would be undefined on an empty list.
        ASSERT_FALSE(check->entries[0].vulns.empty());
        EXPECT_EQ(check->entries[0].vulns[0].fixed, c.fixed) << c.version;
    }
}

// Nothing is expected to listen on this address, so a request would show up as a failure. The flag
// osv is true although OSV was not asked: it turns false for a failed query, not for one that was
// not needed. The maven package still gets its entry, with just its own version filled in.
TEST(DependencyCheck, nothing_to_ask_makes_no_request) {
    auto none = deps::run_dependency_check({}, 5, sources_at("http://127.0.0.1:1"));
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(*none, (deps::DepsCheck{{}, 5, 0, true}));
    auto other = deps::run_dependency_check({{"junit", "maven", "4.12"}}, 5, sources_at("http://127.0.0.1:1"));
    ASSERT_TRUE(other) << other.error();
    EXPECT_EQ(*other, (deps::DepsCheck{{{"maven", "junit", "4.12", "", {}}}, 5, 0, true}));
}

TEST(DependencyCheck, offline_fails_whole_only_when_osv_was_asked_too) {
    NEEDS_CURL();
    // A port on which nothing listens makes each request fail at once, as it would without a
    // network.
    const auto down = sources_at("http://127.0.0.1:" + std::to_string(unused_port()));
    auto offline = deps::run_dependency_check({{"left-pad", "npm", "1.2.0"}}, 1, down);
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error(), "Neither the package registries nor OSV answered. Is this PC offline?");

    // "latest" gives no version to send to OSV, so only the registry is asked. Its failure is
    // counted, but the check as a whole succeeds, since OSV did not fail.
    auto unpinned = deps::run_dependency_check({{"left-pad", "npm", "latest"}}, 1, down);
    ASSERT_TRUE(unpinned) << unpinned.error();
    EXPECT_EQ(unpinned->failed, 1u);
    EXPECT_TRUE(unpinned->osv);
}

TEST(DependencyCheck, removes_its_work_folder_and_nothing_else) {
    NEEDS_CURL();
    // Puts a folder with this process's id and the number 0 in the way before the check runs. A
    // check that took over or cleared an existing folder of its own naming pattern would lose
    // keep.txt.
    const auto old_name = std::filesystem::temp_directory_path() /
                          ("tessaloo-deps-" + std::to_string(plat::own_process_id()) + "-0");
    std::filesystem::create_directories(old_name);
    std::ofstream(old_name / "keep.txt") << "mine";
    // Taken after the old folder is made, so that folder is part of both snapshots and any
    // difference comes from the check itself.
    const auto before = work_folders();

    RecordedServer server(recorded_answers());
    auto check = deps::run_dependency_check(project_packages(), 1, sources_at(server.base()));
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(work_folders(), before);
    EXPECT_TRUE(std::filesystem::exists(old_name / "keep.txt"));
    std::filesystem::remove_all(old_name);
}

TEST(DependencyCheck, sources_take_only_web_addresses_curl_can_quote) {
    // The trailing slash is cut off, because the request paths begin with one. An address with
    // another scheme, a quote or a question mark is not taken over; that source keeps its default,
    // which the comparisons with a fresh CheckSources show. The maven entry has no source to set
    // and does not disturb the others.
    const auto sources = deps::check_sources({{"npm", "http://127.0.0.1:4873/"},
                                              {"osv", "https://osv.example"},
                                              {"pypi", "file:///etc"},
                                              {"gem", "https://a.example/\"x"},
                                              {"cargo", "https://a.example/x?y"},
                                              {"maven", "https://repo.example"}});
    EXPECT_EQ(sources.npm, "http://127.0.0.1:4873");
    EXPECT_EQ(sources.osv, "https://osv.example");
    const deps::CheckSources defaults;
    EXPECT_EQ(sources.pypi, defaults.pypi);
    EXPECT_EQ(sources.gem, defaults.gem);
    EXPECT_EQ(sources.cargo, defaults.cargo);
}
