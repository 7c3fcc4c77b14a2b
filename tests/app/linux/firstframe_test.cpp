// A saved project of many panes opened again from the start page, on a real
// window (SDL's off-screen video when there is no display): the frame that
// shows the project comes first, its shells after.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

#include "app/dispatch.h"
#include "app/frame.h"
#include "app/panes/pane.h"
#include "app/projectopen.h"
#include "app/spawn.h"
#include "app/uistate.h"
#include "app/viewframe.h"
#include "core/palette.h"
#include "core/path.h"
#include "plat/window.h"
#include "space/views/recent.h"
#include "ui/quorl.h"
#include "../opened.h"
#include "../tempdir.h"
#include "headless_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kSavedPanes = 16;

std::size_t started_shells(const app::App& app) {
    std::size_t started = 0;
    for (const app::Pane& pane : app.terminals.panes)
        if (pane.program.console.valid()) ++started;
    return started;
}

// Whether the views' last frame painted `text`.
bool shows(const app::App& app, std::string_view text) {
    const quorl::Ctx& ctx = *app.ui.view.ui;
    for (const quorl::PaintedText& painted : ctx.painted_texts)
        if (quorl::painted_text(ctx, painted) == text) return true;
    return false;
}

struct Reopening : testing::Test {
    TempDir dir;
    static plat::WindowHandle window;
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = plat::create_main_window("first frame test", 900, 600, 300, 200, false).window;
    }
    std::unique_ptr<app::AppHost> windowed_host() {
        auto host = test::make_headless_host(std::make_shared<std::atomic<bool>>(false), core::path_to_utf8(dir.path / "settings"));
        app::App& app = host->app;
        app.project.recent = views::load_recent(app.project.settings_dir);
        app.window.handle = window;
        app.window.focused = true;
        app.ui.view = app::new_main_view_state(window);
        app.settings.palettes = core::builtin_palettes();
        app.terminals.pane_fonts.current.pane =
            std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
        app.screen.needs_frame = true;
        return host;
    }
};

plat::WindowHandle Reopening::window;

TEST_F(Reopening, the_projects_first_frame_is_built_before_its_shells_start) {
    if (!window) GTEST_SKIP() << "no window can be made here";
    const std::filesystem::path folder = dir.path / "sixteen";
    std::filesystem::create_directories(folder);
    {
        auto host = windowed_host();
        app::open_project_folder(host->app, host->app.project, core::path_to_utf8(folder));
        ASSERT_TRUE(test::finish_opening(*host));
        while (host->app.terminals.panes.size() < kSavedPanes)
            ASSERT_EQ(app::spawn_terminal_pane(host->app, {}, {}, true), std::nullopt);
        app::start_waiting_panes(host->app);
        app::save_everything(app::workspace_sources(host->app), host->app.project);
        app::close_all_panes(host->app.terminals);
    }

    auto host = windowed_host();
    app::App& app = host->app;
    app::frame_driver(*host, plat::WindowEvent{plat::ev::Idle{}});  // the start page
    app::dispatch(app, views::act::OpenRecent{core::path_to_utf8(folder)});
    // The loop's turns as the window has them: the read's wake-up, then the
    // idle step that paints. The shells may start once a frame has shown the
    // page whole, its task box's switch and all, and not before.
    bool drawn_whole = false;
    bool first_shown = false;
    int steps = 0;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (started_shells(app) < kSavedPanes && Clock::now() < until && steps < 2000) {
        ++steps;
        app::frame_driver(*host, plat::WindowEvent{plat::ev::Wake{}});
        const std::uint64_t built = app.ui.overlay.frames_built;
        app::frame_driver(*host, plat::WindowEvent{plat::ev::Idle{}});
        if (app.ui.overlay.frames_built != built && app.project.open && !std::exchange(first_shown, true)) {
            // Its page settles in the builds before it is shown: the first
            // frame shown holds the task box, not a page still moving into place.
            EXPECT_TRUE(shows(app, "Auto")) << "the project's first frame shown lacks its task box's switch";
        }
        if (app.ui.overlay.frames_built != built && app.project.open && shows(app, "Auto")) drawn_whole = true;
        if (!drawn_whole) {
            ASSERT_EQ(started_shells(app), 0u) << "a shell started before the project's page was drawn whole, turn " << steps;
        }
    }
    EXPECT_TRUE(drawn_whole) << "the project's page never showed its task box";
    EXPECT_EQ(started_shells(app), kSavedPanes) << "the shells fill in after the page";
    app::close_all_panes(app.terminals);
}

}  // namespace
