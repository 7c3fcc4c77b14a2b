// Floats driven through the frame driver with a /bin/sh pane: its window
// takes keys while it has the focus, a smaller window gives the pane's
// console a smaller size, and its header's hide and Kill buttons act on a
// press and release over them. They need an X server: tests/e2e/zenfloat.sh
// runs them under its own with TESSALOO_TEST_DISPLAY set; elsewhere they
// are skipped.
#include "app/floats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/frame.h"
#include "core/path.h"
#include "plat/paths.h"
#include "plat/window.h"
#include "term/selection.h"
#include "tests/app/linux/headless_host.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Owns the host and hands it events one at a time, so a test decides when each step of the frame
// driver happens.
struct Driver {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<app::AppHost> host;

    explicit Driver(const fs::path& settings) : host(test::make_headless_host(flag, core::path_to_utf8(settings))) {}
    // The body runs before the members are destroyed, so the panes are closed while the host that
    // holds them still exists.
    ~Driver() { app::close_all_panes(host->app); }

    app::App& app() { return host->app; }
    // Drops whatever paint request the event left behind, so each event starts with nothing marked
    // for painting.
    void send(const plat::WindowEvent& event) {
        app::frame_driver(*host, event);
        host->app.needs_frame = false;
        host->app.dirty.reset();
    }
    // Idle turns until the condition holds or five seconds pass.
    bool settle(const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            send(plat::ev::Idle{});
            // Checked after the turn, so at least one idle turn runs even when the condition
            // already holds.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// Each grid row ends in a newline, so text that wraps at the right edge is split in two and a
// search for it fails: the tests look for short strings.
std::string screen_text(const app::Pane& pane) {
    std::string text;
    for (int y = 0; y < pane.grid.rows; ++y) text += term::row_text(pane.grid.screen.row_span(y)) + "\n";
    return text;
}

class Floats : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::env("TESSALOO_TEST_DISPLAY")) GTEST_SKIP() << "run by tests/e2e/zenfloat.sh under its own X server";
        root = fs::temp_directory_path() / ("tessaloo-floats-" + std::string(
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder's name is the same on each run of a test, so what an aborted run left there
        // is cleared first.
        fs::remove_all(root);
        fs::create_directories(root);
        driver = std::make_unique<Driver>(root / "settings");
        ASSERT_EQ(app::spawn_terminal_pane(driver->app(), {}, {}, false), std::nullopt);
        // The id is kept rather than the index, and pane() looks the index up again on each call.
        terminal = driver->app().panes.back().id;
        app::float_terminal(driver->app(), terminal);
        ASSERT_FALSE(driver->app().floats.list.empty()) << "no float window could be made";
        window = driver->app().floats.list[0].window;
    }
    // This runs after a skipped SetUp too, when there is no driver and root is empty. Otherwise
    // the driver goes first, closing its shells before their settings folder is removed.
    void TearDown() override {
        driver.reset();
        if (!root.empty()) fs::remove_all(root);
    }
    // As the tests use it, action 2 is the mouse button, with flag false for the press and true
    // for the release; action 4 is the focus, with flag true when gained; action 5 follows a
    // change of the window's size.
    void float_event(std::uint8_t action, std::int32_t x = 0, std::int32_t y = 0, std::uint8_t button = 0,
                     bool flag = false) {
        plat::ev::FloatWindow e{window, action};
        e.x = x;
        e.y = y;
        e.button = button;
        e.flag = flag;
        driver->send(e);
    }
    // Press and release both land on the middle of the rectangle: for {10, 20, 30, 8} that is (25,
    // 24).
    void click(const core::Rect& r) {
        float_event(2, r.x + r.w / 2, r.y + r.h / 2, 0, false);
        float_event(2, r.x + r.w / 2, r.y + r.h / 2, 0, true);
    }
    // The index is dereferenced unchecked, so the terminal must still be in the list; a killed one
    // is, marked as closing.
    app::Pane& pane() { return driver->app().panes[*app::pane_index(driver->app(), terminal)]; }

    fs::path root;
    std::unique_ptr<Driver> driver;
    std::uint64_t terminal = 0;
    plat::WindowHandle window;
};

TEST_F(Floats, the_focused_float_takes_the_keys_and_shows_the_output) {
    ASSERT_TRUE(driver->app().floats.list[0].layout);
    EXPECT_TRUE(app::shown_in_float(driver->app(), terminal));
    float_event(4, 0, 0, 0, true);  // its window has the focus
    // The typed line shows the sum unevaluated, so "floated-42" can only come from the shell
    // having run it.
    driver->send(plat::ev::Input{std::string("echo floated-$((40+2))")});
    driver->send(plat::ev::Input{plat::KeyCode::Enter});
    EXPECT_TRUE(driver->settle([&] { return screen_text(pane()).find("floated-42") != std::string::npos; }))
        << screen_text(pane());
    // Without the focus the keys are not the float's.
    float_event(4, 0, 0, 0, false);
    EXPECT_FALSE(app::float_key(driver->app(), std::string("x")));
}

TEST_F(Floats, a_smaller_window_resizes_the_terminal_and_its_console) {
    const int cols = pane().grid.cols, rows = pane().grid.rows;
    plat::place_window(window, {100, 100, 400, 300});
    float_event(5);
    // The new size is awaited over idle turns, and both dimensions must shrink before the shell is
    // asked for its own.
    ASSERT_TRUE(driver->settle([&] { return pane().grid.cols < cols && pane().grid.rows < rows; }));
    const int now_cols = pane().grid.cols, now_rows = pane().grid.rows;
    float_event(4, 0, 0, 0, true);
    driver->send(plat::ev::Input{std::string("stty size")});
    driver->send(plat::ev::Input{plat::KeyCode::Enter});
    // stty prints rows before columns, so a grid of 50 columns and 15 rows gives "15 50". This
    // reads the console's size, which the grid alone would not prove.
    const std::string want = std::to_string(now_rows) + " " + std::to_string(now_cols);
    EXPECT_TRUE(driver->settle([&] { return screen_text(pane()).find(want) != std::string::npos; }))
        << "want " << want << " in\n" << screen_text(pane());
}

TEST_F(Floats, hide_keeps_the_terminal_and_kill_ends_it) {
    // A copy, because the click on Kill empties the list that holds the original.
    const zen::FloatLayout layout = *driver->app().floats.list[0].layout;
    // Pressed on Kill, released on hide: nothing.
    float_event(2, layout.kill.x + 2, layout.kill.y + 2, 0, false);
    float_event(2, layout.hide.x + 2, layout.hide.y + 2, 0, true);
    EXPECT_TRUE(app::shown_in_float(driver->app(), terminal));
    click(layout.hide);
    EXPECT_FALSE(app::shown_in_float(driver->app(), terminal));
    ASSERT_EQ(driver->app().floats.list.size(), 1u);  // the record stays
    EXPECT_FALSE(pane().closing);
    app::float_terminal(driver->app(), terminal);
    EXPECT_TRUE(app::shown_in_float(driver->app(), terminal));
    // Planted so that the kill has an entry to remove; its value plays no part.
    driver->app().zen_states[terminal] = false;
    click(layout.kill);
    EXPECT_TRUE(driver->app().floats.list.empty());
    EXPECT_FALSE(driver->app().zen_states.contains(terminal));
    EXPECT_TRUE(pane().closing);
}

}  // namespace

namespace {

TEST_F(Floats, the_folder_chip_opens_the_folder_list_and_a_second_click_closes_it) {
    const zen::FloatLayout layout = *driver->app().floats.list[0].layout;
    click(layout.chip);
    ASSERT_TRUE(driver->app().floats.folder_layer);
    EXPECT_EQ(driver->app().floats.folder_terminal, terminal);
    driver->send(plat::ev::Idle{});  // its first frame opens the list
    ASSERT_TRUE(driver->app().floats.folder_layer);
    EXPECT_TRUE(driver->app().floats.folder_layer->folder_search->popup_open);
    // The same chip is clicked again while the list is open. A press that closed it followed by a
    // release that reopened it would fail the check below.
    click(layout.chip);
    EXPECT_FALSE(driver->app().floats.folder_layer);
}

}  // namespace
