// Route paths against concrete URLs: the path of a URL, parameter names,
// which endpoint a request goes to, resource groups and the order in a group.
#include "space/checks/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using checks::Endpoint;

Endpoint ep(std::string method, std::string path) { return {std::move(method), std::move(path)}; }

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
        EXPECT_EQ(checks::endpoint_matches(c.endpoint, c.method, c.url), c.matches)
            << c.endpoint.path << " <- " << c.method << " " << c.url;
}

TEST(Paths, find_endpoint_prefers_a_literal_path) {
    const std::vector<Endpoint> list = {ep("GET", "/users/:id"), ep("GET", "/users/me"), ep("POST", "/users")};
    EXPECT_EQ(checks::find_endpoint(list, "GET", "/users/me"), 1u);
    EXPECT_EQ(checks::find_endpoint(list, "GET", "/users/7"), 0u);
    EXPECT_EQ(checks::find_endpoint(list, "POST", "http://localhost/users?x=1"), 2u);
    EXPECT_EQ(checks::find_endpoint(list, "DELETE", "/users/7"), std::nullopt);
    EXPECT_EQ(checks::endpoint_index_by_key(list, "GET /users/me"), 1u);
    EXPECT_EQ(checks::endpoint_index_by_key(list, "get /users/me"), std::nullopt);
}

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

TEST(Paths, order_key_ranks_plain_paths_then_methods) {
    struct Case {
        Endpoint endpoint;
        bool has_parameter;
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
