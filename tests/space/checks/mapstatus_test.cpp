// Endpoint statuses from checks, flow runs and the run in progress; the
// route list's rows; short labels; and the request panel's place.
#include "space/checks/mapstatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using checks::Check;
using checks::Endpoint;
using checks::EndpointStatus;
using checks::Flow;
using checks::FlowStep;

// One endpoint's status, through a map that holds only it.
EndpointStatus status_of(const Endpoint& endpoint, std::span<const Check> checks, std::span<const Flow> flows,
                         const std::optional<checks::RunView>& run) {
    // The map is new on each call, so positions, fingerprint and any statuses kept from an earlier
    // case start at their defaults. at(0) throws if no status comes back, which fails the test
    // instead of reading past the end.
    checks::ApiMap map;
    map.endpoints = {endpoint};
    return checks::endpoint_statuses(map, checks, flows, run).at(0);
}

// Without a status the check keeps no last run, which means never run. A status of 0 is different:
// a run took place and got no answer. The default of 12 is where the "12 ms" in the expected texts
// comes from.
Check check(std::string url, std::optional<std::uint16_t> status, std::uint32_t ms = 12) {
    Check c{{"GET", std::move(url)}};
    if (status) {
        c.last = checks::LastRun{};
        c.last->status = *status;
        c.last->ms = ms;
    }
    return c;
}

// Results pair with steps by index and may be fewer than the steps. The run's own failed index
// stays at its default, so a failing status has to come from the step's result.
Flow ran(std::vector<FlowStep> steps, std::vector<checks::StepResult> results) {
    Flow f{"f", std::move(steps)};
    f.last = checks::FlowRun{};
    f.last->results = std::move(results);
    return f;
}

// GET /users is the second of three steps, so its flow status comes from the second result: 200 in
// 9 ms for the passed flow, 500 in 40 ms for the failed one. The third step has no result in
// either flow.
TEST(MapStatus, endpoint_status_by_rule) {
    const Endpoint users{"GET", "/users"};
    const std::vector<FlowStep> steps = {{"POST", "/login"}, {"GET", "/users"}, {"GET", "/users/7"}};
    const Flow passed = ran(steps, {{"", "", {}, 5, 200}, {"", "", {}, 9, 200}});
    const Flow failed = ran(steps, {{"", "", {}, 5, 200}, {"Got 500", "", {}, 40, 500}});
    // The step number counts from 1, so 2 means steps[1], which is GET /users. With 1 the running
    // step is POST /login, and /users keeps the status of its check.
    const checks::RunView on_step_2{false, "f", 2, 1};
    struct Case {
        const char* what;
        std::vector<Check> checks;
        std::vector<Flow> flows;
        std::optional<checks::RunView> run;
        // The kind comes first, then the label: 0 not run, 1 running, 2 passing, 4 failing.
        // Comparison covers both, so a right colour with a wrong text still fails.
        EndpointStatus status;
    } cases[] = {
        {"200 passes", {check("/users", 200, 35)}, {}, {}, {2, "200 \xC2\xB7 35 ms"}},
        {"399 passes", {check("/users", 399)}, {}, {}, {2, "399 \xC2\xB7 12 ms"}},
        {"404 fails", {check("/users", 404)}, {}, {}, {4, "404 \xC2\xB7 12 ms"}},
        {"401 fails", {check("/users", 401)}, {}, {}, {4, "401 \xC2\xB7 12 ms"}},
        {"503 fails", {check("/users", 503)}, {}, {}, {4, "503 \xC2\xB7 12 ms"}},
        {"no answer", {check("/users", 0)}, {}, {}, {4, "No answer"}},
        {"a never-run first check falls to the flows", {check("/users", std::nullopt), check("/users", 500)}, {passed},
         {}, {2, "200 \xC2\xB7 9 ms"}},
        {"a failed step shows failing", {}, {failed}, {}, {4, "500 \xC2\xB7 40 ms"}},
        {"nothing ran", {check("/other", 200)}, {}, {}, {0, "Not run"}},
        {"its step runs", {check("/users", 200)}, {Flow{"f", steps}}, on_step_2, {1, "Running\xE2\x80\xA6"}},
        {"another step runs", {check("/users", 200)}, {Flow{"f", steps}}, checks::RunView{false, "f", 1, 1},
         {2, "200 \xC2\xB7 12 ms"}},
        {"a finished run is not running", {}, {Flow{"f", steps}}, checks::RunView{true, "f", 2, 1}, {0, "Not run"}},
    };
    for (const Case& c : cases) EXPECT_EQ(status_of(users, c.checks, c.flows, c.run), c.status) << c.what;

    const Endpoint login{"POST", "/login"};
    const std::vector<Flow> running = {Flow{"f", steps}};
    EXPECT_EQ(status_of(login, {}, running, checks::RunView{false, "f", 0, 1}).kind, 1)
        << "step 0 shows the first step running";
}

// One map serves three calls while its fingerprint stays 9 and just the checks change, so statuses
// kept from the last call must not be reused on the map's fingerprint alone. The final size of 2
// shows that each call replaces the kept list; appending would leave 6.
TEST(MapStatus, statuses_follow_their_inputs) {
    checks::ApiMap map;
    map.endpoints = {{"GET", "/users"}, {"GET", "/health"}};
    map.fingerprint = 9;
    std::vector<Check> list = {check("/users", std::nullopt)};
    EXPECT_EQ(checks::endpoint_statuses(map, list, {}, {})[0].kind, 0);
    list[0] = check("/users", 200);
    EXPECT_EQ(checks::endpoint_statuses(map, list, {}, {})[0].kind, 2);
    list[0] = check("/users", 404);
    list[0].last->at = 5;
    EXPECT_EQ(checks::endpoint_statuses(map, list, {}, {})[0].kind, 4);
    EXPECT_EQ(map.statuses.size(), 2u);
}

// A heading row carries a title and a count, an endpoint row the index into the unsorted list.
// Groups come in order of first appearance, while inside a group POST goes before GET, hence index
// 1 before 0.
TEST(MapStatus, route_rows_by_group_or_file_with_search) {
    const std::vector<Endpoint> list = {{"GET", "/users", "a.js", 1, "users"},   {"POST", "/users", "a.js", 2, "users"},
                                        {"GET", "/posts", "b.js", 3, "posts"},  {"GET", "/health", "", 0, "health"},
                                        {"DELETE", "/posts/:id", "b.js", 4, "posts"}};
    using checks::RouteRow;
    EXPECT_EQ(checks::route_list_rows(list, false, ""),
              (std::vector<RouteRow>{{true, "users", 2}, {false, {}, 0, 1}, {false, {}, 0, 0}, {true, "posts", 2},
                                     {false, {}, 0, 2}, {false, {}, 0, 4}, {true, "health", 1}, {false, {}, 0, 3}}));
    // The search is trimmed, ignores case and looks at both method and path: "post" finds POST
    // /users and the two /posts routes. Headings count the matching rows, and a group with none is
    // dropped.
    EXPECT_EQ(checks::route_list_rows(list, false, "  POST "),
              (std::vector<RouteRow>{{true, "users", 1}, {false, {}, 0, 1}, {true, "posts", 2}, {false, {}, 0, 2},
                                     {false, {}, 0, 4}}));
    EXPECT_EQ(checks::route_list_rows(list, true, "health"),
              (std::vector<RouteRow>{{true, "Not in the code", 1}, {false, {}, 0, 3}}));
    EXPECT_TRUE(checks::route_list_rows(list, true, "nothing").empty());
}

TEST(MapStatus, shorten_text_cuts_to_the_limit) {
    const std::string forty(40, 'a');
    // The ellipsis counts towards the limit: 33 letters and the mark make 34.
    EXPECT_EQ(checks::shorten_text(forty, 34), std::string(33, 'a') + "\xE2\x80\xA6");
    EXPECT_EQ(checks::shorten_text(std::string(34, 'a'), 34), std::string(34, 'a'));
    // Length is in characters, not bytes. Each é takes two bytes, so a cut by bytes would give
    // another result.
    EXPECT_EQ(checks::shorten_text("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xE2\x80\xA6");
}

TEST(MapStatus, request_panel_rect_beside_the_node) {
    checks::ApiMap map;
    map.endpoints = {{"GET", "/users"}};
    // Positions run parallel to the endpoints by index, so both lists need the same length.
    map.positions = {{900, 100}};
    checks::BenchLayout layout;
    layout.zoom = 1;
    const std::optional<std::string> selected = "GET /users";
    // The panel goes left of the node when it fits: 416 + 470 ends at 886, a gap of 14 before the
    // node at 900. A node at 100 has no such room, so the panel moves to its right, at 364.
    EXPECT_EQ(checks::request_panel_rect(map, layout, selected, 1200, 800), (checks::PanelRect{416, 108, 470, 680}));
    map.positions = {{100, 100}};
    EXPECT_EQ(checks::request_panel_rect(map, layout, selected, 1200, 800), (checks::PanelRect{364, 108, 470, 680}));
    EXPECT_EQ(checks::request_panel_rect(map, layout, std::nullopt, 1200, 800), std::nullopt);
    // A key that names no endpoint in the map gives no panel, just as an empty selection does.
    EXPECT_EQ(checks::request_panel_rect(map, layout, std::string("GET /gone"), 1200, 800), std::nullopt);
    // A small map: the panel is as wide as it can be and kept inside.
    EXPECT_EQ(checks::request_panel_rect(map, layout, selected, 300, 200), (checks::PanelRect{12, 65, 276, 160}));
}

}  // namespace
