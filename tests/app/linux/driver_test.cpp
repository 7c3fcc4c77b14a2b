// The frame driver with a project: dialog answers, the idle save and the
// close request, with /bin/sh panes and no window on screen.
#include "app/frame.h"

#include <gtest/gtest.h>

#include "plat/paths.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/spawn.h"
#include "app/app.h"
#include "app/dispatch.h"
#include "app/features.h"
#include "app/uilayer.h"
#include "app/viewframe.h"
#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/workspace.h"
#include "tests/app/linux/headless_host.h"
#include "tests/app/opened.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Driver {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<app::AppHost> host;

    explicit Driver(const fs::path& settings) : host(test::make_headless_host(flag, core::path_to_utf8(settings))) {
        app().project.recent = views::load_recent(app().project.settings_dir);
    }
    ~Driver() { app::close_all_panes(host->app.terminals); }

    app::App& app() { return host->app; }
    plat::LoopControl send(const plat::WindowEvent& event) {
        plat::LoopControl control = app::frame_driver(*host, event);
        host->app.screen.needs_frame = false;
        host->app.screen.dirty.reset();
        return control;
    }
    void choose(app::DialogPurpose purpose, std::optional<std::string> path,
                std::optional<std::string> problem = std::nullopt) {
        ASSERT_FALSE(app::wake_app(host->app.wake, app::DialogChosen{purpose, std::move(path), std::move(problem)}));
        send(plat::ev::Wake{});
        // A chosen project opens once its files are read.
        ASSERT_TRUE(test::finish_opening(*host));
    }
};

fs::path fresh_folder(const std::string& name) {
    fs::path folder = make_unique_temp_folder("tessaloo-driver-" + name);
    return folder;
}

}  // namespace

TEST(FrameDriver, a_chosen_folder_opens_as_the_project_and_is_saved_once_due) {
    fs::path root = fresh_folder("open");
    fs::path folder = root / "p";
    fs::create_directories(folder);
    Driver driver(root / "settings");
    driver.app().project.picker_open = true;
    driver.choose(app::DialogPurpose::ProjectFolder, core::path_to_utf8(folder));
    EXPECT_FALSE(driver.app().project.picker_open);
    ASSERT_TRUE(driver.app().project.open);
    EXPECT_EQ(driver.app().project.open->folder, core::path_to_utf8(folder));
    ASSERT_FALSE(driver.app().project.recent.empty());
    EXPECT_EQ(driver.app().project.recent[0].path, core::path_to_utf8(folder));
    // It opens as one from the recent list does: with a first shell.
    ASSERT_EQ(driver.app().terminals.panes.size(), 1u);

    // The first idle step notes the new pane and asks to be woken for the save.
    plat::LoopControl control = driver.send(plat::ev::Idle{});
    ASSERT_TRUE(driver.app().project.save_deadline);
    EXPECT_EQ(control.kind, plat::LoopControl::Kind::WaitUntil);
    EXPECT_LE(control.deadline, *driver.app().project.save_deadline);
    EXPECT_FALSE(fs::exists(folder / ".tessaloo" / "workspace.json"));

    driver.app().project.save_deadline = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    driver.send(plat::ev::Idle{});
    EXPECT_FALSE(driver.app().project.save_deadline);
    core::WorkspaceLoad saved = core::load_workspace(core::path_to_utf8(folder));
    ASSERT_FALSE(saved.workspace.sessions.empty());
    EXPECT_EQ(saved.workspace.sessions[0].nodes.size(), 1u);
    fs::remove_all(root);
}

TEST(FrameDriver, a_cancelled_dialog_changes_nothing_but_lets_the_next_one_open) {
    fs::path root = fresh_folder("cancel");
    Driver driver(root / "settings");
    driver.app().project.picker_open = true;
    driver.choose(app::DialogPurpose::ProjectFolder, std::nullopt);
    EXPECT_FALSE(driver.app().project.picker_open);
    EXPECT_FALSE(driver.app().project.open);
    EXPECT_TRUE(driver.app().terminals.panes.empty());
    fs::remove_all(root);
}

TEST(FrameDriver, without_a_chooser_the_folder_search_picks_the_project_and_says_why) {
    fs::path root = fresh_folder("no-chooser");
    fs::path folder = root / "p";
    fs::create_directories(folder);
    Driver driver(root / "settings");
    app::App& app = driver.app();
    app.project.picker_open = true;
    driver.choose(app::DialogPurpose::ProjectFolder, std::nullopt, "No file chooser was found on this desktop.");
    EXPECT_FALSE(app.project.picker_open);
    EXPECT_FALSE(app.project.open);
    ASSERT_TRUE(app.ui.overlay.folder_search) << "the window's own folder search stands in";
    EXPECT_EQ(app.ui.overlay.folder_search->picker.target, views::project_folder_target);
    // Without a window the message waits on the App instead of in a toast.
    ASSERT_TRUE(app.ui.notice) << "the user is told why";
    EXPECT_NE(app.ui.notice->find("No file chooser"), std::string::npos) << *app.ui.notice;

    // The folder it gives opens as the project, as the recent list opens one.
    app::dispatch(app, views::act::OpenFolder{core::path_to_utf8(folder), views::project_folder_target});
    ASSERT_TRUE(test::finish_opening(*driver.host));
    ASSERT_TRUE(app.project.open);
    EXPECT_EQ(app.project.open->folder, core::path_to_utf8(folder));
    EXPECT_EQ(app.terminals.panes.size(), 1u);
    ASSERT_FALSE(views::load_recent(app.project.settings_dir).empty());
    EXPECT_EQ(views::load_recent(app.project.settings_dir)[0].path, core::path_to_utf8(folder));
    fs::remove_all(root);
}

TEST(FrameDriver, ctrl_shift_o_on_the_task_page_asks_for_a_folder_and_without_a_chooser_opens_the_search) {
    fs::path root = fresh_folder("key");
    fs::create_directories(root / "p");
    fs::create_directories(root / "bin");  // a PATH with no chooser on it
    Driver driver(root / "settings");
    app::App& app = driver.app();
    driver.choose(app::DialogPurpose::ProjectFolder, core::path_to_utf8(root / "p"));
    ASSERT_TRUE(app.project.open);
    ASSERT_FALSE(app.tasks.page.page.full_page) << "the project shows its task page";
    // Its task box has the keyboard: the views' layer takes the keys typed.
    app.ui.view = app::new_main_view_state(plat::WindowHandle{});
    app.ui.overlay.text_focus = true;

    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    plat::set_env("PATH", core::path_to_utf8(root / "bin").c_str());
    app.terminals.modifiers.control = app.terminals.modifiers.shift = true;
    app::dispatch_key(app, std::string("O"));
    app.terminals.modifiers = {};
    EXPECT_TRUE(app.project.picker_open) << "the key asked for a folder";
    // The dialog's thread answers that there is no chooser.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app.project.picker_open && std::chrono::steady_clock::now() < deadline) {
        if (driver.flag->exchange(false)) driver.send(plat::ev::Wake{});
        std::this_thread::yield();
    }
    plat::set_env("PATH", path.c_str());
    EXPECT_FALSE(app.project.picker_open);
    ASSERT_TRUE(app.ui.overlay.folder_search);
    EXPECT_EQ(app.ui.overlay.folder_search->picker.target, views::project_folder_target);
    EXPECT_EQ(app.ui.overlay.folder_search->picker.path, core::path_to_utf8(root)) << "it starts beside the project";
    fs::remove_all(root);
}

// The main menu's Load… asks for the project's folder, as Ctrl+Shift+O does:
// without a chooser, the folder search it opens opens the project.
TEST(FrameDriver, the_menus_load_asks_for_the_projects_folder) {
    fs::path root = fresh_folder("menu-load");
    fs::create_directories(root / "bin");  // a PATH with no chooser on it
    Driver driver(root / "settings");
    app::App& app = driver.app();
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    plat::set_env("PATH", core::path_to_utf8(root / "bin").c_str());
    app::dispatch(app, views::act::LoadFolder{});
    EXPECT_TRUE(app.project.picker_open) << "Load… asked for a folder";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app.project.picker_open && std::chrono::steady_clock::now() < deadline) {
        if (driver.flag->exchange(false)) driver.send(plat::ev::Wake{});
        std::this_thread::yield();
    }
    plat::set_env("PATH", path.c_str());
    EXPECT_FALSE(app.project.picker_open);
    ASSERT_TRUE(app.ui.overlay.folder_search);
    EXPECT_EQ(app.ui.overlay.folder_search->picker.target, views::project_folder_target);
    fs::remove_all(root);
}

// The project chooser of Load…, the empty space view's Choose folder… and
// its folder search: each opens the folder as the start page does, as the
// project, on its task page and in the recent list, in place of the one
// open before.
TEST(FrameDriver, every_way_of_opening_a_project_folder_opens_it_as_the_project) {
    using Open = std::function<void(Driver&, const std::string&)>;
    const std::pair<const char*, Open> ways[] = {
        {"the project chooser's answer",
         [](Driver& d, const std::string& folder) { d.choose(app::DialogPurpose::ProjectFolder, folder); }},
        {"Choose folder… and its folder search",
         [](Driver& d, const std::string& folder) {
             app::dispatch(d.app(), views::act::ChooseFolder{});
             ASSERT_TRUE(d.app().ui.overlay.folder_search);
             app::dispatch(d.app(), views::act::OpenFolder{folder, d.app().ui.overlay.folder_search->picker.target});
             ASSERT_TRUE(test::finish_opening(*d.host));
         }},
    };
    for (const auto& [way, open] : ways) {
        SCOPED_TRACE(way);
        fs::path root = fresh_folder("ways");
        fs::create_directories(root / "p");
        fs::create_directories(root / "other");
        Driver driver(root / "settings");
        driver.choose(app::DialogPurpose::ProjectFolder, core::path_to_utf8(root / "p"));
        open(driver, core::path_to_utf8(root / "other"));
        app::App& app = driver.app();
        ASSERT_TRUE(app.project.open);
        EXPECT_EQ(app.project.open->folder, core::path_to_utf8(root / "other"));
        EXPECT_TRUE(app.views.open.spaces.empty());
        EXPECT_FALSE(app.views.open.space_view);
        EXPECT_FALSE(app.tasks.page.page.full_page);  // its task page
        ASSERT_FALSE(app.project.recent.empty());
        EXPECT_EQ(app.project.recent[0].path, core::path_to_utf8(root / "other"));
        // Its first shell; the one before goes with the project before.
        std::vector<const app::Pane*> live;
        for (const app::Pane& pane : app.terminals.panes)
            if (!pane.closing) live.push_back(&pane);
        ASSERT_EQ(live.size(), 1u);
        EXPECT_FALSE(live[0]->group.space);
        fs::remove_all(root);
    }
}

// The space chooser's answer (the title bar's + in the Space view), and the
// folder search standing in for it: the folder opens as a space beside the
// project, with a terminal of its own there; the project stays.
TEST(FrameDriver, a_folder_chosen_for_a_space_opens_beside_the_project) {
    using Open = std::function<void(Driver&, const std::string&)>;
    const std::pair<const char*, Open> ways[] = {
        {"the space chooser's answer",
         [](Driver& d, const std::string& folder) { d.choose(app::DialogPurpose::Folder, folder); }},
        {"a folder search opened for a space",
         [](Driver& d, const std::string& folder) {
             app::dispatch(d.app(), views::act::OpenFolder{folder, views::new_space_target});
         }},
    };
    for (const auto& [way, open] : ways) {
        SCOPED_TRACE(way);
        fs::path root = fresh_folder("space");
        fs::create_directories(root / "p");
        fs::create_directories(root / "other");
        Driver driver(root / "settings");
        driver.choose(app::DialogPurpose::ProjectFolder, core::path_to_utf8(root / "p"));
        open(driver, core::path_to_utf8(root / "other"));
        app::App& app = driver.app();
        ASSERT_TRUE(app.project.open);
        EXPECT_EQ(app.project.open->folder, core::path_to_utf8(root / "p"));
        ASSERT_EQ(app.views.open.spaces.size(), 1u);
        EXPECT_EQ(app.views.open.spaces[0].name, "other");
        EXPECT_EQ(app.views.open.spaces[0].folder, core::path_to_utf8(root / "other"));
        EXPECT_TRUE(app.views.open.space_view);
        const auto in_space = std::count_if(app.terminals.panes.begin(), app.terminals.panes.end(), [&](const app::Pane& pane) {
            return !pane.closing && pane.group.space == app.views.open.spaces[0].id;
        });
        EXPECT_EQ(in_space, 1);
        fs::remove_all(root);
    }
}

TEST(FrameDriver, closing_steps_aside_to_the_notch_and_quitting_saves_the_project) {
    fs::path root = fresh_folder("close");
    fs::path folder = root / "p";
    fs::create_directories(folder);
    Driver driver(root / "settings");
    driver.choose(app::DialogPurpose::ProjectFolder, core::path_to_utf8(folder));
    ASSERT_EQ(driver.app().terminals.panes.size(), 1u);  // the project's first shell
    ASSERT_EQ(app::spawn_terminal_pane(driver.app(), {}, {}, false), std::nullopt);
    // "zen" (and "tray" without a tray icon) puts the window aside while the
    // notch comes up; where none can, closing quits.
    for (std::uint64_t choice : {0, 1}) {
        driver.app().settings.choices[8] = choice;
        plat::LoopControl control = driver.send(plat::ev::CloseRequested{});
        if (!driver.app().zen.notch) {
            EXPECT_EQ(control.kind, plat::LoopControl::Kind::Exit);
            GTEST_SKIP() << "no notch window can be made here, so closing quit";
        }
        EXPECT_NE(control.kind, plat::LoopControl::Kind::Exit);
        EXPECT_TRUE(driver.app().window.placement.stepped_aside);
        EXPECT_EQ(driver.app().terminals.panes.size(), 2u);
        driver.send(plat::ev::ShowApp{});
        EXPECT_FALSE(driver.app().window.placement.stepped_aside);
    }
    driver.app().settings.choices[8] = 2;  // "quit"
    plat::LoopControl control = driver.send(plat::ev::CloseRequested{});
    EXPECT_EQ(control.kind, plat::LoopControl::Kind::Exit);
    EXPECT_TRUE(driver.app().terminals.panes.empty());
    core::WorkspaceLoad saved = core::load_workspace(core::path_to_utf8(folder));
    ASSERT_FALSE(saved.workspace.sessions.empty());
    EXPECT_EQ(saved.workspace.sessions[0].nodes.size(), 2u);
    fs::remove_all(root);
}

TEST(FrameDriver, a_restart_shows_the_start_page_whose_recent_entry_reopens_the_project) {
    fs::path root = fresh_folder("restart");
    fs::path folder = root / "p";
    fs::path bare = root / "bare";
    fs::create_directories(folder);
    fs::create_directories(bare);
    {
        Driver driver(root / "settings");
        driver.choose(app::DialogPurpose::ProjectFolder, core::path_to_utf8(folder));
        ASSERT_EQ(driver.app().terminals.panes.size(), 1u);  // the project's first shell
        ASSERT_EQ(app::spawn_terminal_pane(driver.app(), {}, {}, false), std::nullopt);
        driver.app().settings.choices[8] = 2;  // "quit"
        EXPECT_EQ(driver.send(plat::ev::CloseRequested{}).kind, plat::LoopControl::Kind::Exit);
    }
    // Nothing opens by itself: no project and no pane, so the start page shows.
    Driver again(root / "settings");
    app::start_terminals(again.app());
    EXPECT_FALSE(again.app().project.open);
    EXPECT_TRUE(again.app().terminals.panes.empty());
    ASSERT_FALSE(again.app().project.recent.empty());
    ASSERT_TRUE(app::frame_input(again.app()).space.has_value());
    ASSERT_TRUE(app::frame_input(again.app()).space->start.has_value());

    // Its recent entry brings the project back with its panes.
    app::dispatch(again.app(), views::act::OpenRecent{core::path_to_utf8(folder)});
    ASSERT_TRUE(test::finish_opening(*again.host));
    ASSERT_TRUE(again.app().project.open);
    EXPECT_EQ(again.app().project.open->folder, core::path_to_utf8(folder));
    EXPECT_EQ(again.app().terminals.panes.size(), 2u);
    EXPECT_FALSE(app::frame_input(again.app()).space.has_value()) << "the start page is gone";

    // A folder without saved terminals starts with one shell in it.
    app::dispatch(again.app(), views::act::OpenRecent{core::path_to_utf8(bare)});
    ASSERT_TRUE(test::finish_opening(*again.host));
    ASSERT_TRUE(again.app().project.open);
    EXPECT_EQ(again.app().project.open->folder, core::path_to_utf8(bare));
    EXPECT_EQ(again.app().terminals.panes.size(), 1u);
    fs::remove_all(root);
}

TEST(FrameDriver, quitting_shows_an_unsaved_space_note_until_it_is_saved_and_saves_a_project_panes_note) {
    fs::path root = fresh_folder("quit-note");
    fs::path folder = root / "p";
    fs::create_directories(folder);
    Driver driver(root / "settings");
    driver.choose(app::DialogPurpose::ProjectFolder, core::path_to_utf8(folder));
    ASSERT_EQ(driver.app().terminals.panes.size(), 1u);  // the project's first shell
    ASSERT_EQ(app::spawn_terminal_pane(driver.app(), {}, {}, false), std::nullopt);
    driver.app().settings.choices[8] = 2;  // close: "quit"
    app::App& state = driver.app();
    // The first pane's note goes with the workspace; the second belongs to a
    // space, which this quit cannot save.
    views::OpenSpace space;
    space.id = 4;
    space.name = "side";
    space.folder = core::path_to_utf8(folder);
    state.views.open.spaces.push_back(space);
    state.terminals.panes[1].group.space = 4;
    notes::apply_note_request(state.terminals.panes[0].note, "write", "project words");
    notes::apply_note_request(state.terminals.panes[1].note, "write", "space words");

    EXPECT_NE(driver.send(plat::ev::CloseRequested{}).kind, plat::LoopControl::Kind::Exit);
    EXPECT_TRUE(state.notes.panel.open);
    EXPECT_EQ(state.notes.panel.pane, state.terminals.panes[1].id) << "the note that stayed unsaved is shown";
    EXPECT_TRUE(state.notes.panel.warning);
    EXPECT_FALSE(state.terminals.panes[0].note.dirty) << "the project pane's note was saved with the workspace";
    core::WorkspaceLoad saved = core::load_workspace(core::path_to_utf8(folder));
    ASSERT_FALSE(saved.workspace.sessions.empty());
    ASSERT_FALSE(saved.workspace.sessions[0].nodes.empty());
    bool found = false;
    for (const core::CanvasNode& node : saved.workspace.sessions[0].nodes)
        for (const core::JsonMember& member : node.extra)
            found = found || (member.key == "note" && core::json_to_compact_text(member.value).find("project words") !=
                                                          std::string::npos);
    EXPECT_TRUE(found) << "the project pane's note is in the workspace file";

    // A space's note is not dropped: each quit shows it again, until its
    // space is saved with it.
    EXPECT_NE(driver.send(plat::ev::CloseRequested{}).kind, plat::LoopControl::Kind::Exit)
        << "quitting again leaves the space's note unsaved";
    EXPECT_EQ(state.notes.panel.pane, state.terminals.panes[1].id);
    app::dispatch(state, views::act::SaveSpace{state.terminals.panes[1].id});
    EXPECT_FALSE(state.terminals.panes[1].note.dirty);
    EXPECT_EQ(driver.send(plat::ev::CloseRequested{}).kind, plat::LoopControl::Kind::Exit)
        << "the saved space's note no longer stops the quit";
    fs::remove_all(root);
}
