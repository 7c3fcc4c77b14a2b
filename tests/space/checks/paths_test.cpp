// Route paths against concrete URLs: the path of a URL, parameter names,
// which endpoint a request goes to, resource groups and the order in a group.
#include "space/checks/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using checks::Endpoint;

// The other fields of the endpoint keep their defaults, since matching here depends on method and
// path.
Endpoint ep(std::string method, std::string path) { return {std::move(method), std::move(path)}; }

// A request by its whole URL, as the bench sends it.
bool matches(const Endpoint& endpoint, std::string_view method, std::string_view url) {
    return checks::endpoint_matches_path(endpoint, method, checks::url_path(url));
}

// A host with nothing after it gives "/", but a bare query gives an empty path. In "/a/b#c?d" the
// question mark belongs to the fragment, so both go. Blanks around the URL are trimmed.
TEST(Paths, url_path_cuts_scheme_host_query_and_fragment) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"http://localhost:3000/users/7?x=1", "/users/7"},
        {"http://localhost:3000", "/"},
        {"/users#top", "/users"},
        {"  /users  ", "/users"},
        {"?a=1", ""},
        {"https://h/a/b#c?d", "/a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(checks::url_path(c.url), c.path) << c.url;
}

// The side of the colon that holds the name depends on the brackets: "{id:int}" keeps what is
// before it, "<int:user_id>" what is after it. A segment of marks alone gives an empty name.
TEST(Paths, param_name_strips_marks_of_every_framework) {
    struct Case {
        const char* segment;
        const char* name;
    } cases[] = {
        {":id", "id"},         {"{id}", "id"},      {"{id:int}", "id"}, {"<int:user_id>", "user_id"},
        {"[...slug]", "slug"}, {"[[...path]]", "path"}, {"{{id}}", "id"}, {":id?", "id"},
        {"::", ""},            {"*rest", "rest"},   {"<name>", "name"},
    };
    for (const Case& c : cases) EXPECT_EQ(checks::param_name(c.segment), c.name) << c.segment;
}

// Each row's answer is Express 4's own: its router given the route and
// asked about the path.
TEST(Paths, express_routes_match_as_express_matches_them) {
    // Case is ignored even inside a parameter's own pattern, so [A-Z]+ takes "abc". One trailing
    // slash is allowed: "/item-7/" matches, "/item-7/x" does not. A star may match nothing but
    // needs the slash before it, so "/files/" matches and "/files" fails. An optional parameter
    // gives up its slash too, so "/users/:id?" takes "/users".
    const struct {
        // Backslashes are doubled for C++, so \\d+ reaches the matcher as \d+. A question mark
        // after a plain letter makes that letter optional: "/ab?cd" takes "/acd" and "/abcd".
        const char* route;
        // Parameters within one segment each need at least one character: "/flights/:from-:to"
        // takes "LAX-SFO" but neither "LAX-" nor "-SFO".
        const char* path;
        bool matches;
    } cases[] = {
        {"*", "/", true},
        {"*", "/anything/at/all", true},
        {"*", "/users/42", true},
        {"/files/*", "/files/", true},
        {"/files/*", "/files/a", true},
        {"/files/*", "/files/a/b.txt", true},
        {"/files/*", "/FILES/a", true},
        {"/files/*", "/files", false},
        {"/files/*", "/filesx/a", false},
        {"/users/:id?", "/users", true},
        {"/users/:id?", "/users/42", true},
        {"/users/:id?", "/Users/42/", true},
        {"/users/:id?", "/users/42/posts", false},
        {"/users/:id?", "/user", false},
        {"/users/:id(\\d+)", "/users/42", true},
        {"/users/:id(\\d+)", "/users/42/", true},
        {"/users/:id(\\d+)", "/users/me", false},
        {"/users/:id(\\d+)", "/users/4a", false},
        {"/users/:id([0-9a-f]{2,4})", "/users/0a1", true},
        {"/users/:id([0-9a-f]{2,4})", "/users/a", false},
        {"/users/:id([0-9a-f]{2,4})", "/users/abcde", false},
        {"/users/:id([0-9a-f]{2,4})", "/users/FF", true},
        {"/users/:format(json|xml)", "/users/json", true},
        {"/users/:format(json|xml)", "/users/XML", true},
        {"/users/:format(json|xml)", "/users/yaml", false},
        {"/docs/:path(*)", "/docs/a/b", true},
        {"/docs/:path(*)", "/docs/", true},
        {"/docs/:path(*)", "/docs", false},
        {"/users/:id.json", "/users/42.json", true},
        {"/users/:id.json", "/users/42.JSON", true},
        {"/users/:id.json", "/users/a.b.json", true},
        {"/users/:id.json", "/users/.json", false},
        {"/users/:id.json", "/users/42", false},
        {"/users/:id.json", "/users/42.jsonx", false},
        {"/item-:id", "/item-7", true},
        {"/item-:id", "/Item-7", true},
        {"/item-:id", "/item-", false},
        {"/item-:id", "/item-7/x", false},
        {"/item-:id", "/item-7/", true},
        {"/flights/:from-:to", "/flights/LAX-SFO", true},
        {"/flights/:from-:to", "/flights/a-b-c", true},
        {"/flights/:from-:to", "/flights/LAX", false},
        {"/flights/:from-:to", "/flights/-SFO", false},
        {"/flights/:from-:to", "/flights/LAX-", false},
        {"/flights/:from-:to", "/flights/LAX-SFO/x", false},
        {"/:file.:ext?", "/x.png", true},
        {"/:file.:ext?", "/x", true},
        {"/:file.:ext?", "/x.", true},
        {"/:file.:ext?", "/x.tar.gz", true},
        {"/:file.:ext?", "/a/x.png", false},
        {"/users/:id*", "/users/42", true},
        {"/users/:id*", "/users/42/posts/7", true},
        {"/users/:id*", "/users", false},
        {"/a/:b+", "/a/b", true},
        {"/a/:b+", "/a/b/c", true},
        {"/q/:id([A-Z]+)", "/q/abc", true},
        {"/q/:id([A-Z]+)", "/q/ABC", true},
        {"/q/:id([A-Z]+)", "/q/a1", false},
        {"/p/:id(\\w{3})", "/p/a_1", true},
        {"/p/:id(\\w{3})", "/p/ab", false},
        {"/p/:id(\\w{3})", "/p/abcd", false},
        {"/v/:n([^-]+)-:m", "/v/a-b", true},
        {"/v/:n([^-]+)-:m", "/v/-b", false},
        {"/v/:n([^-]+)-:m", "/v/a-b-c", false},
        {"/s/:id(\\d+|me)", "/s/12", true},
        {"/s/:id(\\d+|me)", "/s/me", true},
        {"/s/:id(\\d+|me)", "/s/you", false},
        {"/r/:id(\\d+)?", "/r", true},
        {"/r/:id(\\d+)?", "/r/5", true},
        {"/r/:id(\\d+)?", "/r/x", false},
        {"/ab?cd", "/acd", true},
        {"/ab?cd", "/abcd", true},
        {"/ab?cd", "/abbcd", false},
    };
    // The rows share one assertion, so the message carries route and path to tell which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(matches(ep("GET", c.route), "GET", c.path), c.matches) << c.route << " ~ " << c.path;
}

// A step's placeholder stands for any value, whatever the parameter's own
// pattern; a request lands on the route whose pattern takes its path.
TEST(Paths, express_routes_take_placeholders_and_pick_their_requests) {
    // The first row would fail if {{id}} were tested against \d+ as text. A placeholder still
    // fills just its own place: "/users/{{id}}/posts" has a segment more than "/users/:id?"
    // allows.
    const struct {
        const char* route;
        const char* url;
        bool matches;
    } cases[] = {
        {"/users/:id(\\d+)", "http://localhost:3000/users/{{id}}?full=1", true},
        {"/flights/:from-:to", "/flights/{{from}}-{{to}}", true},
        {"/users/:id.json", "/users/{{id}}.json", true},
        {"/users/:id?", "/users/{{id}}/posts", false},
        {"/files/*", "/files/{{name}}", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches(ep("GET", c.route), "GET", c.url), c.matches) << c.route << " ~ " << c.url;

    // The routes overlap on purpose. "/users/42" fits the digits route, the :name route and the
    // star, and must give 0. "/users/me" is refused by \d+ and goes to 1. The star fits every
    // path, yet gets just the one that no other route takes.
    const std::vector<Endpoint> endpoints = {ep("GET", "/users/:id(\\d+)"), ep("GET", "/users/:name"),
                                             ep("GET", "/item-:id"), ep("GET", "*")};
    EXPECT_EQ(checks::find_endpoint(endpoints, "GET", "/users/42"), 0u);
    EXPECT_EQ(checks::find_endpoint(endpoints, "GET", "/users/me"), 1u);
    EXPECT_EQ(checks::find_endpoint(endpoints, "GET", "/item-7"), 2u);
    EXPECT_EQ(checks::find_endpoint(endpoints, "GET", "/any/other/path"), 3u);
}

// Patterns come from the project's code: one that would take very long is
// cut off as no match, one that does not read falls back to its segments.
TEST(Paths, express_patterns_are_bounded) {
    // Forty letters with no b at the end can be split among the a* runs in billions of ways, and a
    // backtracking matcher would try them before giving up. The bound has to end that search.
    const std::string slow = "/x/:id(a*a*a*a*a*a*a*a*a*a*a*a*b)";
    EXPECT_FALSE(matches(ep("GET", slow), "GET", "/x/" + std::string(40, 'a')));
    // The same pattern still matches when the answer is found early, so the bound limits the work
    // done and does not refuse the pattern itself.
    EXPECT_TRUE(matches(ep("GET", slow), "GET", "/x/aab"));
    // A repeated group is come back to once a repetition: past the depth
    // bound the answer is no match, not an overflowing stack.
    std::string segments = "/a";
    // By its shape this path fits "/a/:b+", with 4000 repetitions of the group. The expected false
    // comes from the depth bound, and the three repetitions of "/a/x/y/z" stay below it.
    for (int i = 0; i < 4000; ++i) segments += "/x";
    EXPECT_FALSE(matches(ep("GET", "/a/:b+"), "GET", segments));
    EXPECT_TRUE(matches(ep("GET", "/a/:b+"), "GET", "/a/x/y/z"));
    // A long run under a single star is not cut off: 6000 characters in one segment still match,
    // so neither bound may be set as a plain limit on path length that low.
    EXPECT_TRUE(matches(ep("GET", "/files/*"), "GET", "/files/" + std::string(6000, 'f')));
    // The lookbehind is not read, so the route is compared by segments and :id takes any value.
    // Had the pattern been applied, "anything" would have failed.
    EXPECT_TRUE(matches(ep("GET", "/x/:id((?<=a)b)"), "GET", "/x/anything"));
    // A repeat count of 2000 is refused as well. One digit could not satisfy it, so the match
    // shows the fall back to segments.
    EXPECT_TRUE(matches(ep("GET", "/x/:id(\\d{2000})"), "GET", "/x/1"));
    EXPECT_TRUE(matches(ep("GET", "/x/:id(\\d{2,3})"), "GET", "/x/12"));
}

// The request's method may be in any case, and ANY takes every method. A placeholder in the
// request also fits a literal segment, since {{id}} could turn out to be "me". Empty segments are
// dropped, which makes "/users//" equal to "/users".
TEST(Paths, endpoint_matches_by_method_and_segments) {
    struct Case {
        Endpoint endpoint;
        const char* method;
        const char* url;
        bool matches;
    } cases[] = {
        {ep("GET", "/users/:id"), "get", "http://localhost:8080/Users/42", true},
        {ep("GET", "/users/:id"), "GET", "/users/42/posts", false},
        {ep("GET", "/users/:id"), "POST", "/users/42", false},
        {ep("ANY", "/health"), "DELETE", "/health", true},
        {ep("GET", "/"), "GET", "http://localhost:5173", true},
        {ep("GET", "/"), "GET", "/?q=1", true},
        {ep("GET", "/users/me"), "GET", "/users/{{id}}", true},
        {ep("GET", "/users"), "GET", "/user", false},
        {ep("GET", "/users//"), "GET", "/users", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.endpoint, c.method, c.url), c.matches)
            << c.endpoint.path << " <- " << c.method << " " << c.url;
}

// The parameter route stands first in the list, so taking the first match would answer 0 for
// "/users/me". The literal route has to win with 1, while "/users/7" fits just the parameter
// route.
TEST(Paths, find_endpoint_prefers_a_literal_path) {
    const std::vector<Endpoint> list = {ep("GET", "/users/:id"), ep("GET", "/users/me"), ep("POST", "/users")};
    EXPECT_EQ(checks::find_endpoint(list, "GET", "/users/me"), 1u);
    EXPECT_EQ(checks::find_endpoint(list, "GET", "/users/7"), 0u);
    // find_endpoint takes a whole URL and cuts it itself, so callers need not call url_path first.
    EXPECT_EQ(checks::find_endpoint(list, "POST", "http://localhost/users?x=1"), 2u);
    EXPECT_EQ(checks::find_endpoint(list, "DELETE", "/users/7"), std::nullopt);
    // A key is the method, a space and the route's path as written. It is compared as text, with
    // no patterns and with case counting, so "get /users/me" finds nothing though a request with
    // that method would match.
    EXPECT_EQ(checks::endpoint_index_by_key(list, "GET /users/me"), 1u);
    EXPECT_EQ(checks::endpoint_index_by_key(list, "get /users/me"), std::nullopt);
}

// The group is the first segment that says something, in lower case. In "/v2/Api/Users/{id}" the
// version and "Api" are skipped, which leaves "users"; a leading parameter such as :tenant is
// skipped too. Login and session paths join "auth", and a path with nothing left gets "/".
TEST(Paths, path_group_names_the_resource) {
    struct Case {
        const char* path;
        const char* group;
    } cases[] = {
        {"/api/v1/users/:id", "users"}, {"/auth/me", "auth"},   {"/api/session/refresh", "auth"},
        {"/Orders", "orders"},          {"/:tenant/items", "items"}, {"/api", "/"},
        {"/v2/Api/Users/{id}", "users"}, {"/login", "auth"},    {"", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(checks::path_group(c.path), c.group) << c.path;
}

// The parameter flag is compared before the rank, so a plain OPTIONS at (false, 4) still sorts
// ahead of PATCH with a parameter at (true, 2).
TEST(Paths, order_key_ranks_plain_paths_then_methods) {
    struct Case {
        Endpoint endpoint;
        bool has_parameter;
        // Lower ranks come first: POST, then GET and ANY, then PATCH and PUT, then DELETE, then
        // everything else. Methods are compared with case here, so "post" ranks 4, unlike in
        // request matching.
        std::uint8_t rank;
    } cases[] = {
        {ep("POST", "/users"), false, 0},       {ep("GET", "/users"), false, 1},   {ep("ANY", "/users"), false, 1},
        {ep("PATCH", "/users/:id"), true, 2},   {ep("PUT", "/users/:id"), true, 2}, {ep("DELETE", "/users/{id}"), true, 3},
        {ep("OPTIONS", "/users"), false, 4},    {ep("post", "/users"), false, 4},
    };
    for (const Case& c : cases) {
        const auto key = checks::endpoint_order_key(c.endpoint);
        EXPECT_EQ(key.first, c.has_parameter) << c.endpoint.method << " " << c.endpoint.path;
        EXPECT_EQ(key.second, c.rank) << c.endpoint.method << " " << c.endpoint.path;
    }
}

}  // namespace
