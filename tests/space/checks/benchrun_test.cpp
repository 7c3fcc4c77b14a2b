// The bench's requests applied on the UI thread: which runs start, what the
// run that starts with the API sends by itself, what a run's messages change
// and write, and which source files open.
#include "space/checks/benchrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "space/checks/checksstate.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the application around the bench. Starting a thread only records its inputs and
// run id, so nothing is sent, and the tests deliver a run's messages by hand in whatever order
// they need.
struct BenchRunTest : testing::Test {
    fs::path project = fs::path(testing::TempDir()) / "bench-run";
    checks::ChecksState state;
    std::vector<core::Toast> toasts;
    std::vector<std::pair<checks::RunInputs, std::uint64_t>> threads;
    std::vector<std::uint64_t> started_services;
    // What the faked start_service answers; set to false, it plays a service that fails to start.
    bool service_starts = true;

    void SetUp() override {
        // The folder's name is fixed, so files left by an aborted run must go first, or the tests
        // that check whether a file exists would be misled.
        fs::remove_all(project);
        fs::create_directories(project / ".tessaloo");
    }
    void TearDown() override { fs::remove_all(project); }

    // Builds a fresh host on each call, with one service: id 7, port 4100, running or not as
    // asked. The callbacks hold a pointer to the fixture, so a host must not outlive its test. A
    // test that needs a different service list, scan or file opener changes its own copy.
    checks::BenchHost host(bool api_running = true) {
        checks::BenchHost h;
        h.project = project.string();
        checks::ServiceView api;
        api.id = 7;
        api.folder = "api";
        api.command = "node server.js";
        api.running = api_running;
        api.announced_port = 4100;
        h.services = {api};
        h.toast = [this](const core::Toast& t) { toasts.push_back(t); };
        h.start_service = [this](std::uint64_t id) {
            started_services.push_back(id);
            return service_starts;
        };
        h.start_databases = [] {};
        h.start_thread = [this](checks::RunInputs inputs, std::uint64_t id) { threads.emplace_back(inputs, id); };
        // An empty optional means there is no notice to show, so opening counts as having worked.
        h.open_file = [](const std::string&, std::uint64_t) { return std::optional<core::Toast>{}; };
        return h;
    }
    // Returns the whole file as text, or an empty string when the file does not exist.
    std::string checks_file() {
        std::ifstream in(project / ".tessaloo" / "checks.json");
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// A check as the user would add it: not made from a route, and never run.
checks::Check check(std::string url) { return {{"GET", std::move(url)}}; }
checks::Flow flow(std::string name, std::vector<std::string> urls) {
    checks::Flow f{std::move(name)};
    for (std::string& url : urls) f.steps.push_back({"GET", std::move(url)});
    return f;
}

TEST(RequestHost, the_host_a_request_goes_to_and_whether_it_waits_for_the_user) {
    struct Case {
        const char* url;
        std::optional<std::string> host;
        std::optional<std::string> held;
    };
    // User name, port and the brackets of an IPv6 address are stripped before the host is judged,
    // and the whole name counts: localhost.example.com is another machine. With a placeholder in
    // the host's place the destination is not known beforehand, so there is no host to report and
    // the request is held, with the placeholder named in the reason.
    const std::vector<Case> cases = {
        {"/health", "localhost", std::nullopt},
        {"http://127.0.0.1:9000/x", "127.0.0.1", std::nullopt},
        {"http://localhost/x", "localhost", std::nullopt},
        {"http://[::1]:8080/x", "::1", std::nullopt},
        {"http://203.0.113.5/login", "203.0.113.5", "Runs only when you start it: it sends to 203.0.113.5"},
        {"http://user@example.com:80/x", "example.com", "Runs only when you start it: it sends to example.com"},
        {"http://localhost.example.com/", "localhost.example.com",
         "Runs only when you start it: it sends to localhost.example.com"},
        {"{{base}}/users", std::nullopt, "Runs only when you start it: it sends to {{base}}"},
        {"http://{{host}}/x", std::nullopt, "Runs only when you start it: it sends to {{host}}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checks::request_host(c.url), c.host) << c.url;
        EXPECT_EQ(checks::held_from_automatic_run(c.url), c.held) << c.url;
    }
}

TEST_F(BenchRunTest, the_run_that_starts_with_the_api_sends_only_to_this_machine) {
    state.bench.checks.on_ready = true;
    state.bench.checks.checks = {check("/health"), check("http://203.0.113.5/x"), check("http://127.0.0.1:4100/y")};
    // One step to another machine holds back the whole flow, its local /login included, since
    // running half of it would break the chain. The empty flow has nothing to send, so it is
    // neither run nor listed as held.
    state.bench.flows = {flow("local", {"/login", "/me"}), flow("remote", {"/login", "http://203.0.113.5/pay"}),
                         flow("empty", {})};
    checks::run_on_ready(state, 7, host());
    ASSERT_EQ(threads.size(), 1u);
    const auto& batch = std::get<checks::BatchRun>(threads[0].first.request);
    ASSERT_EQ(batch.checks.size(), 2u);
    EXPECT_EQ(batch.checks[0].url, "/health");
    EXPECT_EQ(batch.checks[1].url, "http://127.0.0.1:4100/y");
    ASSERT_EQ(batch.flows.size(), 1u);
    EXPECT_EQ(batch.flows[0].first, "local");
    // Held checks are listed by method and URL and held flows by name, each with its reason.
    EXPECT_EQ(state.held, (std::vector<std::pair<std::string, std::string>>{
                              {"GET http://203.0.113.5/x", "Runs only when you start it: it sends to 203.0.113.5"},
                              {"remote", "Runs only when you start it: it sends to 203.0.113.5"}}));
    ASSERT_TRUE(state.bench_run);
    EXPECT_TRUE(state.bench_run->automatic);
    // The service already runs and has announced its port, so the run starts with 4100 filled in
    // and does not have to wait for an announcement.
    EXPECT_EQ(threads[0].first.port->load(), 4100);
    EXPECT_TRUE(started_services.empty());
}

TEST_F(BenchRunTest, the_api_starting_runs_nothing_when_off_busy_or_another_service) {
    state.bench.checks.checks = {check("/health")};
    checks::run_on_ready(state, 7, host());  // on_ready is off
    state.bench.checks.on_ready = true;
    checks::run_on_ready(state, 8, host());          // not the API's service
    checks::run_on_ready(state, 7, host(false));     // it did not start
    EXPECT_TRUE(threads.empty());
    // With every condition met the same call does start a run, which shows that the refusals above
    // came from the one thing changed in each.
    checks::run_on_ready(state, 7, host());
    // An automatic run never pushes out a recorded one, unlike RunAll from the user, which
    // replaces it.
    checks::run_on_ready(state, 7, host());  // a run is recorded already
    EXPECT_EQ(threads.size(), 1u);
}

TEST_F(BenchRunTest, a_path_without_an_api_service_warns_and_an_address_runs) {
    checks::BenchHost h = host();
    // Without a service a bare path has no address to go to, so the request ends in a warning and
    // no thread is started.
    h.services.clear();
    state.editor.url = "/x";
    checks::apply_bench_event(state, checks::SendRequest{}, h);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "The API isn't set up to run");
    EXPECT_TRUE(threads.empty());
    // A full address does not need the API service. The spaces around it are trimmed before it is
    // sent.
    state.editor.url = "  https://127.0.0.1/x ";
    checks::apply_bench_event(state, checks::SendRequest{}, h);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(std::get<checks::SingleRun>(threads[0].first.request).request.url, "https://127.0.0.1/x");
    // The port stays 0, as no service is there to supply one.
    EXPECT_EQ(threads[0].first.port->load(), 0);
}

TEST_F(BenchRunTest, the_user_running_a_stopped_api_starts_it_first) {
    state.bench.checks.checks = {check("/health")};
    checks::apply_bench_event(state, checks::RunAll{}, host(false));
    // The service is started by its id before the run's thread, which then waits for it to answer.
    EXPECT_EQ(started_services, std::vector<std::uint64_t>{7});
    EXPECT_EQ(threads.size(), 1u);
    service_starts = false;
    // Clears the first run, so that the second attempt depends on the failed start alone. The
    // count of threads staying at 1 shows that none was added.
    state.bench_run.reset();
    checks::apply_bench_event(state, checks::RunAll{}, host(false));
    EXPECT_EQ(threads.size(), 1u);  // it did not start: no run
}

TEST_F(BenchRunTest, messages_of_the_recorded_run_land_and_others_are_dropped) {
    state.bench.checks.checks = {check("/a"), check("/b")};
    checks::apply_bench_event(state, checks::RunAll{}, host());
    const std::uint64_t first = state.bench_run->id;
    checks::apply_bench_event(state, checks::RunAll{}, host());  // replaces the first run
    const std::uint64_t second = state.bench_run->id;
    // Ids must grow, because a replaced run's thread may still send messages and its id is the
    // only thing that tells them from those of the new run.
    ASSERT_GT(second, first);

    // A late result of the replaced run changes neither the check in memory nor the file on disk.
    checks::apply_run_message(state, first, checks::CheckDone{"GET /a", "OK", "", 1, 2, 200}, host());
    EXPECT_FALSE(state.bench.checks.checks[0].last);
    EXPECT_FALSE(fs::exists(project / ".tessaloo" / "checks.json"));

    EXPECT_EQ(checks::run_status_text(checks::run_status(*state.bench_run)), "Waiting for the API on port 4100\u2026");
    checks::apply_run_message(state, second, checks::ApiReady{}, host());
    // Until ApiReady arrives the status speaks of waiting; from then on the first check counts as
    // running.
    EXPECT_EQ(state.bench_run->running_check, 0u);
    EXPECT_EQ(checks::run_status_text(checks::run_status(*state.bench_run)), "Running GET /a\u2026");
    // The result finds its check by method and URL, so it lands on /b although /a has not reported
    // yet.
    checks::apply_run_message(state, second, checks::CheckDone{"GET /b", "Not Found", "", 1, 3, 404}, host());
    ASSERT_TRUE(state.bench.checks.checks[1].last);
    EXPECT_EQ(state.bench.checks.checks[1].last->status, 404);
    EXPECT_EQ(state.bench_run->running_check, 1u);
    // Step indexes start at 0 and the text counts from 1. With step 0 done the next one is
    // running, so the text says step 2.
    checks::apply_run_message(state, second, checks::StepDone{"login", 0}, host());
    EXPECT_EQ(checks::run_status_text(checks::run_status(*state.bench_run)), "Running login, step 2\u2026");
    // Results are on disk while the run is still going, before RunDone, so a run cut short keeps
    // what it already found.
    EXPECT_NE(checks_file().find("\"status\": 404"), std::string::npos) << checks_file();

    // A message of another project's run (the project changed) is dropped too.
    checks::Event elsewhere = checks::BenchRunEvent{(project / "other").string(), second, checks::RunDone{}};
    // The run id is the right one here, so it is the project's path alone that gets the message
    // dropped.
    checks::apply_event(state, elsewhere, host());
    EXPECT_TRUE(state.bench_run);
    checks::Event done = checks::BenchRunEvent{project.string(), second, checks::RunDone{}};
    checks::apply_event(state, done, host());
    EXPECT_FALSE(state.bench_run);
    EXPECT_TRUE(toasts.empty());  // the user started it: no notice
}

TEST_F(BenchRunTest, a_flow_runs_steps_results_gather_as_they_come) {
    // No flow named login or pay is saved in the bench: the live results are built from what the
    // messages carry.
    state.bench.checks.checks = {check("/a")};
    checks::apply_bench_event(state, checks::RunAll{}, host());
    const std::uint64_t id = state.bench_run->id;
    const std::uint64_t progress = state.bench_run->progress;
    checks::StepResult ok;
    ok.status = 200;
    checks::StepResult failed;
    failed.status = 500;
    failed.reason = "Got 500";
    checks::apply_run_message(state, id, checks::StepDone{"login", 0, ok}, host());
    checks::apply_run_message(state, id, checks::StepDone{"login", 1, failed}, host());
    EXPECT_EQ(state.bench_run->live, (std::vector<checks::StepResult>{ok, failed}));
    // The counter only has to grow with the messages; by how much is left open.
    EXPECT_GT(state.bench_run->progress, progress);
    // The next flow starts over at its first step.
    checks::apply_run_message(state, id, checks::StepDone{"pay", 0, failed}, host());
    EXPECT_EQ(state.bench_run->live, (std::vector<checks::StepResult>{failed}));
}

TEST_F(BenchRunTest, opening_and_closing_the_bench) {
    checks::apply_bench_event(state, checks::OpenBench{}, host());
    EXPECT_TRUE(state.view.open);
    // Selects a check and a flow step first, so that closing has something to clear.
    state.view.selected = "GET /a";
    state.view.step = std::pair{std::string("f"), std::size_t(1)};
    checks::apply_bench_event(state, checks::CloseBench{}, host());
    EXPECT_FALSE(state.view.open);
    EXPECT_FALSE(state.view.selected);
    EXPECT_FALSE(state.view.step);
}

TEST_F(BenchRunTest, a_cancelled_run_stops_its_thread_and_goes_quiet) {
    state.bench.checks.checks = {check("/a")};
    checks::apply_bench_event(state, checks::RunAll{}, host());
    // The stop flag is shared with the run's thread. The test keeps its own handle because
    // cancelling removes the run from the state, and the flag must still be readable afterwards.
    const auto stop = threads[0].first.stop;
    const std::uint64_t id = state.bench_run->id;
    checks::apply_bench_event(state, checks::CancelRun{}, host());
    EXPECT_TRUE(stop->load());
    EXPECT_FALSE(state.bench_run);
    // A thread notices the flag only when it next looks, so a result can still arrive after the
    // cancel. With no run recorded it is dropped.
    checks::apply_run_message(state, id, checks::CheckDone{"GET /a", "OK", "", 1, 2, 200}, host());
    EXPECT_FALSE(state.bench.checks.checks[0].last);
}

TEST_F(BenchRunTest, an_automatic_run_that_fails_says_so_and_a_silent_api_fails_the_run) {
    state.bench.checks.on_ready = true;
    state.bench.checks.checks = {check("/a"), check("/b")};
    // Started by the API and not by the user, so its failures are announced: nobody may be looking
    // at the bench.
    checks::run_on_ready(state, 7, host());
    const std::uint64_t id = state.bench_run->id;
    checks::apply_run_message(state, id, checks::CheckDone{"GET /a", "OK", "", 1, 2, 200}, host());
    // A refused connection is reported with status 0 and counted as failing, like an HTTP error.
    checks::apply_run_message(state, id, checks::CheckDone{"GET /b", "Connection refused.", "", 1, 0, 0}, host());
    // The notice comes once, when the run ends, and sums up both results: 1 passing and 1 failing.
    checks::apply_run_message(state, id, checks::RunDone{}, host());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], (core::Toast{"Some API checks fail",
                                      "Checks: 1 passing, 1 failing. Flows failing: 0. The API workbench says why.",
                                      core::ToastLevel::Error}));

    // RunDone cleared the first run, which is what lets a second automatic one start.
    checks::run_on_ready(state, 7, host());
    const auto port = threads.back().first.port;
    const auto stop = threads.back().first.stop;
    // The port is shared with the waiting thread, so a service that comes up on 4200 instead of
    // 4100 redirects the run without restarting it.
    checks::api_service_changed(state, 7, true, 4200, host());
    EXPECT_EQ(port->load(), 4200);
    // The service ends before ApiReady was received, so no answer can come any more. The run is
    // stopped and removed, and the notice points to the API's log instead of counting failed
    // checks.
    checks::api_service_changed(state, 7, false, std::nullopt, host());
    EXPECT_TRUE(stop->load());
    EXPECT_FALSE(state.bench_run);
    EXPECT_EQ(toasts.back(), (core::Toast{"The checks did not run",
                                          "The API stopped before it answered: its log says why.",
                                          core::ToastLevel::Error}));
}

TEST_F(BenchRunTest, saved_requests_are_unique_by_method_and_url) {
    // The editor holds the method as a number; 1 comes out as POST in the check at the end of this
    // test.
    state.editor = {1, " /users ", "Accept: x", "{}"};
    checks::apply_bench_event(state, checks::SaveRequest{}, host());
    state.editor.body = "{\"a\":1}";
    // Only the body differs from the first save, so the saved request is overwritten in place and
    // stays selected, instead of gaining a double.
    checks::apply_bench_event(state, checks::SaveRequest{}, host());
    ASSERT_EQ(state.bench.requests.size(), 1u);
    EXPECT_EQ(state.bench.requests[0].body, "{\"a\":1}");
    EXPECT_EQ(state.selected_request, 0u);
    EXPECT_TRUE(fs::exists(project / ".tessaloo" / "requests.json"));
    checks::apply_bench_event(state, checks::AddCheck{}, host());
    // Adding the same method and URL again leaves the single check alone.
    checks::apply_bench_event(state, checks::AddCheck{}, host());
    ASSERT_EQ(state.bench.checks.checks.size(), 1u);
    EXPECT_EQ(state.bench.checks.checks[0].request.method, "POST");
}

TEST_F(BenchRunTest, a_flow_up_to_a_step_past_its_end_runs_all_its_steps) {
    state.bench.flows = {flow("f", {"/1", "/2", "/3"})};
    // The last step has index 2, so 5 points past the end. The run takes the three steps there are
    // and is not refused.
    checks::apply_bench_event(state, checks::RunFlowUpTo{5, "f"}, host());
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(std::get<checks::FlowUpToStep>(threads[0].first.request).steps.size(), 3u);
}

TEST_F(BenchRunTest, only_files_inside_the_project_open) {
    fs::create_directories(project / "src");
    std::ofstream(project / "src" / "app.py") << "x";
    // This file really exists, so when it is refused the reason is where it lies and not that it
    // is missing.
    const fs::path outside = fs::path(testing::TempDir()) / "bench-run-outside.py";
    std::ofstream(outside) << "x";
    // Where the system makes no symbolic links (wine), the link's case is left out.
    std::error_code error;
    // The overload with an error code does not throw, so a system without symbolic links only
    // loses that one case.
    fs::create_symlink(outside, project / "src" / "link.py", error);
    const bool links = !error;
    struct Case {
        const char* path;
        std::optional<std::string> detail;  // none: it opens
    };
    // A leading slash or backslash is read as the project's root, not the disk's. A path is judged
    // by where it ends up: src/../../ starts inside and still leads out. Missing and outside share
    // a title but differ in the detail, which repeats the path as it was given.
    std::vector<Case> cases = {
        {"/src/app.py", std::nullopt},
        {"\\src/app.py", std::nullopt},
        {"src/gone.py", "src/gone.py is not there any more: scan the project again."},
        {"../bench-run-outside.py", "../bench-run-outside.py is outside the project."},
        {"src/../../bench-run-outside.py", "src/../../bench-run-outside.py is outside the project."},
    };
    // As text this path lies inside the project; only following the link reveals that its target
    // does not.
    if (links) cases.push_back({"src/link.py", "src/link.py is outside the project."});
    for (const Case& c : cases) {
        const auto found = checks::source_in_project(project.string(), c.path);
        if (!c.detail) {
            ASSERT_TRUE(found) << c.path << ": " << found.error().detail;
            // The result is the canonical path, the form that is handed on to open_file.
            EXPECT_EQ(fs::path(*found), fs::canonical(project / "src" / "app.py")) << c.path;
        } else {
            ASSERT_FALSE(found) << c.path;
            EXPECT_EQ(found.error().title, "Not found") << c.path;
            EXPECT_EQ(found.error().detail, *c.detail) << c.path;
        }
    }
    std::vector<std::string> opened;
    checks::BenchHost h = host();
    h.open_file = [&](const std::string& path, std::uint64_t line) {
        opened.push_back(path + ":" + std::to_string(line));
        return std::optional<core::Toast>{};
    };
    // The refused source never reaches open_file, so opened holds only the second one. This holds
    // without links too, because src/link.py is then simply missing.
    checks::apply_bench_event(state, checks::OpenSource{"src/link.py", 3}, h);
    checks::apply_bench_event(state, checks::OpenSource{"/src/app.py", 12}, h);
    EXPECT_EQ(opened, std::vector<std::string>{fs::canonical(project / "src" / "app.py").string() + ":12"});
    // The file lies beside the project folder, so TearDown would not remove it.
    fs::remove(outside);
    // Skipping comes last, so all the other cases have been checked by then and only the link's
    // case is reported as not tried.
    if (!links) GTEST_SKIP() << "this system makes no symbolic links, so a link leading out was not tried";
}

TEST_F(BenchRunTest, scanned_routes_become_checks_and_are_written_only_on_a_change) {
    scan::ScanResult scanned;
    checks::BenchHost h = host();
    // The host keeps a pointer to scanned, so routes assigned further down are seen by the later
    // calls without setting it again.
    h.scan = &scanned;
    checks::add_made_checks(state, h);  // no routes scanned
    EXPECT_FALSE(fs::exists(project / ".tessaloo" / "checks.json"));
    scanned.routes = std::vector<scan::Route>{{"GET", "/users", "api/users.py", 3}};
    checks::add_made_checks(state, h);
    ASSERT_EQ(state.bench.checks.checks.size(), 1u);
    EXPECT_TRUE(state.bench.checks.checks[0].made);
    EXPECT_NE(checks_file().find("\"/users\""), std::string::npos);
    // With the file deleted, a write by the next call would bring it back. The routes are
    // unchanged, so it has to stay away.
    fs::remove(project / ".tessaloo" / "checks.json");
    checks::add_made_checks(state, h);
    EXPECT_FALSE(fs::exists(project / ".tessaloo" / "checks.json"));
}

TEST_F(BenchRunTest, another_project_opening_stops_the_run_and_keeps_ids_growing) {
    state.bench.checks.checks = {check("/a")};
    checks::apply_bench_event(state, checks::RunAll{}, host());
    // Taken before the reset, which removes the run and with it the state's own handle to the
    // flag.
    const auto stop = threads[0].first.stop;
    const std::uint64_t id = state.bench_run->id;
    checks::reset_bench(state, {});
    EXPECT_TRUE(stop->load());
    EXPECT_FALSE(state.bench_run);
    EXPECT_TRUE(state.bench.checks.checks.empty());
    // The counter outlives the reset. If it started over, a late message of the old project's
    // thread could carry the same id as a run of the new one.
    EXPECT_EQ(state.last_run_id, id);
}

}  // namespace
