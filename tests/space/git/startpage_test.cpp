#include "space/git/startpage.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/tempdir.h"

namespace {

// The start page's record and a host that keeps what the page asked of the
// App: the toasts, the projects opened, whether it asked for a repaint.
struct TestHost {
    git::StartState start;
    views::StartPageState page;
    std::vector<core::Toast> toasts;
    std::vector<std::string> opened;
    bool needs_frame = false;
    git::StartHost host;
    explicit TestHost(const TempDir& settings) {
        host.open_project = [this](std::string_view folder) { opened.emplace_back(folder); };
        host.project_folder = [] { return std::optional<std::string>(); };
        host.has_terminal = [] { return false; };
        host.start_shell = [](std::string) { return std::optional<std::string>(); };
        host.browse = [](git::BrowseTarget) {};
        host.post_clone = [](git::CloneReport) { return false; };
        host.settings_dir = [folder = settings.text()] { return folder; };
        host.toast = [this](core::Toast toast) { toasts.push_back(std::move(toast)); };
        host.redraw = [] {};
        host.repaint = [this] { needs_frame = true; };
    }
    void apply(git::CloneReport report) { git::apply_clone_report(start, page, report, host); }
};

}  // namespace

TEST(StartPage, a_rejected_address_shows_its_message_and_starts_nothing) {
    TempDir dir;
    TestHost w(dir);
    git::handle_clone_action(w.start, w.page,
                               git::clone_action::Start{"http://host/team/app.git", dir.file("app"), std::nullopt}, w.host);
    ASSERT_EQ(w.toasts.size(), 1u);
    EXPECT_EQ(w.toasts[0], (core::Toast{"The clone did not start", "Use the https address: http isn't safe for signing in",
                                        core::ToastLevel::Error}));
    EXPECT_EQ(w.start.clone_job, 0u);
    EXPECT_FALSE(w.start.clone_cancel);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "app"));
}

TEST(StartPage, cancel_without_a_clone_only_repaints) {
    TempDir dir;
    TestHost w(dir);
    w.needs_frame = false;
    git::handle_clone_action(w.start, w.page, git::clone_action::Cancel{}, w.host);
    EXPECT_TRUE(w.needs_frame);
    EXPECT_TRUE(w.toasts.empty());
}

TEST(StartPage, a_new_project_that_cannot_be_made_says_why) {
    TempDir dir;
    TestHost w(dir);
    { std::ofstream(dir.path / "taken") << "a file"; }
    git::handle_start_action(git::NewProjectRequest{dir.file("taken/shop"), false}, w.host);
    ASSERT_EQ(w.toasts.size(), 1u);
    EXPECT_EQ(w.toasts[0].title, "Couldn't make the project");
    EXPECT_EQ(w.toasts[0].level, core::ToastLevel::Error);
    EXPECT_TRUE(w.opened.empty());
}

TEST(StartPage, a_report_of_a_replaced_clone_is_dropped) {
    TempDir dir;
    TestHost w(dir);
    w.start.clone_job = 2;
    w.apply(git::CloneReport{1, std::nullopt, git::CloneResult(git::CloneFailed{"gone"})});
    EXPECT_TRUE(w.toasts.empty());
    w.apply(git::CloneReport{2, std::nullopt, git::CloneResult(git::CloneFailed{"Repository is broken"})});
    ASSERT_EQ(w.toasts.size(), 1u);
    EXPECT_EQ(w.toasts[0], (core::Toast{"The clone failed", "Repository is broken", core::ToastLevel::Error}));
}
