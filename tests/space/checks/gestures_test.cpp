// Arrows drawn and removed on the API map: a new flow, an extended one,
// gestures that change nothing, and a flow split in two.
#include "space/checks/gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using checks::Flow;
using checks::FlowStep;

// Applies the drawing and removing of arrows to a list of flows and checks the steps that result.
// A drawn arrow arrives as two pin numbers, which are matched to endpoints of the map, and either
// extends a flow or starts one. A removed arrow arrives as a link id, so the map needs its links
// first, from rebuild_api_map or set by hand. Both calls return whether they changed something,
// and a changed flow loses its last run.
checks::ApiMap map_of(std::vector<checks::Endpoint> endpoints) {
    checks::ApiMap map;
    map.endpoints = std::move(endpoints);
    return map;
}

TEST(Gestures, an_arrow_starts_a_flow_and_the_next_extends_it) {
    const checks::ApiMap map = map_of({{"GET", "/users"}, {"POST", "/orders"}, {"GET", "/orders/:id"}});
    std::vector<Flow> flows;
    ASSERT_TRUE(checks::apply_drawn_link(flows, map, std::nullopt, checks::endpoint_output_pin(0), checks::endpoint_input_pin(1)));
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_EQ(flows[0].name, "Flow 1");
    ASSERT_EQ(flows[0].steps.size(), 2u);
    EXPECT_EQ(flows[0].steps[0].url, "/users");
    EXPECT_EQ(flows[0].steps[1].method, "POST");
    flows[0].last = checks::FlowRun{};
    // Pins given input first: still an output to an input.
    ASSERT_TRUE(checks::apply_drawn_link(flows, map, std::nullopt, checks::endpoint_input_pin(2), checks::endpoint_output_pin(1)));
    ASSERT_EQ(flows.size(), 1u);
    ASSERT_EQ(flows[0].steps.size(), 3u);
    EXPECT_EQ(flows[0].steps[2].url, "/orders/:id");
    EXPECT_FALSE(flows[0].last) << "an extended flow shows as not run";
}

TEST(Gestures, the_selected_flow_is_extended_before_others) {
    const checks::ApiMap map = map_of({{"GET", "/a"}, {"GET", "/b"}});
    // Both flows end at GET /a, so either could take the arrow. Pin 2 is the output of /a and pin
    // 3 the input of /b.
    std::vector<Flow> flows = {Flow{"one", {FlowStep{"GET", "/a"}}}, Flow{"two", {FlowStep{"GET", "/a"}}}};
    ASSERT_TRUE(checks::apply_drawn_link(flows, map, std::string("two"), 2, 3));
    EXPECT_EQ(flows[0].steps.size(), 1u);
    EXPECT_EQ(flows[1].steps.size(), 2u);
}

TEST(Gestures, self_input_to_input_and_unknown_pins_change_nothing) {
    const checks::ApiMap map = map_of({{"GET", "/a"}, {"GET", "/b"}});
    struct Case {
        std::uint32_t a, b;
    } cases[] = {{2, 1}, {1, 3}, {2, 4}, {0, 3}, {2, 99}, {98, 1}};
    for (const Case& c : cases) {
        std::vector<Flow> flows;
        EXPECT_FALSE(checks::apply_drawn_link(flows, map, std::nullopt, c.a, c.b)) << c.a << " " << c.b;
        EXPECT_TRUE(flows.empty());
    }
}

TEST(Gestures, removing_a_middle_arrow_splits_the_flow) {
    checks::ApiMap map = map_of({{"GET", "/1"}, {"GET", "/2"}, {"GET", "/3"}, {"GET", "/4"}});
    std::vector<Flow> flows = {
        Flow{"Flow 1", {FlowStep{"GET", "/1"}, FlowStep{"GET", "/2"}, FlowStep{"GET", "/3"}, FlowStep{"GET", "/4"}}}};
    flows[0].last = checks::FlowRun{};
    checks::BenchLayout layout;
    // Builds the links from the flows: four steps in a row give three arrows. Without this call
    // there would be no link id to remove.
    checks::rebuild_api_map(map, layout, {}, flows, {});
    ASSERT_EQ(map.links.size(), 3u);
    EXPECT_FALSE(checks::apply_removed_link(flows, map, 999));
    // The middle arrow joins /2 and /3, so the old flow keeps /1 and /2 and a new one takes /3 and
    // /4.
    ASSERT_TRUE(checks::apply_removed_link(flows, map, map.links[1].id));
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_EQ(flows[0].steps.size(), 2u);
    EXPECT_EQ(flows[1].name, "Flow 2");
    ASSERT_EQ(flows[1].steps.size(), 2u);
    EXPECT_EQ(flows[1].steps[0].url, "/3");
    EXPECT_FALSE(flows[0].last);
    EXPECT_FALSE(flows[1].last);
}

TEST(Gestures, a_suggestion_arrow_is_not_removed) {
    checks::ApiMap map = map_of({{"GET", "/1"}, {"GET", "/2"}});
    // The link names no flow. Its id is in the map, so the refusal comes from that and not from an
    // unknown id.
    map.links = {{std::nullopt, "", 0, 1, 10'000'000}};
    std::vector<Flow> flows;
    EXPECT_FALSE(checks::apply_removed_link(flows, map, 10'000'000));
}

}  // namespace
