// The API map built from routes, flows and checks: endpoints and groups,
// the suggested create-read-update-delete flow, what suppresses it, arrows,
// kept positions and when the fingerprint lets a rebuild through.
#include "space/checks/apimap.h"
#include "space/checks/mapstatus.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

using checks::ApiMap;
using checks::BenchLayout;
using checks::Flow;
using checks::FlowStep;
using checks::Request;
using scan::Route;

Route route(std::string method, std::string path, std::string file = "server.js") {
    return {std::move(method), std::move(path), std::move(file), 1};
}

// The order is part of the fixture: tests index endpoints, positions and suggested_only by place
// in this list, for example 0 for POST /api/users, 2 for the item's GET and 5 for the login. A
// route inserted in the middle shifts those numbers.
std::vector<Route> users_api() {
    return {route("POST", "/api/users"),       route("GET", "/api/users"),
            route("GET", "/api/users/:id"),    route("PATCH", "/api/users/:id"),
            route("DELETE", "/api/users/:id"), route("POST", "/auth/login")};
}

// An aggregate with routes as its first member, so Map m{users_api()} sets the routes and leaves
// the rest empty. The map and layout live on between calls of build(), which is how a second build
// sees the positions and the fingerprint the first one left.
struct Map {
    std::vector<Route> routes{};
    ApiMap map{};
    BenchLayout layout{};
    std::vector<Flow> flows{};
    std::vector<Request> checks{};
    void build() { checks::rebuild_api_map(map, layout, routes, flows, checks); }
};

TEST(ApiMap, users_and_login_give_one_five_step_suggestion) {
    Map m{users_api()};
    m.build();
    // The auth group comes first although its route is last in the list, so groups do not follow
    // the order of the routes.
    ASSERT_EQ(checks::endpoint_groups(m.map.endpoints), (std::vector<std::string>{"auth", "users"}));
    ASSERT_EQ(m.map.suggestions.size(), 1u);
    const checks::Suggestion& s = m.map.suggestions[0];
    EXPECT_EQ(s.key, "crud:users");
    EXPECT_EQ(s.name, "users: create, read, update, delete");
    ASSERT_EQ(s.steps.size(), 5u);
    EXPECT_EQ(s.steps[0].url, "/auth/login");
    EXPECT_EQ(s.steps[0].body, R"({ "email": "{{env.API_EMAIL}}", "password": "{{env.API_PASSWORD}}" })");
    EXPECT_EQ(s.steps[0].body.size(), 68u);
    // The steps are chained by names: the login takes token, which the create step sends in its
    // Authorization header, and the create takes id, which the read step puts in its URL. A step
    // moved ahead of the one it depends on would have no value to fill in.
    EXPECT_EQ(s.steps[0].take, "token = $.token");
    EXPECT_EQ(s.steps[1].headers, "Authorization: Bearer {{token}}\nContent-Type: application/json");
    EXPECT_EQ(s.steps[1].take, "id = $.id");
    EXPECT_EQ(s.steps[2].method, "GET");
    EXPECT_EQ(s.steps[2].url, "/api/users/{{id}}");
    EXPECT_EQ(s.steps[3].method, "PATCH");
    EXPECT_EQ(s.steps[4].method, "DELETE");
    // Auth in column 0, users in column 1, POST before GET before the item routes.
    EXPECT_EQ(m.map.positions[5], (checks::NodePosition{0, 0}));
    EXPECT_EQ(m.map.positions[0], (checks::NodePosition{320, 0}));
    EXPECT_EQ(m.map.positions[1], (checks::NodePosition{320, 194}));
    // DELETE is the fifth card of its column, so it sits four rows of 194 down, at y = 776.
    EXPECT_EQ(m.map.positions[4], (checks::NodePosition{320, 4 * 194}));
    // The suggestion's arrows, none of a flow; its endpoints are suggested only.
    ASSERT_EQ(m.map.links.size(), 4u);
    // Five steps give four arrows. A suggestion's arrows count from 10,000,000 while the first
    // arrow of a flow gets id 1, as a later test shows, which keeps the two kinds apart.
    EXPECT_EQ(m.map.links[0].id, 10'000'000u);
    EXPECT_EQ(m.map.links[0].label, "token");
    EXPECT_FALSE(m.map.links[0].flow_step);
    EXPECT_TRUE(m.map.suggested_only[0]);
    EXPECT_FALSE(m.map.suggested_only[1]);  // GET /api/users is in no step
}

TEST(ApiMap, a_decision_a_flow_of_that_name_or_no_plain_create_suppresses_it) {
    Map decided{users_api()};
    // A decision is stored under the suggestion's key, not under its displayed name.
    decided.layout.decided = {"crud:users"};
    decided.build();
    EXPECT_TRUE(decided.map.suggestions.empty());

    Map named{users_api()};
    // The flow has no steps: an equal name alone is enough to hold the suggestion back.
    named.flows = {Flow{"users: create, read, update, delete"}};
    named.build();
    EXPECT_TRUE(named.map.suggestions.empty());

    // This POST has a parameter in its path and creates something below an existing user, so it
    // does not count as the create step for /users.
    Map avatar{{route("POST", "/users/:id/avatar"), route("GET", "/users/:id")}};
    avatar.build();
    EXPECT_TRUE(avatar.map.suggestions.empty());
}

TEST(ApiMap, steps_and_checks_no_route_matches_become_endpoints) {
    // The same route twice gives one endpoint. The flow's address loses its scheme, host and port,
    // and the check's URL loses ?x=1, so both come down to GET /health and share one endpoint.
    // With /orders that makes three.
    Map m{{route("GET", "/a"), route("GET", "/a")}};
    m.flows = {Flow{"f", {FlowStep{"GET", "http://localhost:3000/health"}, FlowStep{"GET", "/a"}}}};
    m.checks = {Request{"GET", "/health?x=1"}, Request{"POST", "/orders"}};
    m.build();
    ASSERT_EQ(m.map.endpoints.size(), 3u);
    // An endpoint known only from a step or a check has no source: its file is empty and its line
    // is 0.
    EXPECT_EQ(m.map.endpoints[1], (checks::Endpoint{"GET", "/health", "", 0, "health"}));
    EXPECT_EQ(m.map.endpoints[2].path, "/orders");
    ASSERT_EQ(m.map.links.size(), 1u);
    // The arrow follows the order of the steps, from /health at index 1 to /a at index 0, not the
    // order of the endpoints.
    EXPECT_EQ(m.map.links[0].from, 1u);
    EXPECT_EQ(m.map.links[0].to, 0u);
    EXPECT_EQ(m.map.links[0].id, 1u);
}

TEST(ApiMap, a_dragged_position_survives_a_rebuild) {
    Map m{users_api()};
    m.build();
    // Writing into positions stands for the user dragging the card.
    m.map.positions[2] = {500, 40};
    // A new flow changes the inputs, so the fingerprint differs and the second build really
    // rebuilds the map.
    m.flows = {Flow{"f", {FlowStep{"GET", "/api/users"}}}};
    m.build();
    EXPECT_EQ(m.map.positions[2], (checks::NodePosition{500, 40}));
    // The layout keeps positions by method and path, so a card finds its place again even if its
    // index changes.
    EXPECT_EQ(m.layout.nodes.at("GET /api/users/:id"), (checks::NodePosition{500, 40}));
}

// Express's routes of one resource and a lone health route: every card of
// the default layout, drawn kMapNodeHeight tall and kNodeWidth wide, keeps
// clear of every other.
TEST(ApiMap, the_default_layout_keeps_every_card_clear_of_the_others) {
    Map m{{route("GET", "/api/items"), route("POST", "/api/items"), route("GET", "/api/items/:id"),
           route("DELETE", "/api/items/:id"), route("GET", "/health")}};
    m.build();
    ASSERT_EQ(m.map.positions.size(), 5u);
    // Starting b at a + 1 compares each pair once, ten pairs for five cards.
    for (std::size_t a = 0; a < 5; ++a)
        for (std::size_t b = a + 1; b < 5; ++b) {
            const checks::NodePosition p = m.map.positions[a], q = m.map.positions[b];
            // Two cards overlap only if they are too close on both axes, so enough distance on one
            // of them is sufficient. Gaps equal to the card's size count as clear because the
            // cards then merely touch.
            const bool apart_across = std::abs(p.x - q.x) >= checks::kNodeWidth;
            const bool apart_down = std::abs(p.y - q.y) >= checks::kMapNodeHeight;
            EXPECT_TRUE(apart_across || apart_down)
                << checks::endpoint_key(m.map.endpoints[a]) << " at (" << p.x << ", " << p.y << ") and "
                << checks::endpoint_key(m.map.endpoints[b]) << " at (" << q.x << ", " << q.y << ")";
        }
}

TEST(ApiMap, a_changed_middle_route_rebuilds_and_nothing_changed_does_not) {
    Map m{users_api()};
    m.build();
    const std::uint64_t first = m.map.fingerprint;
    m.map.positions[0] = {7, 7};  // kept only when the map is rebuilt
    m.build();
    EXPECT_EQ(m.map.fingerprint, first);
    EXPECT_EQ(m.map.positions[0], (checks::NodePosition{7, 7}));
    // The number of routes and the first and last of them stay the same, so a fingerprint taken
    // from those alone would miss this change.
    m.routes[2].path = "/api/users/:userId";
    m.build();
    EXPECT_NE(m.map.fingerprint, first);
    EXPECT_EQ(m.map.endpoints[2].path, "/api/users/:userId");
}

TEST(ApiMap, no_inputs_give_no_endpoints) {
    Map m{};
    m.build();
    // The second call runs against the fingerprint that the first, empty build left behind.
    m.build();
    EXPECT_TRUE(m.map.endpoints.empty());
    EXPECT_TRUE(m.map.suggestions.empty());
}

TEST(ApiMap, step_from_endpoint_fills_names_the_earlier_steps_take) {
    // One step takes two names, one on each line of its take text.
    const std::vector<FlowStep> earlier = {FlowStep{"POST", "/login", "", "", "token = $.token\nid = $.id"}};
    // A parameter is filled by a name taken earlier: :token matches exactly, and :userId is filled
    // by id. The match is not a loose one, since :d stays as it is although id ends in d, and
    // {slug} stays because nothing takes it. The Authorization header appears only where an
    // earlier step takes token, ANY is sent as GET, and a take line that does not parse
    // contributes no name.
    struct Case {
        checks::Endpoint endpoint;
        std::vector<FlowStep> earlier;
        const char* method;
        const char* url;
        const char* headers;
    } cases[] = {
        {{"PUT", "/users/:userId"}, earlier, "PUT", "/users/{{id}}", "Authorization: Bearer {{token}}"},
        {{"GET", "/orgs/{slug}"}, {FlowStep{"POST", "/x", "", "", "id = $.id"}}, "GET", "/orgs/{slug}", ""},
        {{"ANY", "/health"}, {}, "GET", "/health", ""},
        {{"GET", "/a/:token"}, earlier, "GET", "/a/{{token}}", "Authorization: Bearer {{token}}"},
        {{"GET", "/a/:d"}, earlier, "GET", "/a/:d", "Authorization: Bearer {{token}}"},
        {{"GET", "/users/:id"}, {FlowStep{"POST", "/x", "", "", "not a take line"}}, "GET", "/users/:id", ""},
    };
    for (const Case& c : cases) {
        const FlowStep step = checks::step_from_endpoint(c.endpoint, c.earlier);
        EXPECT_EQ(step.method, c.method) << c.endpoint.path;
        EXPECT_EQ(step.url, c.url) << c.endpoint.path;
        EXPECT_EQ(step.headers, c.headers) << c.endpoint.path;
    }
}

}  // namespace
