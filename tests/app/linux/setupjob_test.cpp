// New projects set up on the set-up thread with real commands, their
// reports applied through the App channel.
#include "app/setupjob.h"

#include <gtest/gtest.h>

#include <thread>

#include "../../space/git/linux/repo_fixture.h"
#include "app/app.h"
#include "tests/app/linux/start_window.h"
#include "app/panes/paneedit.h"
#include "app/startpage.h"
#include "app/wake.h"

namespace {

using Window = test::StartWindow;

// The command defaults to empty because only the MakeApp step in job_in runs one.
git::SetupStep step(git::StepKind kind, std::string label, std::string command = {}) {
    return {std::move(label), std::move(command), 0, kind};
}

// Builds a five-step job whose outcome the test picks through make_app alone. A command that exits
// 0 lets the later steps run, "exit 1" fails the job at its second step, and "sleep 30" keeps it
// busy long enough to be cancelled.
git::SetupJob job_in(const std::string& folder, std::string make_app) {
    git::SetupJob job;
    job.folder = folder;
    job.answers = git::default_setup_answers();
    // setup_plan returns nothing when no stack is chosen. The default answers name one, as the
    // plan test below checks, so the result can be dereferenced here.
    job.plan = *app::setup_plan({folder, job.answers});
    job.track_with_git = false;
    job.steps = {step(git::StepKind::MakeFolder, "Make the folder"),
                 step(git::StepKind::MakeApp, "Make the app", std::move(make_app)),
                 step(git::StepKind::WriteFiles, "Add the files"), step(git::StepKind::MoveIn, "Move in"),
                 step(git::StepKind::SaveAnswers, "Save the answers")};
    return job;
}

}  // namespace

TEST(SetupPlanRequest, needs_a_stack_and_names_the_plan_after_the_folder) {
    EXPECT_FALSE(app::setup_plan({"/work/shop", std::nullopt}));
    auto plan = app::setup_plan({"/work/shop", git::default_setup_answers()});
    ASSERT_TRUE(plan);
    // The heading comes from the last part of the folder path: "/work/shop" gives "# shop".
    EXPECT_TRUE(plan->files.back().content.starts_with("# shop\n"));
}

TEST(SetupJobThread, a_finished_setup_opens_the_new_project) {
    GitSandbox box;
    Window w(box.path("settings"));
    app::start_project_setup(w.app, job_in(box.path("shop"), "echo '{}' > package.json && echo scaffolded"));
    // Both are set by the call itself, before any report has been drained from the channel.
    ASSERT_TRUE(w.app.start.setup.cancel);
    ASSERT_TRUE(w.app.start.setup.shown);
    // The log fills while the steps run; the project opens once it is done.
    std::vector<std::string> seen;
    ASSERT_TRUE(w.drain_until([&] {
        if (w.app.start.setup.shown)
            for (const auto& line : w.app.start.setup.shown->log) seen.push_back(line.text);
        // An open project is the end signal, because it comes last: the reports must be applied
        // and the project's files read first.
        return w.app.project.open.has_value();
    }));
    EXPECT_EQ(w.app.project.open->folder, box.path("shop"));
    EXPECT_FALSE(w.app.start.setup.cancel);
    EXPECT_FALSE(w.app.start.setup.shown);
    EXPECT_TRUE(std::filesystem::exists(box.path("shop/CLAUDE.md")));
    // The command wrote only "{}" to package.json, so this script entry was added by the set-up
    // after the command had run.
    EXPECT_NE(box.read("shop/package.json").find("\"test\": \"vitest run\""), std::string::npos);
    // Other toasts may appear when a project opens; only one whose title starts with "Failed"
    // breaks the test.
    EXPECT_TRUE(w.app.project.toasts.empty() ||
                std::none_of(w.app.project.toasts.begin(), w.app.project.toasts.end(),
                             [](const app::ProjectToast& t) { return t.title.starts_with("Failed"); }));
}

TEST(SetupJobThread, a_failed_step_is_shown_and_kept_for_a_retry) {
    GitSandbox box;
    Window w(box.path("settings"));
    app::start_project_setup(w.app, job_in(box.path("shop"), "echo 'no network' >&2; exit 1"));
    // shown is already set from the start of the job, so the wait has to look at failure as well.
    ASSERT_TRUE(w.drain_until([&] { return w.app.start.setup.shown && w.app.start.setup.shown->failure; }));
    // This refers into the optional that undo_project_setup empties further down, so it must not
    // be read after that call.
    const app::SetupShown& shown = *w.app.start.setup.shown;
    // The message is put together from the command's first word, its exit code and what it wrote
    // to stderr.
    EXPECT_EQ(*shown.failure, "echo failed (exit code 1): no network");
    // Steps count from 0, so 1 is "Make the app", after "Make the folder".
    EXPECT_EQ(shown.step, 1u);
    ASSERT_FALSE(w.app.project.toasts.empty());
    EXPECT_EQ(w.app.project.toasts.back(), (app::ProjectToast{"Failed: Make the app", *shown.failure, 4}));
    EXPECT_FALSE(w.app.project.open);
    EXPECT_TRUE(std::filesystem::exists(git::setup_package_folder(box.path("shop"))));
    // Removing what was made, after the failure, takes the folders away.
    app::undo_project_setup(w.app);
    EXPECT_FALSE(w.app.start.setup.shown);
    // The folders go some time after the call returns, so this polls for up to 500 times 10 ms,
    // five seconds. Running out of time is not an error here; the checks below decide.
    for (int i = 0; i < 500 && std::filesystem::exists(box.path("shop")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(box.path("shop")));
    EXPECT_FALSE(std::filesystem::exists(git::setup_staging_folder(box.path("shop"))));
}

TEST(SetupJobThread, a_second_setup_stops_the_first_and_its_reports_are_dropped) {
    GitSandbox box;
    Window w(box.path("settings"));
    app::start_project_setup(w.app, job_in(box.path("one"), "echo ready; sleep 30"));
    // Keeps a hold on the first job's flag, since the next start puts its own flag in this field.
    git::SetupCancel first = w.app.start.setup.cancel;
    ASSERT_TRUE(first);
    app::start_project_setup(w.app, job_in(box.path("two"), "echo '{}' > package.json"));
    // The flag is up as soon as the second start returns, with nothing drained in between.
    EXPECT_TRUE(first->load());
    // The first command sleeps for 30 seconds and drain_until gives up after about ten, so the
    // project that opens can only be the second one.
    ASSERT_TRUE(w.drain_until([&] { return w.app.project.open.has_value(); }));
    EXPECT_EQ(w.app.project.open->folder, box.path("two"));
    // The first one's runner noticed its cancel and removed its folder.
    for (int i = 0; i < 500 && std::filesystem::exists(box.path("one")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(box.path("one")));
}

TEST(SetupJobThread, a_cancelled_setup_closes_without_a_message) {
    GitSandbox box;
    Window w(box.path("settings"));
    app::start_project_setup(w.app, job_in(box.path("shop"), "echo ready; sleep 30"));
    // Waiting for "ready" makes sure the cancel meets a command that is already running, now in
    // its sleep. The empty check must come before back(), which is undefined on an empty log.
    ASSERT_TRUE(w.drain_until([&] {
        return w.app.start.setup.shown && !w.app.start.setup.shown->log.empty() &&
               w.app.start.setup.shown->log.back().text == "ready";
    }));
    app::cancel_project_setup(w.app);
    ASSERT_TRUE(w.drain_until([&] { return !w.app.start.setup.shown; }));
    EXPECT_FALSE(w.app.start.setup.cancel);
    EXPECT_TRUE(w.app.project.toasts.empty());
    // Checked without polling: the folder has to be gone by the time the panel closes.
    EXPECT_FALSE(std::filesystem::exists(box.path("shop")));
}
