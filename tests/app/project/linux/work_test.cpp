// The task lifecycle inside the App: what opening a project reads, and the
// lifecycle's events on the App channel.
#include "app/project/work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/space/git/linux/repo_fixture.h"
#include "app/projectopen.h"
#include "app/app.h"
#include "app/dispatch.h"
#include "app/project/project.h"
#include "app/features.h"
#include "app/hosts/manager.h"
#include "app/hosts/tasks.h"
#include "core/file.h"
#include "core/path.h"
#include "tests/app/opened.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Hands the event to the lifecycle with the App's hosts, as the event loop does.
bool apply_lifecycle_event(app::App& app, app::AppEvent& event) {
    // The result tells whether the lifecycle took the event, not whether anything changed: a
    // report for another project still gives true, while pane output gives false.
    return app::apply_work_event(app.tasks.work, app::work_host(app, app.project), app.manager, app::manager_host(app),
                                 event);
}

// An App with its own channel and no event loop, so events wait in the channel until a test takes
// them out. Member order matters: `flag` must exist before make_app_channel uses it, and `app` is
// destroyed before the channel.
struct Window {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;

    explicit Window(const fs::path& settings) {
        app.wake = channel.wake;
        app.settings.derived.shell = "/bin/sh";
        app.project.settings_dir = core::path_to_utf8(settings);
    }
    ~Window() { app::close_all_panes(app.terminals); }

    // Applies the lifecycle's events until `done` holds.
    bool drain_until(const std::function<bool()>& done) {
        // At most 500 rounds with a 10 ms sleep each, so a condition that never holds fails after
        // about five seconds instead of hanging. Each round empties the channel first, and events
        // the lifecycle does not take are dropped.
        for (int i = 0; i < 500 && !done(); ++i) {
            while (auto event = channel.events.try_receive()) apply_lifecycle_event(app, *event);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Asked again, because the last round may have applied the event that makes it true.
        return done();
    }
};

TEST(AppWork, OpeningAProjectReadsItsBacklogAndItsRepository) {
    const fs::path root = make_unique_temp_folder("tessaloo-app-work");
    const fs::path folder = root / "shop";
    fs::create_directories(folder / ".tessaloo");
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(folder / ".tessaloo" / "tasks.json"),
                                        R"({"prefix":"SH","tasks":[{"title":"Add login","stage":"working","agent":2}]})"));
    // Only an init, with no commit, which is why the read must later find a repository but no
    // commit. The quotes keep a path with spaces as one shell word.
    ASSERT_EQ(std::system(("git init -q '" + folder.string() + "'").c_str()), 0);
    {
        Window window(root / "settings");
        app::open_project_folder(window.app, window.app.project, core::path_to_utf8(folder));
        ASSERT_TRUE(test::finish_opening(window.app, window.app.project, window.channel.events));
        const tasks::Work& work = window.app.tasks.work;
        ASSERT_EQ(work.project, core::path_to_utf8(folder));
        ASSERT_EQ(work.store.tasks.size(), 1u);
        // The file says "working", yet in a newly opened project the task stands in Review.
        EXPECT_EQ(work.store.tasks[0].stage, tasks::TaskStage::Review);
        // The stored task has no id, so it gets one on opening; the label joins the prefix "SH" to
        // a number padded to two digits.
        EXPECT_EQ(tasks::task_label(work.store, work.store.tasks[0].id), "SH-01");
        EXPECT_FALSE(work.git.loaded);  // read off the UI thread
        ASSERT_TRUE(window.drain_until([&] { return window.app.tasks.work.git.loaded; }));
        EXPECT_TRUE(window.app.tasks.work.git.repository);
        EXPECT_FALSE(window.app.tasks.work.git.has_commit);

        // A report for another project, and a line of no run, change nothing.
        app::AppEvent other = tasks::WorkReported{tasks::make_report(tasks::WorkReport::Kind::Start, 1, "/elsewhere")};
        EXPECT_TRUE(apply_lifecycle_event(window.app, other));
        // The key carries the run tag, so the line is addressed to a run, but this test started
        // none, 99 included.
        app::AppEvent stray = agents::AgentLineArrived{tasks::kRunKeyTag | 99, 0, {agents::AgentEvent::Kind::Line, "{}"}};
        EXPECT_TRUE(apply_lifecycle_event(window.app, stray));
        EXPECT_EQ(window.app.tasks.work.store.tasks[0].stage, tasks::TaskStage::Review);
        app::AppEvent output = app::PaneOutput{1, "x"};
        EXPECT_FALSE(apply_lifecycle_event(window.app, output));

        app::close_project(window.app, window.app.project);
        EXPECT_FALSE(window.app.tasks.work.project);
        EXPECT_TRUE(window.app.tasks.work.store.tasks.empty());
    }
    // The inner block has ended by now, so the Window and its panes are gone before their folder
    // is deleted.
    fs::remove_all(root);
}

TEST(AppWork, AReadOfTheIssuesComesBackToTheTaskPage) {
    GitSandbox box;
    box.make_project();
    // A stand-in gh: the read needs an account on a real one.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    // Cleared so that the account and host set on the machine do not reach the read. An optional
    // keeps "not set" apart from "set to empty", and the loop at the end puts each one back as it
    // was.
    for (const char* name : {"GH_TOKEN", "GITHUB_TOKEN", "GH_ENTERPRISE_TOKEN", "GITHUB_ENTERPRISE_TOKEN", "GH_HOST"}) {
        saved.emplace_back(name, plat::env(name));
        plat::set_env(name, std::nullopt);
    }
    // The script ignores its arguments and prints a list of one issue, whose title is checked at
    // the end.
    box.write("bin/gh", "#!/bin/sh\necho '[{\"number\":7,\"title\":\"Crash on save\",\"author\":{\"login\":\"ann\"},"
                        "\"updatedAt\":\"2024-03-15T12:00:00Z\",\"url\":\"https://example.test/7\",\"labels\":[]}]'\n");
    fs::permissions(box.path("bin/gh"), fs::perms::owner_all);
    {
        Window window(box.path("settings"));
        app::open_project_folder(window.app, window.app.project, box.project());
        ASSERT_TRUE(test::finish_opening(window.app, window.app.project, window.channel.events));
        // Queued by hand in place of a click on the page; dispatching it marks the read as running
        // before any answer has arrived.
        window.app.tasks.page.cards.pending.push_back(tasks::act::ReadIssues{});
        app::dispatch_page_actions(window.app);
        EXPECT_TRUE(window.app.tasks.page.cards.issues_reading);
        const auto read = [&] { return std::holds_alternative<tasks::IssuesRead>(window.app.tasks.page.cards.issues); };
        for (int i = 0; i < 500 && !read(); ++i) {
            // Events go through the whole feature table here, not just the lifecycle, so
            // drain_until cannot be used; the limit is the same 500 rounds.
            while (auto event = window.channel.events.try_receive())
                app::feature_event(app::feature_table(), window.app, *event);
            if (!read()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Stops the test if the answer never came or was of another kind, since std::get below
        // would throw on a variant that holds something else.
        ASSERT_TRUE(read());
        EXPECT_FALSE(window.app.tasks.page.cards.issues_reading);
        EXPECT_EQ(std::get<tasks::IssuesRead>(window.app.tasks.page.cards.issues).issues.at(0).title, "Crash on save");
    }
    for (const auto& [name, value] : saved) plat::set_env(name, value);
}

}  // namespace
