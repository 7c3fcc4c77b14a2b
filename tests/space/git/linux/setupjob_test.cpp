// New projects set up on the set-up thread with real commands, their
// reports applied on the test's thread as the UI thread would.
#include "space/git/setupjob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "repo_fixture.h"
#include "space/services/setupcommand.h"

namespace {

// The set-up record and a host whose reports wait in a queue until the test
// applies them; the project it opened and the toasts it showed.
struct TestHost {
    struct Reports {
        std::mutex lock;
        std::deque<git::SetupAnswer> answers;
    };
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    git::SetupJobs setup;
    std::optional<std::string> opened;
    std::vector<core::Toast> toasts;
    git::SetupHost host;
    TestHost() {
        host.post = [reports = reports](git::SetupAnswer answer) {
            std::lock_guard hold(reports->lock);
            reports->answers.push_back(std::move(answer));
            return false;
        };
        host.run_command = services::run_setup_command;
        host.toast = [this](core::Toast toast) { toasts.push_back(std::move(toast)); };
        host.repaint = [] {};
        host.is_open_project = [this](std::string_view folder) { return opened && *opened == folder; };
        host.rescan = [] {};
        host.open_project = [this](std::string folder) { opened = std::move(folder); };
    }
    // Applies the set-up's reports until done() holds, for at most ten seconds.
    bool drain_until(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            for (;;) {
                std::optional<git::SetupAnswer> answer;
                {
                    std::lock_guard hold(reports->lock);
                    if (reports->answers.empty()) break;
                    answer = std::move(reports->answers.front());
                    reports->answers.pop_front();
                }
                git::apply_setup_answer(setup, *answer, host);
            }
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
};

git::SetupStep step(git::StepKind kind, std::string label, std::string command = {}) {
    return {std::move(label), std::move(command), 0, kind};
}

git::SetupJob job_in(const std::string& folder, std::string make_app) {
    git::SetupJob job;
    job.folder = folder;
    job.answers = git::default_setup_answers();
    job.plan = git::build_setup_plan(job.answers, git::project_name_from_path(folder));
    job.track_with_git = false;
    job.steps = {step(git::StepKind::MakeFolder, "Make the folder"),
                 step(git::StepKind::MakeApp, "Make the app", std::move(make_app)),
                 step(git::StepKind::WriteFiles, "Add the files"), step(git::StepKind::MoveIn, "Move in"),
                 step(git::StepKind::SaveAnswers, "Save the answers")};
    return job;
}

}  // namespace

TEST(SetupJobThread, a_finished_setup_opens_the_new_project) {
    GitSandbox box;
    TestHost w;
    git::start_project_setup(w.setup, job_in(box.path("shop"), "echo '{}' > package.json && echo scaffolded"), w.host);
    ASSERT_TRUE(w.setup.cancel);
    ASSERT_TRUE(w.setup.shown);
    // The log fills while the steps run; the project opens once it is done.
    std::vector<std::string> seen;
    ASSERT_TRUE(w.drain_until([&] {
        if (w.setup.shown)
            for (const auto& line : w.setup.shown->log) seen.push_back(line.text);
        return w.opened.has_value();
    }));
    EXPECT_EQ(*w.opened, box.path("shop"));
    EXPECT_FALSE(w.setup.cancel);
    EXPECT_FALSE(w.setup.shown);
    EXPECT_TRUE(std::filesystem::exists(box.path("shop/CLAUDE.md")));
    EXPECT_NE(box.read("shop/package.json").find("\"test\": \"vitest run\""), std::string::npos);
    EXPECT_TRUE(w.toasts.empty() ||
                std::none_of(w.toasts.begin(), w.toasts.end(),
                             [](const core::Toast& t) { return t.title.starts_with("Failed"); }));
}

TEST(SetupJobThread, a_failed_step_is_shown_and_kept_for_a_retry) {
    GitSandbox box;
    TestHost w;
    git::start_project_setup(w.setup, job_in(box.path("shop"), "echo 'no network' >&2; exit 1"), w.host);
    ASSERT_TRUE(w.drain_until([&] { return w.setup.shown && w.setup.shown->failure; }));
    const git::SetupShown& shown = *w.setup.shown;
    EXPECT_EQ(*shown.failure, "echo failed (exit code 1): no network");
    EXPECT_EQ(shown.step, 1u);
    ASSERT_FALSE(w.toasts.empty());
    EXPECT_EQ(w.toasts.back(), (core::Toast{"Failed: Make the app", *shown.failure, core::ToastLevel::Error}));
    EXPECT_FALSE(w.opened);
    EXPECT_TRUE(std::filesystem::exists(git::setup_package_folder(box.path("shop"))));
    // Removing what was made, after the failure, takes the folders away.
    git::remove_setup_made(w.setup, w.setup.shown->job, w.host);
    EXPECT_FALSE(w.setup.shown);
    for (int i = 0; i < 500 && std::filesystem::exists(box.path("shop")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(box.path("shop")));
    EXPECT_FALSE(std::filesystem::exists(git::setup_staging_folder(box.path("shop"))));
}

TEST(SetupJobThread, a_second_setup_stops_the_first_and_its_reports_are_dropped) {
    GitSandbox box;
    TestHost w;
    git::start_project_setup(w.setup, job_in(box.path("one"), "echo ready; sleep 30"), w.host);
    git::SetupCancel first = w.setup.cancel;
    ASSERT_TRUE(first);
    git::start_project_setup(w.setup, job_in(box.path("two"), "echo '{}' > package.json"), w.host);
    EXPECT_TRUE(first->load());
    ASSERT_TRUE(w.drain_until([&] { return w.opened.has_value(); }));
    EXPECT_EQ(*w.opened, box.path("two"));
    // The first one's runner noticed its cancel and removed its folder.
    for (int i = 0; i < 500 && std::filesystem::exists(box.path("one")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(box.path("one")));
}

TEST(SetupJobThread, a_cancelled_setup_closes_without_a_message) {
    GitSandbox box;
    TestHost w;
    git::start_project_setup(w.setup, job_in(box.path("shop"), "echo ready; sleep 30"), w.host);
    ASSERT_TRUE(w.drain_until([&] {
        return w.setup.shown && !w.setup.shown->log.empty() &&
               w.setup.shown->log.back().text == "ready";
    }));
    git::cancel_project_setup(w.setup);
    ASSERT_TRUE(w.drain_until([&] { return !w.setup.shown; }));
    EXPECT_FALSE(w.setup.cancel);
    EXPECT_TRUE(w.toasts.empty());
    EXPECT_FALSE(std::filesystem::exists(box.path("shop")));
}

TEST(SetupJobThread, removing_what_a_failed_setup_made_keeps_a_folder_that_was_there) {
    GitSandbox box;
    box.write("shop/notes.txt", "mine");
    TestHost w;
    // The job names nothing in the folder, as for a folder of the set-up's own.
    git::start_project_setup(w.setup, job_in(box.path("shop"), "echo x > ../shop/made.txt; exit 1"), w.host);
    ASSERT_TRUE(w.drain_until([&] { return w.setup.shown && w.setup.shown->failure; }));
    git::remove_setup_made(w.setup, w.setup.shown->job, w.host);
    for (int i = 0; i < 500 && std::filesystem::exists(box.path("shop/made.txt")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(box.path("shop/made.txt")));
    EXPECT_EQ(box.read("shop/notes.txt"), "mine");
}
