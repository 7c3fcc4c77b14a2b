// The frame driver at rest, on a real window (SDL's off-screen video when
// there is no display): one pane at its prompt, the window focused, no
// output and no pointer. The marker's clocks are moved by hand, so no test
// waits for time to pass.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "app/frame.h"
#include "app/panes/cardpaint.h"
#include "app/panes/pane.h"
#include "app/panes/termpaint.h"
#include "app/uistate.h"
#include "core/palette.h"
#include "plat/window.h"
#include "term/vt.h"
#include "../tempdir.h"
#include "headless_host.h"

namespace {

using Clock = std::chrono::steady_clock;

struct AtRest : testing::Test {
    TempDir settings;
    std::unique_ptr<app::AppHost> host;
    app::App* app = nullptr;

    static plat::WindowHandle window;
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = plat::create_main_window("rest test", 900, 600, 300, 200, false).window;
    }

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no window can be made here";
        host = test::make_headless_host(std::make_shared<std::atomic<bool>>(false), settings.path.string());
        app = &host->app;
        app->window.handle = window;
        app->window.focused = true;
        app->ui.view = app::new_main_view_state(window);
        app->settings.palettes = core::builtin_palettes();
        app->terminals.pane_fonts.current.pane =
            std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
        app::Pane pane;
        pane.id = 1;
        pane.fade = {1, 1, 0, 0};  // fully shown
        pane.grid = term::new_terminal(80, 24);
        term::vt_parse(pane.grid, "\x1b]133;A\x07   ");  // at the prompt: the marker shows
        app->terminals.panes.push_back(std::move(pane));
        app->terminals.focused = 0;
        app->terminals.layout_changed = true;
        app->screen.needs_frame = true;
    }
    plat::LoopControl idle() { return app::frame_driver(*host, plat::WindowEvent{plat::ev::Idle{}}); }
    // Idle steps until the views stop asking for frames (their start-up
    // fades); false when they never do.
    bool settle() {
        for (int i = 0; i < 2000; ++i) {
            if (!app->ui.next_frame && !app->ui.overlay.dirty) return true;
            if (app->ui.next_frame) app->ui.next_frame = Clock::now();  // the frame it asked for is due
            idle();
        }
        return false;
    }
};

plat::WindowHandle AtRest::window;

TEST_F(AtRest, the_moving_marker_repaints_only_itself_and_stops_after_its_rest_time) {
    idle();
    ASSERT_TRUE(settle()) << "the views never came to rest";
    ASSERT_TRUE(app->screen.caret_marker) << "the focused prompt's marker moves after the start";
    const core::Rect marker = *app->screen.caret_marker;

    // A tick of the marker: a frame of its cell alone, the views not built again.
    const std::uint64_t draws = app->screen.draws, built = app->ui.overlay.frames_built;
    app->screen.caret_tick = Clock::now();
    const plat::LoopControl ticking = idle();
    EXPECT_EQ(app->screen.draws, draws + 1);
    EXPECT_EQ(app->ui.overlay.frames_built, built) << "a marker tick builds no views' frame";
    EXPECT_EQ(ticking.kind, plat::LoopControl::Kind::WaitUntil) << "the next tick is due";
    ASSERT_TRUE(app->screen.caret_marker);
    EXPECT_EQ(*app->screen.caret_marker, marker);

    // Its rest time passes: one last frame draws it still, then nothing.
    app->screen.caret_stirred = Clock::now() - app::caret_rest;
    idle();
    EXPECT_EQ(app->screen.draws, draws + 2);
    EXPECT_FALSE(app->screen.caret_marker) << "the still marker asks for no frames";
    const std::uint64_t resting = app->screen.draws;
    for (int i = 0; i < 100; ++i) {
        const plat::LoopControl answer = idle();
        ASSERT_EQ(answer.kind, plat::LoopControl::Kind::Wait) << "at rest the loop sleeps without a deadline (step " << i << ")";
    }
    EXPECT_EQ(app->screen.draws, resting) << "no frame at rest";
    EXPECT_EQ(app->ui.overlay.frames_built, built) << "no views' frame at rest";

    // The window's focus coming back stirs it: the marker moves again.
    app::frame_driver(*host, plat::WindowEvent{plat::ev::Focus{true}});
    app->screen.needs_frame = true;
    EXPECT_EQ(idle().kind, plat::LoopControl::Kind::WaitUntil);
    EXPECT_TRUE(app->screen.caret_marker);
}

TEST_F(AtRest, with_the_statistics_line_a_rest_wakes_once_a_second_and_draws_nothing) {
    idle();
    ASSERT_TRUE(settle()) << "the views never came to rest";
    app->screen.caret_stirred = Clock::now() - app::caret_rest;
    idle();  // the marker drawn still
    ASSERT_FALSE(app->screen.caret_marker);
    host->stats = true;
    const std::uint64_t built = app->ui.overlay.frames_built;
    for (int i = 0; i < 20; ++i) {
        host->stats_stamp = Clock::now() - std::chrono::seconds(1);  // a line is due
        const plat::LoopControl answer = idle();
        ASSERT_EQ(answer.kind, plat::LoopControl::Kind::WaitUntil) << "step " << i;
        EXPECT_EQ(answer.deadline, host->stats_stamp + std::chrono::seconds(1)) << "the next line's second (step " << i << ")";
        EXPECT_EQ(app->screen.draws, 0u) << "the line counts no frame at rest (step " << i << ")";
    }
    EXPECT_EQ(app->ui.overlay.frames_built, built) << "no views' frame at rest";

    // An event ends the rest: the step looks at the App again.
    app::frame_driver(*host, plat::WindowEvent{plat::ev::Focus{true}});
    app->screen.needs_frame = true;
    idle();
    EXPECT_GE(app->screen.draws, 1u);
    EXPECT_TRUE(app->screen.caret_marker) << "the focus stirred the marker";
}

}  // namespace
