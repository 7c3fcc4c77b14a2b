// Pane and window requests with /bin/sh panes.
#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/spawn.h"
#include "app/app.h"
#include "app/project/project.h"
#include "space/views/spaces.h"
#include "core/file.h"
#include "core/path.h"
#include "plat/paths.h"
#include "term/vt.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A project window with no screen, whose settings and folders all sit under one temporary root.
// project and views refer into this object's own app, so a test uses it in place and does not copy
// it.
struct Window {
    fs::path root = make_unique_temp_folder("tessaloo-dispatch");
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    app::Project& project = app.project;
    views::SpacesState& views = app.views.open;
    Window() {
        fs::create_directories(root / "a");
        fs::create_directories(root / "space");
        // config() reads from this same folder, so settings saved by a dispatch land where the
        // tests look.
        plat::set_env("TESSALOO_DIR", core::path_to_utf8(root / "settings"));
        app.wake = channel.wake;
        app.settings.derived.shell = "/bin/sh";
    }
    // Panes are closed first, while the folders their shells may be running in still exist.
    // Unsetting the variable keeps later tests in the same process from inheriting a removed
    // folder.
    ~Window() {
        app::close_all_panes(app.terminals);
        plat::set_env("TESSALOO_DIR", std::nullopt);
        fs::remove_all(root);
    }
    // A failed ASSERT here returns from panes() only, so the calling test goes on with fewer panes
    // than it asked for.
    void panes(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(app::spawn_terminal_pane(app, {}, {}, true), std::nullopt);
    }
    // A file that is missing or cannot be read gives an empty string, so an empty result before
    // any save means nothing was written.
    std::string config() const {
        auto text = core::read_file(core::path_to_utf8(root / "settings" / "config.toml"));
        return text ? *text : std::string();
    }
};

}  // namespace

TEST(Dispatch, pages_of_the_project_panes) {
    Window w;
    w.panes(6);
    w.app.settings.derived.four_per_screen = true;
    app::dispatch(w.app, views::act::ShowPage{1});
    EXPECT_EQ(w.app.terminals.focused, 4u);  // the fifth pane starts page 1
    // A remembered pane wins over the page's first one: page 1 holds panes 4 and 5, so focus goes
    // to 5 instead of 4.
    w.views.project_remembered_pane = w.app.terminals.panes[5].id;
    app::dispatch(w.app, views::act::ShowPage{1});
    EXPECT_EQ(w.app.terminals.focused, 5u);
    w.app.settings.derived.four_per_screen = false;
    app::dispatch(w.app, views::act::ShowPage{3});  // past the end
    EXPECT_EQ(w.app.terminals.focused, 5u);
    w.app.terminals.panes[0].closing = true;  // closing panes are not on a page
    app::dispatch(w.app, views::act::ShowPage{0});
    // The index counts the whole list, where closing pane 0 keeps its slot, so page 0 starts at 1.
    EXPECT_EQ(w.app.terminals.focused, 1u);
}

TEST(Dispatch, layout_and_settings_picks_are_saved_but_zen_rows_are_not) {
    Window w;
    app::dispatch(w.app, views::act::SetSettingChoice{10, 1});
    EXPECT_EQ(w.app.settings.choices[10], 1u);
    // This check has to come before the dispatches below, which do write to the file.
    EXPECT_EQ(w.config(), "");  // left to the Zen settings
    app::dispatch(w.app, views::act::SetTerminalsPerWindow{views::act::TerminalsPerWindow::Four});
    EXPECT_NE(w.config().find("per_window = 4"), std::string::npos) << w.config();
    app::dispatch(w.app, views::act::SetTheme{0});
    EXPECT_NE(w.config().find("theme = \"light\""), std::string::npos) << w.config();
    app::dispatch(w.app, views::act::SetSettingChoice{2, 0});
    const std::string text = w.config();
    const std::size_t at = text.find("line_height = 0");
    ASSERT_NE(at, std::string::npos) << text;
    // The searched text is 15 characters long, so this is the character right after the 0.
    EXPECT_NE(text[at + 15], '.') << text;  // written as 0, not 0.0
}

TEST(Dispatch, a_new_terminal_opens_where_the_view_says) {
    Window w;
    app::PaneSpec spec;
    spec.folder = core::path_to_utf8(w.root / "a");
    ASSERT_EQ(app::spawn_terminal_pane(w.app, spec, {}, false), std::nullopt);
    app::dispatch(w.app, views::act::NewTerminal{});
    ASSERT_EQ(w.app.ui.notice, std::nullopt);  // a problem is the notice while no views show toasts
    ASSERT_EQ(w.app.terminals.panes.size(), 2u);
    EXPECT_EQ(w.app.terminals.focused, 1u);
    EXPECT_EQ(w.app.terminals.panes[1].start_folder, core::path_to_utf8(w.root / "a"));  // the focused pane's folder

    w.views.spaces.push_back({std::nullopt, "s", core::path_to_utf8(w.root / "space"), 9, true});
    w.views.space_view = true;
    w.views.active_space = 9;
    // Five requests are more than the space holds. The refused ones add no pane, so the last pane
    // in the list is still one of the space's.
    for (int i = 0; i < 5; ++i) app::dispatch(w.app, views::act::NewTerminal{});
    std::size_t in_space = 0;
    for (const auto& pane : w.app.terminals.panes) in_space += pane.group.space == 9u;
    EXPECT_EQ(in_space, views::max_space_panes);  // a full space takes no more
    EXPECT_FALSE(w.views.spaces[0].maximized);
    EXPECT_EQ(w.app.terminals.panes.back().start_folder, core::path_to_utf8(w.root / "space"));
    EXPECT_EQ(w.views.spaces[0].remembered_pane, w.app.terminals.panes.back().id);
}

TEST(Dispatch, panes_are_focused_cleared_and_closed_and_the_window_asked_to_close) {
    Window window;
    window.panes(2);
    // What went wrong, shown as the notice while no views show toasts.
    auto apply = [&](const app::Action& action) {
        app::dispatch(window.app, action);
        return window.app.ui.notice;
    };
    // FocusPane takes a position in the list, while the clear and close requests below take a
    // pane's id.
    EXPECT_EQ(apply(app::FocusPane{1}), std::nullopt);
    EXPECT_EQ(window.app.terminals.focused, 1u);
    EXPECT_EQ(window.views.project_remembered_pane, window.app.terminals.panes[1].id);

    app::Pane& pane = window.app.terminals.panes[1];
    // The text goes straight into the grid, so there is no shell output to wait for; 100 lines
    // overflow the screen and push the oldest into scrollback.
    for (int i = 0; i < 100; ++i) term::vt_parse(pane.grid, "old output\r\n");
    ASSERT_FALSE(pane.grid.scrollback.empty());
    apply(views::act::ClearTerminal{window.app.terminals.panes[1].id});
    EXPECT_TRUE(window.app.terminals.panes[1].grid.scrollback.empty());

    apply(views::act::CloseTerminal{window.app.terminals.panes[1].id});
    // Closing only marks the pane here: it stays in the list at index 1, and focus moves to the
    // live pane 0.
    EXPECT_TRUE(window.app.terminals.panes[1].closing);
    EXPECT_EQ(window.app.terminals.focused, 0u);

    window.views.project_maximized = true;
    apply(app::LeaveMaximized{true});
    EXPECT_TRUE(window.views.project_maximized) << "the keep flag leaves it";
    apply(app::LeaveMaximized{});
    EXPECT_FALSE(window.views.project_maximized);

    EXPECT_FALSE(window.app.window.close_requested);
    apply(views::act::WindowRequest{views::act::WindowCode::Close});  // the title bar's close
    EXPECT_TRUE(window.app.window.close_requested);
}

TEST(Dispatch, a_font_setting_rebuilds_the_pane_fonts) {
    Window window;
    app::rebuild_pane_fonts(window.app.terminals.pane_fonts, app::font_builders(window.app.settings.choices), 1, window.app.terminals.zoom_step);
    // Kept as a number, since the dispatch rebuilds the fonts and the old height could not be read
    // back afterwards.
    const std::int32_t before = window.app.terminals.pane_fonts.current.pane->line_height;
    app::dispatch(window.app, views::act::SetSettingChoice{1, 5});  // size 150 %
    ASSERT_TRUE(window.app.terminals.pane_fonts.current.pane);
    EXPECT_GT(window.app.terminals.pane_fonts.current.pane->line_height, before);
    EXPECT_NE(window.config().find("font_size"), std::string::npos);
}
