// The bench's checks kept in step with the scanned routes, checks the user
// adds, and the checks' summary line.
#include "space/checks/bench.h"

#include <gtest/gtest.h>

namespace {

scan::Route route(const char* method, const char* path) { return {method, path, ""}; }

// Flattens the checks, in their order, to text such as "GET /users made", so one comparison covers
// order, identity and whether a check was made from a route.
std::vector<std::string> keys(const checks::BenchState& bench) {
    std::vector<std::string> out;
    for (const checks::Check& c : bench.checks.checks) out.push_back(c.request.method + " " + c.request.url + (c.made ? " made" : ""));
    return out;
}

TEST(BenchRoutes, plain_get_routes_become_made_checks) {
    struct Case {
        const char* name;
        std::vector<scan::Route> routes;
        std::vector<std::string> checks;
    };
    // GET and ANY on /users share one check, because ANY is checked as GET. A path with a
    // parameter, wildcard or pattern in any of the spellings listed is left out, as there is no
    // value to put in it. So are a lowercase method, an empty path and one without a leading
    // slash.
    const std::vector<Case> cases = {
        {"get_any_and_a_parameter", {route("GET", "/users"), route("ANY", "/users"), route("GET", "/users/:id")}, {"GET /users made"}},
        {"none_taken", {route("get", "/users"), route("POST", "/users"), route("GET", "/files/*"), route("GET", "users"), route("GET", ""),
                        route("GET", "/a/{id}"), route("GET", "/a(b)"), route("GET", "/a/<x>"), route("GET", "/[slug]")}, {}},
        {"any_checked_as_get", {route("ANY", "/ping")}, {"GET /ping made"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checks::BenchState bench;
        // The return value says whether the checks changed, so a case that expects none also
        // expects false.
        EXPECT_EQ(checks::make_route_checks(bench, c.routes), !c.checks.empty());
        EXPECT_EQ(keys(bench), c.checks);
        EXPECT_FALSE(checks::make_route_checks(bench, c.routes));  // a second sync changes nothing
    }
}

TEST(BenchRoutes, a_gone_route_takes_its_made_check_and_leaves_the_users) {
    checks::BenchState bench;
    // The made check for /old goes with its route, while /mine stays the user's and gets no made
    // twin although a route matches it. Survivors keep their order, and the check for /new goes to
    // the end.
    bench.checks.checks = {{{"GET", "/old"}, std::nullopt, true}, {{"GET", "/mine"}}, {{"GET", "/kept"}, std::nullopt, true}};
    const std::vector<scan::Route> routes = {route("GET", "/kept"), route("GET", "/new"), route("GET", "/mine")};
    EXPECT_TRUE(checks::make_route_checks(bench, routes));
    EXPECT_EQ(keys(bench), (std::vector<std::string>{"GET /mine", "GET /kept made", "GET /new made"}));
}

TEST(BenchRoutes, a_check_is_added_once_per_method_and_url) {
    checks::BenchState bench;
    EXPECT_TRUE(checks::add_check(bench, {"GET", "/a"}));
    // Headers are not part of a check's identity, so this counts as the same check as the one
    // before.
    EXPECT_FALSE(checks::add_check(bench, {"GET", "/a", {{"X", "1"}}}));
    EXPECT_TRUE(checks::add_check(bench, {"POST", "/a"}));
    EXPECT_EQ(keys(bench), (std::vector<std::string>{"GET /a", "POST /a"}));
}

TEST(BenchRoutes, the_summary_counts_passing_failing_and_not_run) {
    // No status means the check never ran and has no last run. A status of 0 is a run that got no
    // HTTP answer, and it counts as failing.
    auto with = [](std::vector<std::optional<std::uint16_t>> statuses) {
        checks::BenchChecks out;
        for (auto status : statuses) {
            checks::Check check{{"GET", "/"}};
            if (status) {
                check.last = checks::LastRun{};
                check.last->status = *status;
            }
            out.checks.push_back(check);
        }
        return checks::checks_summary(out);
    };
    EXPECT_EQ(with({}), "0 of 0 passing");
    // Only 200 and 399 pass here: 401, 404, 500 and 0 do not. The four failures are not spelled
    // out, since with nothing left to run they follow from 2 of 6. The last case names them
    // because a check that has not run makes the remainder ambiguous.
    EXPECT_EQ(with({200, 399, 401, 404, 500, 0}), "2 of 6 passing");
    EXPECT_EQ(with({200, std::nullopt}), "1 of 2 passing · 1 not run");
    EXPECT_EQ(with({200, 0, 503, std::nullopt}), "1 of 4 passing · 2 failing · 1 not run");
}

}  // namespace
