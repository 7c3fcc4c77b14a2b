#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/hosts/db.h"
#include "app/project/project.h"
#include "app/viewframe.h"
#include "space/views/spaces.h"
#include "core/path.h"
#include "tests/app/opened.h"
#include "tests/app/tempdir.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    // First, so that it goes after the App: Windows keeps a folder that is a
    // running program's current folder.
    TempDir dir;
    const fs::path& root = dir.path;
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    app::Project& project = app.project;
    views::SpacesState& views = app.views.open;
    Fixture() {
        fs::create_directories(root / "p");
        app.wake = channel.wake;
        project.settings_dir = core::path_to_utf8(root / "settings");
    }
    // Opening a project starts its first shell there and watches its folder:
    // both let go of it before the folder goes.
    ~Fixture() {
        app.terminals.panes.clear();
        app.project.watch.stop();
    }
    std::string folder() const { return core::path_to_utf8(root / "p"); }
    void run(const app::Action& action) { app::dispatch(app, action); }
    // Opens the folder and waits until its files are read.
    void open() {
        run(app::OpenProjectFolder{folder()});
        ASSERT_TRUE(test::finish_opening(app, project, channel.events));
    }
};

fs::path root_file(const Fixture& f) { return f.root / "p" / ".tessaloo" / "workspace.json"; }

}  // namespace

TEST(Dispatch, save_workspace_waits_for_an_unreadable_file_and_keeps_what_it_then_holds) {
    Fixture f;
    const fs::path file = root_file(f);
    fs::create_directories(file / "blocker");  // a folder in the file's place cannot be read
    f.open();
    ASSERT_TRUE(f.project.open);
    ASSERT_TRUE(f.project.saving_off);
    ASSERT_EQ(f.project.toasts.size(), 1u);
    EXPECT_EQ(f.project.toasts[0].title, "Workspace file not read") << "the open says so";
    f.run(views::act::SaveWorkspace{});
    ASSERT_EQ(f.project.toasts.size(), 2u);
    EXPECT_EQ(f.project.toasts[1].title, "Still can't read the workspace file");
    EXPECT_TRUE(fs::is_directory(file));

    // The file becomes readable again: its content is kept and saved on.
    fs::remove_all(file);
    core::Workspace on_disk = core::new_workspace(f.folder());
    on_disk.name = "Kept name";
    ASSERT_TRUE(core::save_workspace(on_disk));
    f.run(views::act::SaveWorkspace{});
    EXPECT_FALSE(f.project.saving_off);
    ASSERT_EQ(f.project.toasts.size(), 3u);
    EXPECT_EQ(f.project.toasts[2], (app::ProjectToast{"Workspace saved", "", 2}));
    EXPECT_EQ(core::load_workspace(f.folder()).workspace.name, "Kept name");
}

TEST(Dispatch, recent_folders_are_opened_and_forgotten) {
    Fixture f;
    f.open();
    ASSERT_EQ(f.project.recent.size(), 1u);
    EXPECT_EQ(views::load_recent(f.project.settings_dir).size(), 1u);
    f.run(views::act::RenameWorkspace{"  New name  "});
    EXPECT_EQ(f.project.open->name, "New name");
    EXPECT_EQ(views::load_recent(f.project.settings_dir)[0].name, "New name");
    f.run(views::act::RemoveRecent{f.folder() + "/"});
    EXPECT_TRUE(f.project.recent.empty());
    EXPECT_TRUE(views::load_recent(f.project.settings_dir).empty());
    f.run(views::act::CloseWorkspace{});
    EXPECT_FALSE(f.project.open);
    EXPECT_TRUE(fs::exists(root_file(f)));  // closing saved the pending change
}

TEST(Dispatch, pulse_panel_and_spaces) {
    Fixture f;
    f.run(views::act::ToggleLog{});  // no project: nothing
    EXPECT_FALSE(f.project.save_deadline);
    f.open();
    f.project.save_deadline.reset();
    f.run(views::act::ToggleLog{});
    EXPECT_TRUE(f.project.open->pulse_folded);
    EXPECT_TRUE(f.project.save_deadline);

    f.views.spaces.push_back({std::nullopt, "old", "/x", 7, false});
    f.run(views::act::RenameSpace{"  renamed ", 7});
    f.run(views::act::RenameSpace{"dropped", 8});
    EXPECT_EQ(f.views.spaces[0].name, "renamed");
}

TEST(Dispatch, the_pending_list_is_taken_whole) {
    Fixture f;
    std::vector<app::Action>& pending = f.app.ui.actions;
    // A project opens once its files are read: the rename follows it.
    f.open();
    pending = {app::OpenProjectFolder{f.folder()}, views::act::RenameWorkspace{"A"}, app::Repaint{}};
    app::dispatch_queued(f.app);
    EXPECT_TRUE(pending.empty());
    ASSERT_TRUE(f.project.open);
    EXPECT_EQ(f.project.open->name, "A");
}

namespace {

std::vector<core::Space> spaces_named(int n) {
    std::vector<core::Space> out;
    for (int i = 0; i < n; ++i) out.push_back({"space " + std::string(1, static_cast<char>('a' + i)), "", {}, {}, {}, {}, {}});
    return out;
}

}  // namespace

// The saved-spaces popup's actions, as the dispatch applies them to the App.
TEST(SpacesPopup, opens_from_its_command_and_closes_on_other_actions) {
    app::App app;
    app.views.saved = spaces_named(2);
    app::dispatch(app, app::OpenSavedSpacesPopup{{5, 5, 20, 20}, "sp"});
    ASSERT_TRUE(app.views.popup);
    EXPECT_EQ(app.views.popup->query, "sp");
    EXPECT_EQ(app.views.popup->caret, 2u);
    app::dispatch(app, views::ClickPopupSearch{0, 0, 0, 100, 30});
    EXPECT_TRUE(app.views.popup);
    // A row outside the filtered list keeps the popup as it was.
    app::dispatch(app, views::ApplyPopupChoice{7});
    ASSERT_TRUE(app.views.popup);
    app::dispatch(app, views::act::ShowPage{0});
    EXPECT_FALSE(app.views.popup);
}

TEST(Dispatch, the_environment_switch_reaches_the_database_page_and_its_host) {
    Fixture f;
    EXPECT_EQ(app::frame_input(f.app).flags.environment, views::no_environment) << "no switch on the start page";
    f.open();
    EXPECT_EQ(app::frame_input(f.app).flags.environment, views::no_environment) << "no switch off the database page";
    f.app.db.workspace.emplace();
    EXPECT_EQ(app::frame_input(f.app).flags.environment, 0);
    struct Case {
        views::act::Environment chosen;
        std::uint8_t environment;
    };
    for (const Case c : {Case{views::act::Environment::Staging, 1}, Case{views::act::Environment::Prod, 2},
                         Case{views::act::Environment::Local, 0}}) {
        f.run(views::act::SetEnvironment{c.chosen});
        EXPECT_EQ(f.app.db.environment, c.environment);
        EXPECT_EQ(f.app.db.workspace->environment, c.environment) << "the open page changes at once";
        EXPECT_EQ(app::db_host(f.app).environment, c.environment) << "a page opened later starts there";
        EXPECT_EQ(app::frame_input(f.app).flags.environment, c.environment);
    }
    f.app.db.workspace.reset();
}

// The palette's entries of features the project's page holds: without a
// project they say why and open nothing; with one the page is shown (out of
// the terminals) with the feature open.
TEST(Dispatch, the_palettes_features_open_on_the_project_page) {
    Fixture f;
    f.run(views::act::OpenApiBench{});
    EXPECT_FALSE(f.app.checks.view.open);
    ASSERT_TRUE(f.app.ui.notice);
    EXPECT_NE(f.app.ui.notice->find("No project is open"), std::string::npos) << *f.app.ui.notice;
    f.app.ui.notice.reset();
    f.run(views::act::OpenEcoCard{});
    EXPECT_FALSE(f.app.ui.eco_card_request);
    EXPECT_TRUE(f.app.ui.notice);
    f.run(views::act::OpenCodeMap{});
    EXPECT_FALSE(f.app.tasks.page.page.code_map);

    f.open();
    ASSERT_TRUE(f.project.open);
    f.app.tasks.page.page.full_page = true;  // the terminals are shown
    f.run(views::act::OpenApiBench{});
    EXPECT_TRUE(f.app.checks.view.open);
    EXPECT_FALSE(f.app.tasks.page.page.full_page) << "the page is shown";
    f.app.tasks.page.page.full_page = true;
    f.run(views::act::OpenCodeMap{});
    EXPECT_TRUE(f.app.tasks.page.page.code_map);
    EXPECT_FALSE(f.app.tasks.page.page.full_page);
    f.run(views::act::OpenEcoCard{});
    EXPECT_TRUE(f.app.ui.eco_card_request);
    // A code review starts in the task box; the reviews wait in their tab
    // beside the repository's issues.
    f.app.tasks.page.page.full_page = true;
    f.run(views::act::StartCodeReview{});
    EXPECT_FALSE(f.app.tasks.page.page.full_page);
    EXPECT_EQ(f.app.tasks.page.cards.station.starter, "Review ");
    f.run(views::act::OpenReviews{});
    EXPECT_EQ(f.app.tasks.page.cards.station.tab, 1u);
    EXPECT_EQ(f.app.tasks.page.git.view.tab, git::kIssuesTab);
}

TEST(Dispatch, a_view_switch_ends_what_belongs_to_the_view_left) {
    Fixture f;
    f.views.spaces.push_back({std::nullopt, "docs", "/x", 7, false});
    const auto open_parts = [&] {
        f.app.terminals.find_bar = app::FindBar{10, "needle", 6, {term::TextMatch{}}, 0};
        f.app.terminals.board.pan_drag = app::CanvasBoard::PanDrag{};
        f.app.pointer.tab_drag = app::Pointer::TabDrag{10, 0, 0, true};
        f.app.pointer.selecting = 10;
    };
    const auto all_ended = [&] {
        return !f.app.terminals.find_bar && !f.app.terminals.board.pan_drag && !f.app.pointer.tab_drag &&
               !f.app.pointer.selecting;
    };

    open_parts();
    f.run(views::act::ShowSpace{7});
    EXPECT_TRUE(f.views.space_view);
    EXPECT_TRUE(all_ended()) << "the find bar (and its matches) and the drags go with the project's view";

    open_parts();
    f.run(views::act::ShowSpace{7});
    EXPECT_TRUE(f.app.terminals.find_bar) << "showing the view already shown leaves it as it is";
    EXPECT_TRUE(f.app.pointer.selecting);

    f.run(views::act::SwitchView{views::act::ShownView::Terminal});
    EXPECT_FALSE(f.views.space_view);
    EXPECT_TRUE(all_ended());
}
