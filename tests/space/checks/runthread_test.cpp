// The bench's run thread on a fake clock: how long it waits for the API,
// what ends it quietly, and the messages a batch sends in order.
#include "space/checks/runthread.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using checks::RunMessage;

// A clock that moves only when the thread sleeps, and an API whose port
// answers from a given time on.
struct FakeWorld {
    // t and start both begin at the clock's zero and only t is moved, so t - start is the time a
    // run has spent, in sleeps and in refused connections.
    std::chrono::steady_clock::time_point t{};
    std::optional<std::chrono::milliseconds> answers_after{};  // from the start; none: never
    // Runs after t has moved on, so a hook that compares t - start with a limit already sees the
    // time at the end of the pause.
    std::function<void()> at_each_sleep{};
    std::function<void(const checks::Request&)> on_send{};
    std::vector<std::uint16_t> connects{};
    std::vector<std::string> sent{};
    std::size_t flows_run = 0;
    std::chrono::steady_clock::time_point start{};

    // The functions hold a pointer to this FakeWorld, so it must stay in place for as long as the
    // RunWorld is used. Copies of the RunWorld still count and record into the same fake.
    checks::RunWorld world() {
        checks::RunWorld w;
        w.now = [this] { return t; };
        w.sleep = [this](std::chrono::milliseconds pause) {
            t += pause;
            if (at_each_sleep) at_each_sleep();
        };
        // A refused attempt costs its whole limit, as a connection that times out would, while an
        // open port answers in no time. Waiting therefore adds up from both the pauses and the
        // attempts.
        w.connect = [this](std::uint16_t port, std::chrono::milliseconds limit) {
            connects.push_back(port);
            // Decided by the time at which the attempt begins: with answers_after at 9 s, an
            // attempt begun at 8.9 s is refused even if its limit reaches past 9 s. An empty
            // answers_after refuses every attempt.
            const bool open = answers_after && t - start >= *answers_after;
            if (!open) t += limit;
            return open;
        };
        w.send = [this](const checks::Target& target, const checks::Request& request, std::chrono::milliseconds) {
            // Recorded before the hook and before the refusal below, so sent lists every attempt,
            // including those that fail.
            sent.push_back(request.method + " " + target.host + ":" + std::to_string(target.port) + target.path);
            // The hook runs before the answer is made, so a stop set here falls while the request
            // is under way, and the answer still comes back.
            if (on_send) on_send(request);
            if (request.url == "/refused")
                return std::expected<checks::Response, std::string>(std::unexpected("Connection refused."));
            checks::Response r;
            r.status = 200;
            r.reason = "OK";
            r.ms = 7;
            // Ten lines, the first two ending in CRLF. The check's message is expected to keep the
            // first six with plain line ends: "1\n2\n3\n4\n5\n6".
            r.body = "1\r\n2\r\n3\n4\n5\n6\n7\n8\n9\n10\n";
            return std::expected<checks::Response, std::string>(r);
        };
        // The stop flag is left unnamed and unread: the fake flow runs all its steps whatever
        // happens, so what a stop changes in the messages is the run thread's own doing.
        w.run_flow = [this](const std::vector<checks::FlowStep>& steps, const checks::FlowSetting& setting,
                            const std::atomic<bool>&, const checks::StepProgress& progress) {
            ++flows_run;
            checks::FlowOutcome outcome;
            outcome.run.at = setting.port;  // lets a test see the port the flow was given
            for (std::size_t i = 0; i < steps.size(); ++i) {
                outcome.run.results.push_back({});
                // The result is stored before it is reported, so the step's message and the
                // finished run can be compared as equal.
                if (progress) progress(i, outcome.run.results.back());
            }
            return outcome;
        };
        // A fixed time lets the tests compare whole CheckDone values, time included.
        w.unix_now = [] { return std::uint64_t{1700000000}; };
        return w;
    }
};

// Calls the thread's function directly on the test's own thread. It returns when the run is over,
// so the messages are complete, in the order sent, and need no lock.
std::vector<RunMessage> run(const checks::RunInputs& inputs, FakeWorld& fake) {
    std::vector<RunMessage> messages;
    checks::bench_run_thread(inputs, fake.world(), [&](RunMessage m) { messages.push_back(std::move(m)); });
    return messages;
}

// Port 0 stands for a port not known yet. The port is held through a pointer, so a test that keeps
// a copy of that pointer can change the port during the run.
checks::RunInputs batch_inputs(std::uint16_t port, std::vector<checks::Request> checks_,
                               std::vector<std::pair<std::string, std::vector<checks::FlowStep>>> flows = {}) {
    checks::RunInputs inputs;
    inputs.request = checks::BatchRun{std::move(checks_), std::move(flows)};
    inputs.port->store(port);
    return inputs;
}

checks::Request get(std::string url) { return {"GET", std::move(url)}; }

// Gives the text only if StartFailed is the one message sent. Otherwise a marker text comes back,
// so the comparison fails with something readable instead of std::get throwing.
std::string failure(const std::vector<RunMessage>& messages) {
    if (messages.size() != 1 || !std::holds_alternative<checks::StartFailed>(messages[0])) return "(no lone failure)";
    return std::get<checks::StartFailed>(messages[0]).message;
}

// answers_after stays empty, so no attempt succeeds. The two cases differ in whether a port was
// ever known, which decides the text.
TEST(RunThread, an_api_that_never_answers_fails_after_sixty_seconds_with_the_fitting_text) {
    struct Case {
        std::uint16_t port;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, "The API didn't say its port within 60 s. Check its log: it may have stopped, or set the port in its "
            "command."},
        {8000, "Port 8000 didn't answer within 60 s. Check the API's log: it may still be building, or listen on "
               "another port."},
    };
    for (const Case& c : cases) {
        FakeWorld fake;
        const auto messages = run(batch_inputs(c.port, {get("/health")}), fake);
        EXPECT_EQ(failure(messages), c.text) << c.port;
        EXPECT_GE(fake.t - fake.start, 60s) << c.port;
        // The second of slack is for the last pause or attempt, which may carry the clock a little
        // past 60 s.
        EXPECT_LT(fake.t - fake.start, 61s) << c.port;
        EXPECT_TRUE(fake.sent.empty()) << c.port;
        // Without a port there is nothing to connect to, so the run must only sleep. With port
        // 8000 at least one attempt must have been made.
        EXPECT_EQ(fake.connects.empty(), c.port == 0) << c.port;
    }
}

TEST(RunThread, a_port_said_late_is_waited_for_then_the_checks_run) {
    FakeWorld fake;
    checks::RunInputs inputs = batch_inputs(0, {get("/health"), get("/refused")}, {{"login", {{}, {}}}});
    // The pointer is copied before the run, since the hook below changes the port while
    // bench_run_thread holds the inputs as const.
    auto port = inputs.port;
    fake.at_each_sleep = [&] {
        if (fake.t - fake.start >= 8s) port->store(4100);
    };
    // The port is known at 8 s but opens at 9 s, so both kinds of waiting happen in one run: first
    // for a number, then for an answer.
    fake.answers_after = 9s;
    const auto messages = run(inputs, fake);
    // One ApiReady, two CheckDone, two StepDone, one FlowDone and one RunDone make seven. ASSERT
    // stops the test here, as the lines below index up to 6.
    ASSERT_EQ(messages.size(), 7u);
    EXPECT_TRUE(std::holds_alternative<checks::ApiReady>(messages[0]));
    const auto& first = std::get<checks::CheckDone>(messages[1]);
    EXPECT_EQ(first, (checks::CheckDone{"GET /health", "OK", "1\n2\n3\n4\n5\n6", 1700000000, 7, 200}));
    const auto& refused = std::get<checks::CheckDone>(messages[2]);
    // A request that gets no answer is still a finished check: the error takes the place of the
    // reason, and the milliseconds and status are 0. The run goes on to the flow.
    EXPECT_EQ(refused, (checks::CheckDone{"GET /refused", "Connection refused.", "", 1700000000, 0, 0}));
    EXPECT_EQ(std::get<checks::StepDone>(messages[3]).flow, "login");
    EXPECT_EQ(std::get<checks::StepDone>(messages[3]).index, 0u);
    EXPECT_EQ(std::get<checks::StepDone>(messages[4]).flow, "login");
    EXPECT_EQ(std::get<checks::StepDone>(messages[4]).index, 1u);
    const auto& flow = std::get<checks::FlowDone>(messages[5]);
    EXPECT_EQ(flow.flow, "login");
    EXPECT_EQ(flow.run.at, 4100u);  // the flow was given the port
    ASSERT_EQ(flow.run.results.size(), 2u);
    EXPECT_EQ(std::get<checks::StepDone>(messages[3]).result, flow.run.results[0]);  // each step's result comes along
    EXPECT_TRUE(std::holds_alternative<checks::RunDone>(messages[6]));
    EXPECT_EQ(fake.sent, (std::vector<std::string>{"GET localhost:4100/health", "GET localhost:4100/refused"}));
}

// answers_after stays empty, so the run can only end by its time running out. A window that was
// not restarted would end near 60 s.
TEST(RunThread, a_new_port_restarts_the_sixty_seconds) {
    FakeWorld fake;
    checks::RunInputs inputs = batch_inputs(3000, {get("/health")});
    auto port = inputs.port;
    // From 50 s on this stores 3001 again after every sleep. Only a changed value may restart the
    // window, or the run would never end.
    fake.at_each_sleep = [&] {
        if (fake.t - fake.start >= 50s) port->store(3001);
    };
    const auto messages = run(inputs, fake);
    EXPECT_EQ(failure(messages), checks::api_silent_text(3001));
    // 50 s on the first port, then a whole window on the new one.
    EXPECT_GE(fake.t - fake.start, 110s);
    // Two seconds of slack cover the pauses and attempts that carry the clock past the port change
    // and past the end of the second window.
    EXPECT_LT(fake.t - fake.start, 112s);
}

TEST(RunThread, an_absolute_address_is_sent_at_once_without_waiting) {
    struct Case {
        std::string url;
        std::string sent_or_error;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:9000/x", "GET 127.0.0.1:9000/x"},
        {"https://127.0.0.1/x", "The checker speaks plain HTTP: use the http:// address of the local API."},
    };
    for (const Case& c : cases) {
        FakeWorld fake;
        checks::RunInputs inputs;
        // No port is stored in the inputs: an absolute address brings its own, so the run has
        // nothing to wait for.
        inputs.request = checks::SingleRun{get(c.url)};
        const auto messages = run(inputs, fake);
        ASSERT_EQ(messages.size(), 1u) << c.url;
        const auto& done = std::get<checks::RequestDone>(messages[0]);
        EXPECT_TRUE(fake.connects.empty()) << c.url;
        EXPECT_EQ(fake.t, fake.start) << c.url;
        // One text serves both branches. A row that took the wrong one would fail, as a sent line
        // never equals the error text.
        if (done.result) {
            ASSERT_EQ(fake.sent.size(), 1u);
            EXPECT_EQ(fake.sent[0], c.sent_or_error);
        } else {
            EXPECT_EQ(done.result.error(), c.sent_or_error);
            EXPECT_TRUE(fake.sent.empty());
        }
    }
}

// A stop is silent: no ApiReady, no StartFailed and no RunDone. The second case sets it in the
// narrow moment between the open connection and the first message.
TEST(RunThread, a_stop_while_waiting_or_as_the_port_answers_ends_with_no_message) {
    for (const bool stop_at_connect : {false, true}) {
        FakeWorld fake;
        checks::RunInputs inputs = batch_inputs(3000, {get("/health")});
        auto stop = inputs.stop;
        fake.answers_after = 5s;
        if (!stop_at_connect)
            fake.at_each_sleep = [&] {
                // 2 s lies well before the port would answer at 5 s, so this stop can only be
                // noticed while waiting.
                if (fake.t - fake.start >= 2s) stop->store(true);
            };
        checks::RunWorld world = fake.world();
        if (stop_at_connect) {
            auto connect = world.connect;
            // The wrapper holds a copy of the first connect function, since calling world.connect
            // from here would call the wrapper itself.
            world.connect = [connect, stop](std::uint16_t port, std::chrono::milliseconds limit) {
                const bool open = connect(port, limit);
                if (open) stop->store(true);  // the user cancelled while the connection was made
                return open;
            };
        }
        std::vector<RunMessage> messages;
        checks::bench_run_thread(inputs, world, [&](RunMessage m) { messages.push_back(std::move(m)); });
        EXPECT_TRUE(messages.empty()) << stop_at_connect;
        EXPECT_TRUE(fake.sent.empty()) << stop_at_connect;
    }
}

// The stop is set while /b is being sent. Its answer is still reported, then /c, /d, /e and the
// flow are skipped, and no RunDone follows: ApiReady and two CheckDone make three.
TEST(RunThread, a_cancel_between_checks_sends_nothing_more) {
    FakeWorld fake;
    checks::RunInputs inputs =
        batch_inputs(3000, {get("/a"), get("/b"), get("/c"), get("/d"), get("/e")}, {{"login", {{}}}});
    auto stop = inputs.stop;
    fake.answers_after = 0s;
    fake.on_send = [&](const checks::Request& request) {
        if (request.url == "/b") stop->store(true);
    };
    const auto messages = run(inputs, fake);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<checks::ApiReady>(messages[0]));
    EXPECT_EQ(std::get<checks::CheckDone>(messages[2]).key, "GET /b");
    EXPECT_EQ(fake.sent.size(), 2u);
    EXPECT_EQ(fake.flows_run, 0u);
}

// A check under way at a stop is still reported, but a flow is not: its result would be that of an
// interrupted run. The step sent before the stop stays sent.
TEST(RunThread, a_stop_during_a_flow_drops_its_result) {
    FakeWorld fake;
    checks::RunInputs inputs = batch_inputs(3000, {}, {{"one", {{}}}, {"two", {{}}}});
    auto stop = inputs.stop;
    fake.answers_after = 0s;
    checks::RunWorld world = fake.world();
    auto flow = world.run_flow;
    world.run_flow = [flow, stop](const auto& steps, const auto& setting, const auto& s, const auto& progress) {
        auto outcome = flow(steps, setting, s, progress);
        // Set after the inner flow has returned, so its step is already reported and only the
        // outcome is still to be handled.
        stop->store(true);
        return outcome;
    };
    std::vector<RunMessage> messages;
    checks::bench_run_thread(inputs, world, [&](RunMessage m) { messages.push_back(std::move(m)); });
    ASSERT_EQ(messages.size(), 2u);  // ApiReady and the first step, no FlowDone, no RunDone
    EXPECT_EQ(std::get<checks::StepDone>(messages[1]).flow, "one");
    EXPECT_EQ(std::get<checks::StepDone>(messages[1]).index, 0u);
}

// ApiReady, three StepDone and FlowRunDone make five. This kind of run ends with the outcome
// itself, with no RunDone after it.
TEST(RunThread, a_flow_up_to_a_step_ends_with_its_run) {
    FakeWorld fake;
    checks::RunInputs inputs;
    inputs.request = checks::FlowUpToStep{"signup", {{}, {}, {}}};
    inputs.port->store(3000);
    fake.answers_after = 0s;
    const auto messages = run(inputs, fake);
    ASSERT_EQ(messages.size(), 5u);
    const auto& done = std::get<checks::FlowRunDone>(messages[4]);
    EXPECT_EQ(done.flow, "signup");
    EXPECT_EQ(done.outcome.run.results.size(), 3u);
}

TEST(RunThread, the_status_line_says_what_the_run_does) {
    struct Case {
        checks::RunStatus status;
        std::string text;
    };
    // The rows fix which part wins when several are set: waiting beats a flow's step, and a step
    // beats a check. Step indexes count from 0 but are shown from 1, so index 1 reads as step 2.
    const std::vector<Case> cases = {
        {{false, 0, std::pair<std::string, std::size_t>{"login", 1}, "GET /a", false}, "Running login, step 2\u2026"},
        {{true, 3000, std::pair<std::string, std::size_t>{"login", 1}}, "Waiting for the API on port 3000\u2026"},
        {{true, 0}, "Starting the API, waiting for its port\u2026"},
        {{false, 3000, std::nullopt, "GET /a"}, "Running GET /a\u2026"},
        {{false, 0, std::nullopt, std::nullopt, true}, "Sending\u2026"},
        {{}, "Running the checks\u2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(checks::run_status_text(c.status), c.text);
}

}  // namespace
