// Flows run against scripted servers on loopback: takes feed later steps,
// cookies go back to the host and port that set them, a stop between steps
// ends the run, and the program's environment stays on this machine.
#include "space/checks/runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "plat/paths.h"
#include "server_fixture.h"

namespace {

using checks_test::ok_reply;
using checks_test::Reply;
using checks_test::ScriptedServer;

// The arguments follow the member order of FlowStep, because the return fills the struct by
// position. Changing the order on one side would put a take into the expect field without a
// compile error.
checks::FlowStep step(std::string method, std::string url, std::string headers = {}, std::string body = {},
                      std::string take = {}, std::string expect = {}) {
    return {std::move(method), std::move(url), std::move(headers), std::move(body), std::move(take), std::move(expect)};
}

// The request line and the named header's line of a request, or "".
std::string header_line(const std::string& request, std::string_view name) {
    // The search runs on a lowered copy, but the line is cut from the original, so tests see the
    // case that was sent. Offsets agree because ASCII lowering keeps the length.
    const std::string lowered = core::ascii_lower(request);
    // The line break in front ties the name to the start of a line, so "Cookie" is not found
    // inside "Set-Cookie". The + 2 below steps over that break.
    const std::size_t at = lowered.find("\r\n" + core::ascii_lower(std::string(name)) + ":");
    if (at == std::string::npos) return "";
    return request.substr(at + 2, request.find("\r\n", at + 2) - at - 2);
}
// With no line break in it, the whole request comes back, since substr accepts npos as a length.
std::string request_line(const std::string& request) { return request.substr(0, request.find("\r\n")); }

// Each test gets its own stop flag and an empty project folder, so no .env file left by an earlier
// test can supply a value. The flag is atomic because a server's handler may set it while the flow
// runs.
struct RunnerTest : testing::Test {
    std::atomic<bool> stop{false};
    std::filesystem::path project = std::filesystem::path(testing::TempDir()) / "flow-runner";
    void SetUp() override {
        std::filesystem::remove_all(project);
        std::filesystem::create_directories(project);
    }
    void TearDown() override { std::filesystem::remove_all(project); }
    // Relative URLs such as "/login" go to the given port, which lets steps be written before the
    // port is known. The clock is fixed so that the run's time can be compared exactly.
    checks::FlowSetting setting(std::uint16_t port) {
        checks::FlowSetting s;
        s.relative_ok = true;
        s.port = port;
        s.project = project.string();
        s.unix_now = [] { return std::uint64_t{1700000000}; };
        return s;
    }
};

TEST_F(RunnerTest, a_login_takes_a_token_and_a_cookie_for_the_next_steps) {
    plat::set_env("TESSALOO_RUNNER_USER", "ann");
    ScriptedServer api([](const std::string& request) {
        if (request.starts_with("POST /login"))
            return ok_reply("{\"token\":\"t1\",\"id\":42}", "Set-Cookie: sid=abc; Path=/; HttpOnly\r\nset-cookie: a=1\r\n");
        if (request.starts_with("GET /items/42")) return ok_reply("{}", "Set-Cookie: a=2\r\n");
        return Reply{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
    });
    ScriptedServer other([](const std::string&) { return ok_reply("{}"); });
    // The first step takes two values, one a line, and the second uses both. The blanks around its
    // URL must be trimmed before sending. The third step passes on a 404 because its expect asks
    // for that status.
    const std::vector<checks::FlowStep> steps = {
        step("POST", "/login", "Content-Type: application/json", "{\"user\":\"{{env.TESSALOO_RUNNER_USER}}\"}",
             "token = $.token\nid = $.id", "status 200"),
        step("GET", " /items/{{id}} ", "Authorization: Bearer {{token}}"),
        step("GET", "/after", "", "", "", "status 404"),
        step("GET", other.url("/x")),
    };
    std::vector<std::size_t> seen;
    // The callback gets the step's index from 0, once for each finished step and in order.
    auto outcome = checks::run_flow(steps, setting(api.port()), stop, [&](std::size_t n, const checks::StepResult&) { seen.push_back(n); });
    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].find("{\"user\":\"ann\"}"), std::string::npos) << "a loopback host gets the environment's value";
    EXPECT_EQ(request_line(requests[1]), "GET /items/42 HTTP/1.1");
    EXPECT_EQ(header_line(requests[1], "Authorization"), "Authorization: Bearer t1");
    // Attributes such as Path and HttpOnly are not sent back, and both spellings of the Set-Cookie
    // name are read. The second answer sets a=2, which replaces a=1 in its place and leaves sid
    // alone.
    EXPECT_EQ(header_line(requests[1], "Cookie"), "Cookie: sid=abc; a=1");
    EXPECT_EQ(header_line(requests[2], "Cookie"), "Cookie: sid=abc; a=2");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(header_line(other.requests()[0], "Cookie"), "") << "a cookie stays with its host and port";

    EXPECT_EQ(outcome.run.at, 1700000000u);
    ASSERT_EQ(outcome.run.results.size(), 4u);
    EXPECT_FALSE(outcome.run.failed);
    // Taken values are kept as text, so the JSON number 42 becomes "42", ready to be put into a
    // URL.
    EXPECT_EQ(outcome.run.results[0].took, (std::vector<checks::Header>{{"token", "t1"}, {"id", "42"}}));
    EXPECT_EQ(outcome.run.results[0].status, 200);
    EXPECT_EQ(outcome.run.results[2].status, 404);
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3}));
    ASSERT_TRUE(outcome.last && std::holds_alternative<checks::Response>(*outcome.last));
    EXPECT_EQ(std::get<checks::Response>(*outcome.last).body, "{}");
    plat::set_env("TESSALOO_RUNNER_USER", std::nullopt);
}

TEST_F(RunnerTest, a_step_with_its_own_cookie_sends_only_that) {
    // Every answer sets sid, so a cookie is waiting by the second step. The step's own header, in
    // lower case here, must still keep it out.
    ScriptedServer api([](const std::string&) { return ok_reply("{}", "Set-Cookie: sid=abc\r\n"); });
    const std::vector<checks::FlowStep> steps = {step("GET", "/a"), step("GET", "/b", "cookie: mine=1")};
    auto outcome = checks::run_flow(steps, setting(api.port()), stop);
    EXPECT_FALSE(outcome.run.failed);
    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(header_line(requests[1], "Cookie"), "cookie: mine=1");
    // The whole request is searched because header_line returns the first match and would miss a
    // second Cookie line.
    EXPECT_EQ(requests[1].find("sid=abc"), std::string::npos);
}

// The flag goes up while the second request is under way. That step still finishes and is
// recorded, and steps three to five are never sent. A stopped run is not a failed one, so failed
// stays empty.
TEST_F(RunnerTest, a_stop_between_steps_ends_the_run) {
    ScriptedServer api([&](const std::string& request) {
        if (request.starts_with("GET /two")) stop = true;  // set while step two is sending
        return ok_reply("{}");
    });
    const std::vector<checks::FlowStep> steps = {step("GET", "/one"), step("GET", "/two"), step("GET", "/three"),
                                                 step("GET", "/four"), step("GET", "/five")};
    auto outcome = checks::run_flow(steps, setting(api.port()), stop);
    EXPECT_EQ(outcome.run.results.size(), 2u);
    EXPECT_FALSE(outcome.run.failed);
    EXPECT_EQ(api.requests().size(), 2u);
}

TEST_F(RunnerTest, the_environment_never_reaches_another_host) {
    plat::set_env("TESSALOO_RUNNER_SECRET", "s3cret");
    // 203.0.113.5 is a documentation address: a connection there would take
    // the whole time budget, so a quick answer shows none was tried.
    const std::vector<checks::FlowStep> steps = {step("GET", "http://203.0.113.5/x?k={{env.TESSALOO_RUNNER_SECRET}}")};
    // The step has an absolute URL, so this port is not where it would connect. The 30 second
    // budget lies above the 20 second limit below, so waiting out a connection would fail the
    // test.
    auto s = setting(1);
    s.step_budget = std::chrono::seconds(30);
    const auto start = std::chrono::steady_clock::now();
    auto outcome = checks::run_flow(steps, s, stop);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_EQ(outcome.run.results.size(), 1u);
    // The variable is set in the environment, yet the reason reports it as having no value,
    // because for a host outside this machine the environment is not consulted.
    EXPECT_EQ(outcome.run.results[0].reason,
              "{{env.TESSALOO_RUNNER_SECRET}} has no value: TESSALOO_RUNNER_SECRET is not in .env.");
    // failed holds the index of the failing step, so 0 means the first step and empty means no
    // failure. Test it for a value, not for zero.
    EXPECT_EQ(outcome.run.failed, std::optional<std::size_t>(0));
    plat::set_env("TESSALOO_RUNNER_SECRET", std::nullopt);
}

// The first cases carry two faults each, to fix which one is reported: the expect and take texts
// are read before placeholders are filled, and the headers' placeholders are filled before the
// URL's.
TEST_F(RunnerTest, failures_end_the_run_in_their_order) {
    ScriptedServer api([](const std::string& request) {
        if (request.starts_with("GET /long")) return ok_reply("{\"v\":\"" + std::string(200, 'v') + "\"}");
        return ok_reply("{\"id\":1}");
    });
    struct Case {
        const char* name;
        std::vector<checks::FlowStep> steps;
        std::size_t failed;
        std::string reason;
        // Requests that reach the server during the case. Faults found before sending leave it at
        // 0; a missing take is noticed after the answer, so that case counts 2.
        std::size_t sent;
    };
    const std::vector<Case> cases = {
        {"expect_error_before_placeholder", {step("GET", "/{{nope}}", "", "", "", "stat 200")}, 0,
         "Expect, line 1: write status 201, $.path exists, $.path == value or body contains text", 0},
        {"take_error_before_placeholder", {step("GET", "/{{nope}}", "", "", "x y")}, 0, "Take, line 1: write it as name = $.path", 0},
        {"header_placeholder_first", {step("GET", "/{{a}}", "X: {{b}}")}, 0, "{{b}} has no value: no step before takes it.", 0},
        {"bad_url", {step("GET", "https://localhost/")}, 0,
         "The checker speaks plain HTTP: use the http:// address of the local API.", 0},
        {"later_take_missing", {step("GET", "/a", "", "", "id = $.id"), step("GET", "/b", "", "", "x = $.x")}, 1,
         "Can't take x: $.x is missing.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server whose list keeps growing, so each counts its own requests by
        // difference.
        const std::size_t before = api.requests().size();
        auto outcome = checks::run_flow(c.steps, setting(api.port()), stop);
        ASSERT_EQ(outcome.run.failed, std::optional<std::size_t>(c.failed));
        // The failing step is the last one recorded: a failure at index 1 leaves two results.
        ASSERT_EQ(outcome.run.results.size(), c.failed + 1);
        EXPECT_EQ(outcome.run.results.back().reason, c.reason);
        EXPECT_TRUE(outcome.run.results.back().took.empty());
        for (std::size_t i = 0; i < c.failed; ++i) EXPECT_EQ(outcome.run.results[i].reason, "");
        EXPECT_EQ(api.requests().size() - before, c.sent);
    }

    // The stored result keeps 80 characters and an ellipsis, but the next step must get the whole
    // 200. Feeding the clipped text onward would send a wrong URL.
    auto long_take = checks::run_flow({step("GET", "/long", "", "", "v = $.v"), step("GET", "/echo/{{v}}")}, setting(api.port()), stop);
    ASSERT_FALSE(long_take.run.failed);
    EXPECT_EQ(long_take.run.results[0].took[0].second, std::string(80, 'v') + "…");
    EXPECT_EQ(request_line(api.requests().back()), "GET /echo/" + std::string(200, 'v') + " HTTP/1.1");

    // A flow without steps is no failure, and with nothing sent there is no last answer either.
    auto none = checks::run_flow({}, setting(api.port()), stop);
    EXPECT_TRUE(none.run.results.empty());
    EXPECT_FALSE(none.run.failed);
    EXPECT_FALSE(none.last);
}

TEST(FlowTexts, summaries_names_and_cut_values) {
    checks::Flow passed{"Flow 1", {}, checks::FlowRun{}};
    // The last value is the failed index, here the first step. The flow above leaves it empty and
    // so counts as passing, while one with no run at all counts as not run.
    checks::Flow failed{"Flow 3", {}, checks::FlowRun{1, 2, {}, 0}};
    checks::Flow never{"x"};
    EXPECT_EQ(checks::flows_summary({passed, failed, never}), "1 of 3 passing · 1 not run");
    EXPECT_EQ(checks::flows_summary({passed, passed}), "2 of 2 passing");
    EXPECT_EQ(checks::flows_summary({}), "0 of 0 passing");
    // The lowest free number is used, so the gap between 1 and 3 is filled. Names compare with
    // case, which is why "flow 1" below does not block "Flow 1".
    EXPECT_EQ(checks::next_flow_name({passed, failed}), "Flow 2");
    EXPECT_EQ(checks::next_flow_name({}), "Flow 1");
    EXPECT_EQ(checks::next_flow_name({{"flow 1"}}), "Flow 1");
    EXPECT_EQ(checks::clip_text(std::string(80, 'a')), std::string(80, 'a'));
    std::string wide;
    for (int i = 0; i < 81; ++i) wide += "é";
    // The limit is 80 characters with the ellipsis on top, unlike shorten_text, which counts it.
    // Each é is two bytes, so 80 of them are the first 160 bytes.
    EXPECT_EQ(checks::clip_text(wide), wide.substr(0, 160) + "…");
}

}  // namespace
