#include "app/startpage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/app.h"
#include "tempdir.h"

namespace {

struct Window {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    explicit Window(const TempDir& settings) {
        app.wake = channel.wake;
        app.project.settings_dir = settings.text();
    }
    // Applies what arrives within `within`; how many events came.
    int drain(std::chrono::milliseconds within) {
        int seen = 0;
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            while (auto event = channel.events.try_receive()) {
                ++seen;
                app::apply_start_event(app, *event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }
};

}  // namespace

TEST(StartPage, a_second_browse_while_a_dialog_is_open_opens_none) {
    TempDir dir;
    Window w(dir);
    app::handle_start_action(w.app, app::BrowseRequest{app::BrowseTarget::CloneFolder});
    EXPECT_TRUE(w.app.project.picker_open);
    app::handle_start_action(w.app, app::BrowseRequest{app::BrowseTarget::SshKey});
    // One dialog ran: at most its one answer arrives (none while it stays open).
    EXPECT_LE(w.drain(std::chrono::milliseconds(1500)), 1);
}

TEST(StartPage, a_rejected_address_shows_its_message_and_starts_nothing) {
    TempDir dir;
    Window w(dir);
    app::handle_start_action(w.app, app::CloneFormRequest{"http://host/team/app.git", dir.file("app"), std::nullopt});
    ASSERT_EQ(w.app.project.toasts.size(), 1u);
    EXPECT_EQ(w.app.project.toasts[0],
              (app::ProjectToast{"The clone did not start", "Use the https address: http isn't safe for signing in", 4}));
    EXPECT_EQ(w.app.start.clone_job, 0u);
    EXPECT_FALSE(w.app.start.clone_cancel);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "app"));
}

TEST(StartPage, cancel_without_a_clone_only_repaints) {
    TempDir dir;
    Window w(dir);
    w.app.needs_frame = false;
    app::handle_start_action(w.app, app::CancelCloneRequest{});
    EXPECT_TRUE(w.app.needs_frame);
    EXPECT_TRUE(w.app.project.toasts.empty());
}

TEST(StartPage, a_new_project_that_cannot_be_made_says_why) {
    TempDir dir;
    Window w(dir);
    { std::ofstream(dir.path / "taken") << "a file"; }
    app::handle_start_action(w.app, app::NewProjectRequest{dir.file("taken/shop"), false});
    ASSERT_EQ(w.app.project.toasts.size(), 1u);
    EXPECT_EQ(w.app.project.toasts[0].title, "Couldn't make the project");
    EXPECT_EQ(w.app.project.toasts[0].level, 4);
    EXPECT_FALSE(w.app.project.open);
}

TEST(StartPage, a_report_of_a_replaced_clone_is_dropped) {
    TempDir dir;
    Window w(dir);
    w.app.start.clone_job = 2;
    app::AppEvent old = app::CloneReport{1, std::nullopt, git::CloneResult(git::CloneFailed{"gone"})};
    EXPECT_TRUE(app::apply_start_event(w.app, old));
    EXPECT_TRUE(w.app.project.toasts.empty());
    app::AppEvent now = app::CloneReport{2, std::nullopt, git::CloneResult(git::CloneFailed{"Repository is broken"})};
    EXPECT_TRUE(app::apply_start_event(w.app, now));
    ASSERT_EQ(w.app.project.toasts.size(), 1u);
    EXPECT_EQ(w.app.project.toasts[0], (app::ProjectToast{"The clone failed", "Repository is broken", 4}));
}
