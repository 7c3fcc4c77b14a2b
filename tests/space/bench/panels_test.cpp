// The API bench's views through headless frames: the map's empty states and
// first view, Esc, the side panel's list heights and suggestions, the
// request panel's hints, the step editor, and the answer's badge and size.
#include "space/bench/bench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "space/checks/gestures.h"
#include "ui/widgets/nodes.h"

namespace {

using checks::Flow;
using checks::FlowStep;

enum class Part { view, panel, drop };

struct Screen {
    quorl::Ctx ctx;
    checks::ChecksState state;
    std::vector<scan::Route> routes;
    bool scanned = true;
    bench::ApiState api = bench::ApiState::running;
    bench::Requests asked;

    Screen() {
        ctx.window_width = 1000;
        ctx.window_height = 700;
        ctx.theme.motion_scale = 0;
        state.bench.checks.checks.push_back({{"GET", "/health"}});
    }
    void frame(Part part) {
        quorl::begin_frame(ctx, 1.0f / 60);
        quorl::Style root;
        root.width = quorl::fill();
        root.height = quorl::fill();
        quorl::column(ctx, root);
        bench::BenchInputs in;
        in.routes = scanned ? &routes : nullptr;
        in.api = api;
        if (part == Part::view) bench::bench_view(ctx, state, in, 1000, 700, asked);
        if (part == Part::panel) bench::bench_panel(ctx, state, in, asked);
        if (part == Part::drop) {
            bench::refresh_map(state, in);
            bench::bench_drop(ctx, state, in, asked);
        }
        quorl::end_container(ctx);
        quorl::end_frame(ctx);
    }
    void frames(Part part, int n = 2) {
        for (int i = 0; i < n; ++i) frame(part);
    }
    bool shows(std::string_view text) const {
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                return true;
        return false;
    }
    void drag(float x0, float y0, float x1, float y1, Part part) {
        quorl::mouse_move(ctx, std::int32_t(x0), std::int32_t(y0), 1);
        frame(part);
        quorl::mouse_button(ctx, 0, true, std::int32_t(x0), std::int32_t(y0), 1);
        frame(part);
        for (int step = 1; step <= 4; ++step) {
            quorl::mouse_move(ctx, std::int32_t(x0 + (x1 - x0) * step / 4), std::int32_t(y0 + (y1 - y0) * step / 4), 1);
            frame(part);
        }
    }
    void release(float x, float y, Part part) {
        quorl::mouse_button(ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        frame(part);
    }
    template <class T>
    bool asked_for() const {
        for (const checks::BenchEvent& e : asked)
            if (std::holds_alternative<T>(e)) return true;
        return false;
    }
};

TEST(BenchViews, the_map_says_why_it_is_empty) {
    Screen s;
    s.state.bench.checks.checks.clear();
    s.scanned = false;
    s.frames(Part::view);
    EXPECT_TRUE(s.shows("No API routes"));
    EXPECT_TRUE(s.shows("Reading the routes from the code\xE2\x80\xA6"));
    s.scanned = true;
    s.frames(Part::view);
    EXPECT_FALSE(s.shows("Reading the routes from the code\xE2\x80\xA6"));
    bool long_text = false;
    for (const quorl::Node& n : s.ctx.nodes)
        if ((n.flags & quorl::kTextNode) &&
            std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length).starts_with("No route was found."))
            long_text = true;
    EXPECT_TRUE(long_text);
}

TEST(BenchViews, a_fresh_map_opens_at_its_default_view_with_its_nodes) {
    Screen s;
    s.routes = {{"GET", "/users", "a.js", 1}, {"POST", "/users", "a.js", 2}};
    s.frames(Part::view);
    EXPECT_EQ(s.state.bench.layout.view_x, 362);
    EXPECT_EQ(s.state.bench.layout.view_y, 24);
    EXPECT_FLOAT_EQ(s.state.bench.layout.zoom, 0.9f);
    EXPECT_EQ(s.state.bench.map.endpoints.size(), 3u);  // the check's /health too
    EXPECT_TRUE(s.shows("POST"));
    EXPECT_TRUE(s.shows("Not run"));
    // Opening changes nothing to save; a pan is saved once, when the button is let go.
    EXPECT_FALSE(s.asked_for<checks::SaveFlows>());
    s.drag(900, 650, 800, 600, Part::view);
    EXPECT_FALSE(s.asked_for<checks::SaveFlows>());
    s.release(800, 600, Part::view);
    EXPECT_TRUE(s.asked_for<checks::SaveFlows>());
    EXPECT_NE(s.state.bench.layout.view_x, 362);
    EXPECT_EQ(s.state.bench.layout.nodes.count("GET /users"), 1u);
}

// The cards as the node editor draws them, bodies and all, on the default
// layout of a resource's four routes and a lone one: no two overlap, at the
// fresh map's zoom or zoomed in all the way.
TEST(BenchViews, the_cards_of_a_fresh_map_are_drawn_apart) {
    for (const float zoom : {0.0f, bench::kMaxZoom}) {
        Screen s;
        s.state.bench.checks.checks.clear();
        s.routes = {{"GET", "/api/items", "a.js", 1}, {"POST", "/api/items", "a.js", 2},
                    {"GET", "/api/items/:id", "a.js", 3}, {"DELETE", "/api/items/:id", "a.js", 4},
                    {"GET", "/health", "a.js", 5}};
        if (zoom > 0) s.state.bench.layout = {.view_x = 362, .view_y = 24, .zoom = zoom};
        s.frames(Part::view, 3);
        const std::size_t count = s.state.bench.map.endpoints.size();
        ASSERT_EQ(count, 5u);
        const std::uint32_t editor = quorl::node_editor_id(s.ctx, bench::kMapEditor);
        std::vector<quorl::Rect> cards;
        for (std::size_t i = 0; i < count; ++i) {
            cards.push_back(quorl::rect_of(s.ctx, quorl::node_widget_id(editor, checks::endpoint_node_id(i))));
            ASSERT_GT(cards.back().height, 0) << i;
        }
        ASSERT_TRUE(s.shows("Path: id")) << zoom;  // the bodies are drawn, the tallest cards among them
        for (std::size_t a = 0; a < count; ++a)
            for (std::size_t b = a + 1; b < count; ++b) {
                const quorl::Rect p = cards[a], q = cards[b];
                const bool overlap =
                    p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height;
                EXPECT_FALSE(overlap) << "zoom " << zoom << ": " << checks::endpoint_key(s.state.bench.map.endpoints[a])
                                      << " (y " << p.y << ", height " << p.height << ") and "
                                      << checks::endpoint_key(s.state.bench.map.endpoints[b]) << " (y " << q.y
                                      << ", height " << q.height << ")";
            }
    }
}

TEST(BenchViews, the_header_names_the_env_and_hides_secrets) {
    Screen s;
    s.routes = {{"GET", "/users", "a.js", 1}};
    s.frames(Part::view);
    EXPECT_TRUE(s.shows("No .env file"));
    EXPECT_TRUE(s.shows("No values used"));
    EXPECT_TRUE(s.shows("Check on each Ready"));
    s.state.bench.env_files = {".env"};
    s.state.bench.env_vars = {{"API_TOKEN", "s3cret"}, {"BASE", std::nullopt}};
    s.frames(Part::view);
    EXPECT_TRUE(s.shows(".env"));
    EXPECT_TRUE(s.shows("1 of 2 not set"));
    EXPECT_FALSE(s.shows("s3cret"));
}

TEST(BenchViews, esc_clears_the_selection_then_closes) {
    Screen s;
    s.routes = {{"GET", "/users", "a.js", 1}};
    s.frames(Part::view);
    s.state.view.selected = "GET /users";
    s.asked.clear();
    quorl::key_press(s.ctx, quorl::kKeyEscape, 0);
    s.frame(Part::view);
    EXPECT_FALSE(s.state.view.selected);
    EXPECT_FALSE(s.asked_for<checks::CloseBench>());
    quorl::key_press(s.ctx, quorl::kKeyEscape, 0);
    s.frame(Part::view);
    EXPECT_TRUE(s.asked_for<checks::CloseBench>());
}

TEST(BenchViews, an_arrow_drawn_between_two_nodes_makes_flow_1) {
    Screen s;
    s.state.bench.checks.checks.clear();
    s.routes = {{"GET", "/users", "a.js", 1}, {"POST", "/orders", "a.js", 2}};
    s.frames(Part::view);
    const checks::ApiMap& map = s.state.bench.map;
    ASSERT_EQ(map.endpoints.size(), 2u);
    const quorl::Rect canvas = quorl::rect_of(s.ctx, quorl::node_editor_id(s.ctx, bench::kMapEditor));
    const checks::BenchLayout& view = s.state.bench.layout;
    // In-row ports: the input in the first row under the title, the output in the second.
    auto pin = [&](std::size_t i, bool output) {
        const float gx = map.positions[i].x + (output ? checks::kNodeWidth : 0), gy = map.positions[i].y + 40 + 26 * (output ? 1 : 0) + 13;
        return std::pair{canvas.x + view.view_x + gx * view.zoom, canvas.y + view.view_y + gy * view.zoom};
    };
    const auto [x0, y0] = pin(0, true);
    const auto [x1, y1] = pin(1, false);
    s.asked.clear();
    s.drag(x0, y0, x1, y1, Part::view);
    s.release(x1, y1, Part::view);
    ASSERT_EQ(s.state.bench.flows.size(), 1u);
    EXPECT_EQ(s.state.bench.flows[0].name, "Flow 1");
    ASSERT_EQ(s.state.bench.flows[0].steps.size(), 2u);
    EXPECT_EQ(s.state.bench.flows[0].steps[0].url, "/users");
    EXPECT_EQ(s.state.bench.flows[0].steps[1].method, "POST");
    EXPECT_TRUE(s.asked_for<checks::SaveFlows>());
}

TEST(BenchViews, the_flows_list_is_30_a_flow_up_to_150) {
    for (const auto& [flows, height] : {std::pair{3, 90.0f}, std::pair{8, 150.0f}}) {
        Screen s;
        for (int f = 0; f < flows; ++f) s.state.bench.flows.push_back(Flow{"f" + std::to_string(f), {FlowStep{"GET", "/health"}}});
        s.frames(Part::panel);
        EXPECT_FLOAT_EQ(quorl::rect_of(s.ctx, quorl::id_from_label(s.ctx, "api-bench-flows")).height, height) << flows;
        EXPECT_FLOAT_EQ(bench::flows_list_height(std::size_t(flows)), height);
    }
    EXPECT_FLOAT_EQ(bench::suggestions_list_height(5), 120);
}

TEST(BenchViews, the_side_panel_lists_routes_flows_and_suggestions) {
    Screen s;
    s.routes = {{"POST", "/api/users", "a.js", 1}, {"GET", "/api/users/:id", "a.js", 2}};
    s.state.bench.flows.push_back(Flow{"one", {FlowStep{"GET", "/health"}}});
    s.frames(Part::panel);
    EXPECT_TRUE(s.shows("Flows"));
    EXPECT_TRUE(s.shows("1 step"));
    EXPECT_TRUE(s.shows("Suggested from the routes"));
    EXPECT_TRUE(s.shows("users: create, read"));
    EXPECT_TRUE(s.shows("/api/users/:id"));
    EXPECT_TRUE(s.shows("a.js:2"));
    s.state.view.search = "nothing like it";
    s.frames(Part::panel);
    EXPECT_TRUE(s.shows("No endpoint matches"));
}

TEST(BenchViews, the_route_list_builds_only_the_rows_in_view) {
    Screen s;
    for (int i = 0; i < 2000; ++i) s.routes.push_back({"GET", "/r" + std::to_string(i), "a.js", static_cast<std::uint64_t>(i + 1)});
    s.frames(Part::panel, 3);
    EXPECT_TRUE(s.shows("/r0")) << "the first rows are in view";
    EXPECT_FALSE(s.shows("/r1999")) << "a row far below the view is not built";
    std::size_t built = 0;
    for (int i = 0; i < 2000; ++i) built += s.shows("/r" + std::to_string(i)) ? 1 : 0;
    EXPECT_LT(built, 100u) << "a 700-pixel window holds far fewer than 100 rows of 30";
}

TEST(BenchViews, the_body_hint_shows_only_for_broken_json) {
    EXPECT_EQ(bench::json_hint(R"({"a": 1)"), bench::kJsonHint);
    EXPECT_EQ(bench::json_hint("  [1, 2"), bench::kJsonHint);
    EXPECT_EQ(bench::json_hint("hello"), std::nullopt);
    EXPECT_EQ(bench::json_hint(""), std::nullopt);
    EXPECT_EQ(bench::json_hint(R"({"a": 1})"), std::nullopt);

    Screen s;
    s.routes = {{"GET", "/users", "a.js", 1}};
    s.state.view.selected = "GET /users";
    s.state.editor.body = R"({"a": 1)";
    s.frames(Part::drop);
    EXPECT_TRUE(s.shows(bench::kJsonHint));
    s.state.editor.body = "hello";
    s.frames(Part::drop);
    EXPECT_FALSE(s.shows(bench::kJsonHint));
}

TEST(BenchViews, make_a_check_is_off_for_a_check_that_is_there) {
    Screen s;
    EXPECT_TRUE(bench::has_check(s.state, {"GET", "/health"}));
    EXPECT_FALSE(bench::has_check(s.state, {"POST", "/health"}));
    EXPECT_FALSE(bench::has_check(s.state, {"GET", "/health/"}));
}

TEST(BenchViews, the_step_editor_hints_an_empty_expect) {
    Screen s;
    s.routes = {{"GET", "/users", "a.js", 1}};
    s.state.bench.flows.push_back(Flow{"f", {FlowStep{"GET", "/users", "", "", "", "   "}}});
    s.state.view.selected = "GET /users";
    s.state.view.step = std::pair{std::string("f"), std::size_t(0)};
    s.frames(Part::drop);
    EXPECT_TRUE(s.shows(bench::kExpectHint));
    EXPECT_TRUE(s.shows("f \xC2\xB7 step 1 of 1"));
    // A removed flow falls back to the free request for the same endpoint.
    s.state.bench.flows.clear();
    s.frames(Part::drop);
    EXPECT_FALSE(s.state.view.step);
    EXPECT_EQ(s.state.view.selected, "GET /users");
    EXPECT_TRUE(s.shows("Make a check"));
}

TEST(BenchViews, a_running_flow_shows_its_live_result_at_k_plus_one) {
    checks::ChecksState state;
    Flow flow{"f", {FlowStep{"GET", "/a"}, FlowStep{"GET", "/b"}, FlowStep{"GET", "/c"}}};
    flow.last = checks::FlowRun{};
    flow.last->results = {{"", "", {}, 1, 200}, {"", "", {}, 2, 201}, {"", "", {}, 3, 202}};
    checks::BenchRun run;
    run.flow = std::pair{std::string("f"), std::size_t(2)};
    run.live = {{"", "", {}, 9, 500}, {"", "", {}, 9, 501}};
    state.bench_run = run;
    EXPECT_EQ(bench::shown_step_result(state, flow, 1)->status, 501);  // live: 2 results = k + 1
    EXPECT_EQ(bench::shown_step_result(state, flow, 0)->status, 200);  // the last run's
    EXPECT_EQ(bench::shown_step_result(state, flow, 2)->status, 202);
    state.bench_run.reset();
    EXPECT_EQ(bench::shown_step_result(state, flow, 1)->status, 201);
    flow.last.reset();
    EXPECT_EQ(bench::shown_step_result(state, flow, 1), nullptr);
}

TEST(BenchViews, the_answer_badge_and_size) {
    EXPECT_EQ(bench::answer_tone(200), 2);
    EXPECT_EQ(bench::answer_tone(204), 2);
    EXPECT_EQ(bench::answer_tone(404), 3);
    EXPECT_EQ(bench::answer_tone(500), 4);
    struct Case {
        std::size_t bytes;
        bool cut;
        const char* text;
    } cases[] = {{512, false, "512 B"},      {1023, false, "1023 B"},       {1536, false, "1.5 KB"},
                 {1048575, false, "1024.0 KB"}, {2 * 1048576, false, "2.0 MB"}, {10, true, "over 1 MB, cut"}};
    for (const Case& c : cases) EXPECT_EQ(bench::body_size_text(c.bytes, c.cut), c.text) << c.bytes;

    Screen s;
    s.routes = {{"GET", "/users", "a.js", 1}};
    s.state.view.selected = "GET /users";
    checks::Response response;
    response.status = 404;
    response.reason = "Not Found";
    response.ms = 12;
    s.state.answer = response;
    s.frames(Part::drop);
    EXPECT_TRUE(s.shows("404 Not Found"));
    EXPECT_TRUE(s.shows("12 ms \xC2\xB7 0 B"));
    EXPECT_EQ(bench::answer_body_text(response), "(empty body)");
    response.body = "[1]";
    EXPECT_EQ(bench::answer_body_text(response), "[1]");
    s.state.answer = std::unexpected(std::string("Connection refused."));
    s.frames(Part::drop);
    EXPECT_TRUE(s.shows("No answer"));
}

}  // namespace
