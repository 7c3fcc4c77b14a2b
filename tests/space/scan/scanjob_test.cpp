/*
 * Pins how scan requests are tracked and in what order a scan hands over its results. The state
 * tests drive request_scan, apply_scan_event and start_requested_scan by hand on one ScanState,
 * without a thread. The run tests call run_project_scan with a lambda that records each event and
 * answers whether it was taken, since that answer decides if the scan goes on. Canned steps keep
 * all but the last test off the disk; that one runs the real passes on a small Flask project.
 */
#include "space/scan/scanjob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/path.h"
#include "tests/core/temp_folder.h"

namespace {

// What the scan thread sent, by kind: "lists", "routes", "finished".
std::vector<std::string> kinds_of(const std::vector<scan::ScanEvent>& events) {
    std::vector<std::string> kinds;
    for (const scan::ScanEvent& event : events)
        kinds.push_back(std::holds_alternative<scan::ScanLists>(event)    ? "lists"
                        : std::holds_alternative<scan::ScanRoutes>(event) ? "routes"
                                                                           : "finished");
    return kinds;
}

// The two passes throw different standard exceptions, so run_project_scan has to catch more than
// one concrete type. The flags are captured by value because the returned lambdas outlive this
// call. after_lists stays unset here, so a scan must also run without it.
scan::ScanSteps steps(bool lists_throw, bool routes_throw) {
    scan::ScanSteps steps;
    steps.lists = [lists_throw](const std::string&) {
        if (lists_throw) throw std::runtime_error("a fault in the pass");
        scan::ScanResult result;
        result.migrations = {"Prisma"};
        return result;
    };
    steps.routes = [routes_throw](const std::string&) -> std::vector<scan::Route> {
        if (routes_throw) throw std::out_of_range("a fault in the routes");
        return {{"GET", "/health", "app.py", 3}};
    };
    return steps;
}

}  // namespace

TEST(ScanJob, a_routes_request_during_a_full_scan_waits_in_the_requested_flags) {
    scan::ScanState state;
    const auto full = scan::request_scan(state, true, false);
    ASSERT_TRUE(full);
    // Zero in pending means that no scan runs, so a started scan must never get it as its id.
    EXPECT_NE(full->id, 0u);
    EXPECT_TRUE(full->full && !full->routes);
    EXPECT_EQ(state.pending, full->id);
    EXPECT_TRUE(state.lists_pending && !state.routes_pending);

    // The refused request is not lost: its routes flag is kept in the state, while lists_requested
    // stays false because this request did not ask for lists.
    EXPECT_FALSE(scan::request_scan(state, false, true)) << "no second scan while one runs";
    EXPECT_EQ(state.pending, full->id);
    EXPECT_TRUE(state.routes_requested && !state.lists_requested);
    EXPECT_FALSE(scan::start_requested_scan(state)) << "nothing starts before the running scan ends";

    ASSERT_TRUE(scan::apply_scan_event(state, full->id, scan::ScanLists{}, 10));
    ASSERT_TRUE(scan::apply_scan_event(state, full->id, scan::ScanFinished{}, 11));
    // The kept flag now becomes a scan of its own, for routes only and with a higher id. Starting
    // it clears the flag, or the same request would be started again later.
    const auto next = scan::start_requested_scan(state);
    ASSERT_TRUE(next);
    EXPECT_GT(next->id, full->id);
    EXPECT_TRUE(!next->full && next->routes);
    EXPECT_EQ(state.pending, next->id);
    EXPECT_FALSE(state.routes_requested || state.lists_requested);
    // The first scan's late events are no longer the running one's.
    EXPECT_FALSE(scan::apply_scan_event(state, full->id, scan::ScanRoutes{}, 12));
}

TEST(ScanJob, a_request_for_nothing_and_a_scan_that_did_not_start_leave_nothing_running) {
    scan::ScanState state;
    EXPECT_FALSE(scan::request_scan(state, false, false));
    EXPECT_EQ(state.pending, 0u);
    ASSERT_TRUE(scan::request_scan(state, true, true));
    // This has to undo all that request_scan set. If pending kept its id, the request at the end
    // would be refused as a second scan.
    scan::scan_did_not_start(state);
    EXPECT_EQ(state.pending, 0u);
    EXPECT_FALSE(state.lists_pending || state.routes_pending);
    EXPECT_TRUE(scan::request_scan(state, true, false));
}

TEST(ScanJob, the_steps_run_in_order_and_a_throwing_step_still_sends_scan_finished) {
    struct Case {
        const char* name;
        bool full, routes, lists_throw, routes_throw;
        std::vector<std::string> sent;
    };
    // A throwing lists pass also skips the routes, so only "finished" is sent. When the routes
    // pass throws, the lists have already gone out and stay sent.
    const Case cases[] = {
        {"lists and routes", true, true, false, false, {"lists", "routes", "finished"}},
        {"routes only", false, true, false, false, {"routes", "finished"}},
        {"the lists pass throws", true, true, true, false, {"finished"}},
        {"the routes pass throws", true, true, false, true, {"lists", "finished"}},
    };
    for (const Case& c : cases) {
        std::vector<scan::ScanEvent> sent;
        scan::run_project_scan("/project", {7, c.full, c.routes}, steps(c.lists_throw, c.routes_throw),
                               [&](scan::ScanEvent event) {
                                   sent.push_back(std::move(event));
                                   return true;
                               });
        EXPECT_EQ(kinds_of(sent), c.sent) << c.name;
    }
}

TEST(ScanJob, a_failed_send_ends_the_scan) {
    int sends = 0;
    scan::run_project_scan("/project", {7, true, true}, steps(false, false), [&](scan::ScanEvent) {
        ++sends;
        return false;
    });
    // Both passes were asked for, yet the refusal of the first event ends it all: neither the
    // routes nor even "finished" is tried.
    EXPECT_EQ(sends, 1);
}

TEST(ScanJob, the_step_after_the_lists_runs_only_once_they_are_handed_over) {
    struct Case {
        const char* name;
        bool full;
        bool send_ok;
        std::vector<std::string> seen;
    };
    // "after 7" must come between the lists and the routes and carry the scan's id. In the second
    // row the lists are refused, so the hook does not run; in the third there is no lists pass, so
    // the hook is skipped although it is set.
    const Case cases[] = {
        {"lists handed over", true, true, {"lists", "after 7", "routes", "finished"}},
        {"the UI has gone", true, false, {"lists"}},
        {"routes only", false, true, {"routes", "finished"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        scan::ScanSteps s = steps(false, false);
        s.after_lists = [&](const std::string& folder, std::uint64_t id) {
            EXPECT_EQ(folder, "/project");
            seen.push_back("after " + std::to_string(id));
        };
        scan::run_project_scan("/project", {7, c.full, true}, s, [&](scan::ScanEvent event) {
            std::vector<scan::ScanEvent> one;
            one.push_back(std::move(event));
            seen.push_back(kinds_of(one).front());
            return c.send_ok;
        });
        EXPECT_EQ(seen, c.seen) << c.name;
    }
}

TEST(ScanJob, the_real_passes_find_a_projects_routes) {
    const std::filesystem::path folder = make_unique_temp_folder("tessaloo-scanjob-routes");
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the scan reads it.
        std::ofstream(folder / "app.py") << "from flask import Flask\napp = Flask(__name__)\n\n@app.get(\"/health\")\ndef health():\n    return \"ok\"\n";
    }
    std::vector<scan::ScanEvent> sent;
    scan::run_project_scan(core::path_to_utf8(folder), {9, true, true}, scan::project_scan_steps(), [&](scan::ScanEvent event) {
        sent.push_back(std::move(event));
        return true;
    });
    // Asserted rather than expected, because the next line takes sent[1] and std::get would throw
    // on another kind of event.
    ASSERT_EQ(kinds_of(sent), (std::vector<std::string>{"lists", "routes", "finished"}));
    const auto& routes = std::get<scan::ScanRoutes>(sent[1]).routes;
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].path, "/health");
    EXPECT_EQ(routes[0].file, "app.py");
    // With an error code remove_all reports a failure instead of throwing, so a folder that can't
    // be removed does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
