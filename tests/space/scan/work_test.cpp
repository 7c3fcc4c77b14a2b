// The open project's scan and brief as the window runs them, over a test
// host whose job threads run when the test says so.
#include "space/scan/work.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "space/scan/cache.h"
#include "tests/core/project_fixture.h"

namespace {

// Plays the window's part. Jobs wait in threads until a test runs them, and what they send waits
// in sent, so a test can look at the state between any two steps.
struct Host {
    std::deque<std::function<void()>> threads;
    std::vector<scan::Event> sent;
    std::vector<core::Toast> toasts;
    std::vector<std::string> log;
    std::optional<std::string> project;
    bool can_report = true;
    bool brief_wanted = true;

    // Built afresh for each call from the fields as they are then, so a test can change project or
    // brief_wanted and have it count from the next call. The callbacks hold this, so the Host must
    // outlive each ScanHost it gives out and must not move.
    scan::ScanHost host() {
        scan::ScanHost h;
        h.project = project;
        h.project_name = "shop";
        h.can_report = can_report;
        h.brief_wanted = brief_wanted;
        h.start_thread = [this](std::function<void()> job) { threads.push_back(std::move(job)); };
        h.try_start_thread = [this](std::function<void()> job) {
            threads.push_back(std::move(job));
            return true;
        };
        h.send = [this](scan::Event event) {
            sent.push_back(std::move(event));
            return true;
        };
        h.toast = [this](core::Toast toast) { toasts.push_back(std::move(toast)); };
        h.log = [this](std::string line) { log.push_back(std::move(line)); };
        h.work_log = [](std::string) {};
        h.redraw = [] {};
        h.frame = [] {};
        return h;
    }
    // Runs the oldest job thread and applies what it sent.
    void run_next(scan::StackState& stack) {
        // The ASSERT leaves run_next only; the calling test is marked as failed but goes on.
        ASSERT_FALSE(threads.empty());
        // Taken off the queue before it runs, so that a job started meanwhile lands behind the
        // ones already waiting.
        std::function<void()> job = std::move(threads.front());
        threads.pop_front();
        job();
        // The events are moved out and sent is cleared before they are applied, so the loop never
        // walks a list that is being added to, and the next job starts with none left over.
        std::vector<scan::Event> events = std::move(sent);
        sent.clear();
        for (scan::Event& event : events) scan::apply_event(stack, event, host());
    }
};

}  // namespace

TEST(ScanWork, a_routes_request_during_a_full_scan_runs_after_it_and_the_result_is_saved) {
    ProjectFolder project;
    project.write("app.py", "from flask import Flask\napp = Flask(__name__)\n\n@app.post(\"/orders\")\n"
                            "def order():\n    return \"ok\"\n");
    Host h;
    h.project = project.dir();
    scan::StackState stack;
    scan::ScanState& state = stack.scan;
    // This starts a scan and leaves its number in pending, where 0 means that none is running. The
    // second call, made before the first has finished, only sets routes_requested and queues no
    // thread.
    scan::start_project_scan(stack, true, false, h.host());
    const std::uint64_t first = state.pending;
    ASSERT_NE(first, 0u);
    scan::start_project_scan(stack, false, true, h.host());
    EXPECT_EQ(state.pending, first) << "no second scan while one runs";
    EXPECT_TRUE(state.routes_requested);
    ASSERT_EQ(h.threads.size(), 1u);

    // Applying the first result takes up the waiting request: pending gets a new number,
    // routes_requested is cleared, and the next scan is for routes alone.
    h.run_next(stack);
    EXPECT_NE(state.pending, first) << "the routes request started the next scan";
    EXPECT_NE(state.pending, 0u);
    EXPECT_TRUE(state.routes_pending && !state.lists_pending);
    EXPECT_FALSE(state.routes_requested);
    h.run_next(stack);
    EXPECT_EQ(state.pending, 0u);

    ASSERT_TRUE(state.result && state.result->routes);
    ASSERT_EQ(state.result->routes->size(), 1u);
    EXPECT_EQ((*state.result->routes)[0].path, "/orders");
    // Loaded from the project folder rather than taken from stack, so this proves that the result
    // was written to disk.
    const scan::ScanState saved = scan::load_scan_state(project.dir());
    ASSERT_TRUE(saved.result && saved.result->routes);
    EXPECT_EQ(saved.result->routes->size(), 1u) << "scan.json holds the routes";
    EXPECT_TRUE(project.exists(".tessaloo/brief.md")) << "the brief follows the scan";
    EXPECT_TRUE(h.log.empty());
}

TEST(ScanWork, a_file_list_asked_meanwhile_comes_after_and_an_earlier_one_is_dropped) {
    ProjectFolder project;
    project.write("src/a.cpp", "int a;\n");
    Host h;
    h.project = project.dir();
    scan::StackState stack;
    // Queues two jobs, the file list first and the language measure second. The request after it
    // queues nothing and only sets file_index_again.
    scan::start_project_brief(stack, h.host());
    scan::start_file_index(stack, h.host());  // asked while the first list runs
    EXPECT_TRUE(stack.file_index_again);
    ASSERT_EQ(h.threads.size(), 2u) << "one list, and the languages";

    // Has the right folder but the serial before the current one, as a late answer would. Dropping
    // it must leave the read marked as running and write no brief.
    scan::Event stale = scan::FileIndexDone{project.dir(), stack.file_index_serial - 1, {}};
    scan::apply_event(stack, stale, h.host());
    EXPECT_TRUE(stack.file_index_reading) << "a list of an earlier read is dropped";
    EXPECT_FALSE(project.exists(".tessaloo/brief.md"));

    project.write("docs/guide.md", "# Guide\n");
    h.run_next(stack);
    // Running the first list leaves the languages alone in the queue; applying its result adds the
    // second list behind them, which makes two again. That is why the languages run next.
    ASSERT_EQ(h.threads.size(), 2u) << "the second list was asked for once the first came back";
    h.run_next(stack);  // the languages
    // The languages coming back do not end the file list's read; each has its own flag.
    EXPECT_TRUE(stack.file_index_reading);
    h.run_next(stack);
    EXPECT_FALSE(stack.file_index_reading);
    // src/a.cpp and docs/guide.md make two files in two folders.
    EXPECT_NE(project.read(".tessaloo/brief.md").find("2 files in 2 folders."), std::string::npos);
}

TEST(ScanWork, the_languages_are_measured_when_the_project_opens_and_the_newest_measure_is_kept) {
    ProjectFolder project;
    // The sizes set the order expected below: 300 bytes of Go come before 100 of TypeScript.
    project.write("main.go", std::string(300, 'x'));
    project.write("web/app.ts", std::string(100, 'x'));
    Host h;
    h.project = project.dir();
    scan::StackState stack;
    // Left in place so that opening a project has something to clear; otherwise the check that
    // languages is empty would pass by itself.
    stack.languages = scan::LanguageStats{{{"Rust", 5, 0}}, {}, {}, 1, 0, 0, true};  // the project before
    scan::start_project_brief(stack, h.host());
    EXPECT_FALSE(stack.languages) << "another project's languages are not this one's";
    EXPECT_TRUE(stack.languages_reading);
    h.run_next(stack);  // the file list
    // Both measures are now queued, but only the second has the current serial. The first is
    // dropped when it comes back and languages_reading stays set until the second is applied.
    scan::start_language_stats(stack, h.host());  // asked again while the first measure runs
    ASSERT_EQ(h.threads.size(), 2u);
    h.run_next(stack);
    EXPECT_FALSE(stack.languages) << "a measure of an earlier read is dropped";
    EXPECT_TRUE(stack.languages_reading);
    h.run_next(stack);
    EXPECT_FALSE(stack.languages_reading);
    ASSERT_TRUE(stack.languages);
    EXPECT_EQ(stack.languages->file_count, 2u);
    // Only web counts as a folder; the project's own folder, where main.go lies, does not.
    EXPECT_EQ(stack.languages->folder_count, 1u);
    ASSERT_EQ(stack.languages->languages.size(), 2u);
    EXPECT_EQ(stack.languages->languages[0].name, "Go");
    EXPECT_EQ(stack.languages->languages[1].bytes, 100u);

    // The serial is the current one, so the folder alone must be enough to refuse this measure.
    scan::Event other = scan::LanguagesDone{"/elsewhere", stack.languages_serial, {}};
    scan::apply_event(stack, other, h.host());
    EXPECT_EQ(stack.languages->file_count, 2u) << "a measure of another folder is dropped";
}

TEST(ScanWork, the_brief_is_written_only_while_it_is_wanted) {
    ProjectFolder project;
    project.write("src/a.cpp", "int a;\n");
    Host h;
    h.project = project.dir();
    // Turns off only the writing of the brief. The file list is still read, and its flag is
    // cleared as usual when it arrives.
    h.brief_wanted = false;
    scan::StackState stack;
    scan::start_project_brief(stack, h.host());
    h.run_next(stack);
    EXPECT_FALSE(stack.file_index_reading);
    EXPECT_FALSE(project.exists(".tessaloo/brief.md")) << "Eco Mode is off: no brief";
    h.brief_wanted = true;
    // No further job is run before the check, so the brief is made from the file list already held
    // in stack. host() is called again here and so passes on the changed brief_wanted.
    scan::write_project_brief(stack, h.host());
    EXPECT_NE(project.read(".tessaloo/brief.md").find("1 files in 1 folders."), std::string::npos);
}
