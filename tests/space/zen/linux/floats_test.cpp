// Floats over a test host whose one terminal is /bin/sh in a real
// pseudo-console: its window takes keys while it has the focus, a smaller
// window gives the terminal's console a smaller size, and its header's
// hide and Kill buttons act on a press and release over them. They need
// an X server: tests/e2e/zenfloat.sh runs them under its own with
// TESSALOO_TEST_DISPLAY set; elsewhere they are skipped.
#include "space/zen/floats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "core/palette.h"
#include "core/path.h"
#include "plat/paths.h"
#include "plat/pty.h"
#include "plat/window.h"
#include "space/zen/notchmode.h"
#include "space/zen/state.h"
#include "term/reflow.h"
#include "term/selection.h"
#include "term/vt.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The host's one terminal: a shell in a pseudo-console, its output read on
// a thread of its own and parsed into the grid on the test's thread.
struct ShellTerminal {
    // An arbitrary id; the callbacks below treat any other id as a terminal that does not exist.
    static constexpr std::uint64_t kId = 7;
    term::Terminal grid = term::new_terminal(80, 24);
    std::optional<term::CellSelection> selection;
    float scroll = 0, scroll_target = 0;
    bool closing = false;
    plat::PaneProcess process;
    // Guards arrived, the one member that the reader thread and the test's thread both touch. The
    // grid needs no lock because it is parsed and read on the test's thread.
    std::mutex mutex;
    std::string arrived;  // read, not parsed yet
    std::thread reader;

    // On failure it returns with no reader started, and running() reports that through the thread
    // being joinable. The thread captures this, so the object must stay at one address while the
    // thread runs; the fixture holds it by unique_ptr.
    explicit ShellTerminal(const fs::path& folder) {
        plat::PaneLaunch launch;
        launch.program = "/bin/sh";
        launch.folder = core::path_to_utf8(folder);
        auto started = plat::open_pseudo_console(launch);
        if (!started) return;
        process = std::move(*started);
        reader = std::thread([this] {
            char buffer[4096];
            // A read of zero bytes ends the loop and the thread, which is what the join in the
            // destructor waits for.
            while (const std::size_t got = process.output.read(buffer, sizeof buffer)) {
                const std::lock_guard lock(mutex);
                arrived.append(buffer, got);
            }
        });
    }
    ~ShellTerminal() {
        // The console is closed first so that the reader's blocking read can end; joining before
        // that would wait on a shell that is still running. The process is waited for last, if one
        // was started.
        process.console.close();
        if (reader.joinable()) reader.join();
        if (process.process.valid()) process.process.wait();
    }
    bool running() const { return reader.joinable(); }
    // Parses what the shell printed; true when anything came.
    bool take_output() {
        std::string bytes;
        {
            // Swapping keeps the lock short: the parsing below runs without it, so the reader can
            // go on storing output.
            const std::lock_guard lock(mutex);
            bytes.swap(arrived);
        }
        if (bytes.empty()) return false;
        term::vt_parse(grid, bytes);
        // Parsing can leave answers to the program's queries in reply. They go back as input and
        // are cleared at once, or the next turn would send them again.
        if (!grid.reply.empty()) {
            process.input.write(grid.reply);
            grid.reply.clear();
        }
        return true;
    }
};

// A host whose terminals are that one shell; the main window is none.
zen::ZenHost shell_host(ShellTerminal& shell, const fs::path& folder) {
    // Once closing is set, the one terminal counts as gone for the callbacks that use this check,
    // although terminals() still lists it with its closing flag. The lambdas hold a reference to
    // the shell, so it must outlive each use of the host.
    const auto live = [&shell](std::uint64_t id) { return id == ShellTerminal::kId && !shell.closing; };
    zen::ZenHost host;
    host.terminals = [&shell] {
        return std::vector<zen::TerminalFacts>{
            {ShellTerminal::kId, shell.closing, false, agents::AgentKind::None, false, false}};
    };
    host.terminal = [&shell, live](std::uint64_t id) -> std::optional<zen::TerminalView> {
        if (!live(id)) return std::nullopt;
        return zen::TerminalView{shell.grid, shell.selection, shell.scroll, shell.scroll_target, agents::AgentKind::None,
                                 std::nullopt, std::nullopt};
    };
    host.folder = [live, folder](std::uint64_t id) -> std::optional<std::string> {
        if (!live(id)) return std::nullopt;
        return core::path_to_utf8(folder);
    };
    host.title = [](std::uint64_t) { return std::string("sh"); };
    host.space_name = [](std::uint64_t) { return std::optional<std::string>(); };
    // Input sent this way also brings the view back to the live screen: both scroll values and the
    // grid's offset go to 0 together. The write callback below passes the bytes on and leaves the
    // scroll alone.
    host.send = [&shell, live](std::uint64_t id, std::string_view bytes) {
        if (!live(id)) return;
        shell.scroll = shell.scroll_target = 0;
        shell.grid.view_offset = 0;
        shell.process.input.write(bytes);
    };
    host.write = [&shell, live](std::uint64_t id, std::string_view bytes) {
        if (live(id)) shell.process.input.write(bytes);
    };
    host.resize = [&shell, live](std::uint64_t id, int cols, int rows) {
        if (!live(id)) return;
        // The grid and the pseudo-console must get the same size, or the shell would lay out its
        // lines for a width the grid does not have. The selection is dropped because its cells
        // belong to the old layout.
        term::grid_resize(shell.grid, cols, rows);
        shell.selection.reset();
        shell.process.console.resize(static_cast<std::uint32_t>(cols), static_cast<std::uint32_t>(rows));
    };
    // The picture is not what these tests look at: the grid is left unpainted.
    host.paint = [](std::uint64_t, render::Canvas&, render::SizedFont&, const core::TerminalPalette&,
                    const zen::GridPaint&) {};
    host.seen = [](std::uint64_t) {};
    host.focus = [](std::uint64_t) {};
    // Sets a flag and leaves the process running; the shell itself ends in the ShellTerminal
    // destructor. Tests read the flag to tell a killed terminal from a hidden one.
    host.end = [&shell, live](std::uint64_t id) {
        if (live(id)) shell.closing = true;
    };
    host.new_terminal = [](std::optional<std::string>) -> std::expected<std::uint64_t, std::string> {
        return std::unexpected(std::string("this host has one terminal"));
    };
    host.cd_command = [](std::string_view path) { return "cd '" + std::string(path) + "'\r"; };
    host.modifiers = [] { return plat::ev::Modifiers{}; };
    host.key_event = [](const zen::Key& key) {
        views::KeyEvent event;
        if (const auto* text = std::get_if<std::string>(&key)) event.key = *text;
        else event.key = views::PickerKey::Insert;
        return event;
    };
    // Text is sent unchanged and Enter becomes a carriage return, as a terminal sends it. Other
    // keys give an empty string, so a test that needs arrows or Escape must extend this first.
    host.encode_key = [](const zen::Key& key, bool) {
        if (const auto* text = std::get_if<std::string>(&key)) return *text;
        return std::string(std::get<plat::KeyCode>(key) == plat::KeyCode::Enter ? "\r" : "");
    };
    // No key counts as a shortcut by default; one test replaces this callback to claim some.
    host.shortcut = [](const zen::Key&, bool) { return zen::FloatShortcut::None; };
    host.composition = [] { return std::string(); };
    host.terminal_font = [](float scale) { return render::load_mono_font(14 * scale); };
    host.pane_font = [] { return static_cast<render::SizedFont*>(nullptr); };
    host.palettes = []() -> const core::PaletteSet& { return core::builtin_palettes(); };
    host.theme = [] { return core::kThemeDark; };
    host.colours = [] {
        const core::TerminalPalette& p = core::builtin_palettes()[core::kThemeDark];
        return views::UiColours{p.background, p.foreground, p.cursor, p.selection, p.ui_background,
                                p.header_background, p.ui_foreground, p.border, p.accent, p.on_accent, p.muted,
                                p.green};
    };
    host.ui_scale = [] { return 1.0f; };
    host.main_window = [] { return plat::WindowHandle{}; };
    host.window_place = [] { return zen::WindowPlace{}; };
    host.ask = [](const zen::ZenRequest&) {};
    host.step_aside = [] { return false; };
    host.hide_window = [] {};
    host.notch_at_bottom = [] { return false; };
    host.settings_dir = [] { return std::string(); };
    host.autostart = [](bool) {};
    host.starts_with_system = [] {};
    host.notice = [](std::string) {};
    host.repaint = [] {};
    host.now = [] { return Clock::now(); };
    return host;
}

// Joins the rows of the screen, without the scroll-back. Text that has scrolled off the top is not
// found here, and a text wrapped over two rows has a line break in it.
std::string screen_text(const term::Terminal& grid) {
    std::string text;
    for (int y = 0; y < grid.rows; ++y) text += term::row_text(grid.screen.row_span(y)) + "\n";
    return text;
}

class Floats : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but gtest still calls TearDown, which
        // therefore has to cope with an empty root and no shell.
        if (!plat::env("TESSALOO_TEST_DISPLAY")) GTEST_SKIP() << "run by tests/e2e/zenfloat.sh under its own X server";
        // The test's name is part of the folder, so different tests do not share one, and the
        // removal below clears what an aborted run left behind.
        root = fs::temp_directory_path() / ("tessaloo-floats-" + std::string(
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        shell = std::make_unique<ShellTerminal>(root);
        ASSERT_TRUE(shell->running()) << "/bin/sh could not start";
        host = shell_host(*shell, root);
        // Opens the float on the test's terminal; the tests rely on it being the first record in
        // the list and on its window being kept in window for the events they send.
        zen::float_terminal(zen, terminal, host);
        ASSERT_FALSE(zen.floats.list.empty()) << "no float window could be made";
        window = zen.floats.list[0].window;
    }
    void TearDown() override {
        // Windows go first, then the shell, then its folder: the shell is running in that folder
        // until reset() has closed the console and waited for the process.
        for (const zen::FloatRecord& record : zen.floats.list) plat::destroy_window(record.window);
        zen.floats.list.clear();
        shell.reset();
        if (!root.empty()) fs::remove_all(root);
    }
    // One idle turn: the shell's output reaches the grid and the floats repaint.
    void idle() {
        // Output has to be parsed and the float marked dirty before the tick, so that the same
        // turn can show it.
        if (shell->take_output()) zen::mark_float_dirty(zen, terminal);
        zen::tick_floats(zen, Clock::now(), host);
    }
    // Idle turns until the condition holds or five seconds pass.
    bool settle(const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            // A turn runs before each check, so the condition sees output that has just come in.
            // The short sleep gives the shell time to run without spinning.
            idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Feeds an event in as if the window had sent it. As the tests use it, a button event with
    // flag false is a press and with flag true a release, and a focus event's flag says whether
    // the window has the focus.
    void float_event(std::uint8_t action, std::int32_t x = 0, std::int32_t y = 0, std::uint8_t button = 0,
                     bool flag = false) {
        plat::ev::FloatWindow e{window, action};
        e.x = x;
        e.y = y;
        e.button = button;
        e.flag = flag;
        zen::apply_float_event(zen, e, host);
    }
    void key(const zen::Key& key) { zen::float_key(zen, key, host); }
    void wheel(float notches, std::int32_t x, std::int32_t y) {
        plat::ev::FloatWindow e{window, 3};
        e.delta = notches;
        e.x = x;
        e.y = y;
        zen::apply_float_event(zen, e, host);
    }
    // Fills the scroll-back with the shell's numbered lines.
    void fill_scrollback() {
        // Focus comes first, since float_key turns keys away without it. The 300 lines are far
        // more than the screen holds, so over 100 must end up in the scroll-back.
        float_event(4, 0, 0, 0, true);
        key(std::string("seq 1 300"));
        key(plat::KeyCode::Enter);
        ASSERT_TRUE(settle([&] { return pane().grid.scrollback.size() > 100; })) << screen_text(pane().grid);
    }
    void click(const core::Rect& r) {
        // Press and release land on the same middle point, because a button acts only when both
        // are over it.
        float_event(2, r.x + r.w / 2, r.y + r.h / 2, 0, false);
        float_event(2, r.x + r.w / 2, r.y + r.h / 2, 0, true);
    }
    ShellTerminal& pane() { return *shell; }

    fs::path root;
    std::unique_ptr<ShellTerminal> shell;
    zen::ZenState zen;
    zen::ZenHost host;
    // A short name for the shell's id, which the zen functions and maps take as the terminal's
    // key.
    const std::uint64_t terminal = ShellTerminal::kId;
    plat::WindowHandle window;
};

TEST_F(Floats, the_focused_float_takes_the_keys_and_shows_the_output) {
    ASSERT_TRUE(zen.floats.list[0].layout);
    EXPECT_TRUE(zen::shown_in_float(zen, terminal));
    float_event(4, 0, 0, 0, true);  // its window has the focus
    // The sum makes the check honest: the echoed command line shows $((40+2)), so "floated-42" can
    // appear only after the shell has run the command.
    key(std::string("echo floated-$((40+2))"));
    key(plat::KeyCode::Enter);
    EXPECT_TRUE(settle([&] { return screen_text(pane().grid).find("floated-42") != std::string::npos; }))
        << screen_text(pane().grid);
    // Without the focus the keys are not the float's.
    float_event(4, 0, 0, 0, false);
    // False says that the float did not take the key.
    EXPECT_FALSE(zen::float_key(zen, std::string("x"), host));
}

TEST_F(Floats, a_smaller_window_resizes_the_terminal_and_its_console) {
    const int cols = pane().grid.cols, rows = pane().grid.rows;
    plat::place_window(window, {100, 100, 400, 300});
    // Tells the floats that the window has changed. The grid's new size is then awaited over idle
    // turns instead of being expected at once.
    float_event(5);
    ASSERT_TRUE(settle([&] { return pane().grid.cols < cols && pane().grid.rows < rows; }));
    const int now_cols = pane().grid.cols, now_rows = pane().grid.rows;
    float_event(4, 0, 0, 0, true);
    key(std::string("stty size"));
    key(plat::KeyCode::Enter);
    // stty prints rows before columns, so a grid of 50 columns and 15 rows must show "15 50". The
    // numbers come from the console itself, which proves that the resize went beyond the grid.
    const std::string want = std::to_string(now_rows) + " " + std::to_string(now_cols);
    EXPECT_TRUE(settle([&] { return screen_text(pane().grid).find(want) != std::string::npos; }))
        << "want " << want << " in\n" << screen_text(pane().grid);
}

TEST_F(Floats, hide_keeps_the_terminal_and_kill_ends_it) {
    // A copy, because killing removes the record it came from. The same rectangles are used again
    // after the float has been hidden and reopened.
    const zen::FloatLayout layout = *zen.floats.list[0].layout;
    // Pressed on Kill, released on hide: nothing.
    float_event(2, layout.kill.x + 2, layout.kill.y + 2, 0, false);
    float_event(2, layout.hide.x + 2, layout.hide.y + 2, 0, true);
    EXPECT_TRUE(zen::shown_in_float(zen, terminal));
    click(layout.hide);
    EXPECT_FALSE(zen::shown_in_float(zen, terminal));
    ASSERT_EQ(zen.floats.list.size(), 1u);  // the record stays
    EXPECT_FALSE(pane().closing);
    zen::float_terminal(zen, terminal, host);
    EXPECT_TRUE(zen::shown_in_float(zen, terminal));
    // Adds an entry so that its removal can be seen; the check below asks whether the key exists,
    // not whether its value is true.
    zen.agent_busy[terminal] = false;
    click(layout.kill);
    EXPECT_TRUE(zen.floats.list.empty());
    EXPECT_FALSE(zen.agent_busy.contains(terminal));
    EXPECT_TRUE(pane().closing);
}

TEST_F(Floats, the_folder_chip_opens_the_folder_list_and_a_second_click_closes_it) {
    const zen::FloatLayout layout = *zen.floats.list[0].layout;
    click(layout.chip);
    ASSERT_TRUE(zen.floats.folder_layer);
    EXPECT_EQ(zen.floats.folder_terminal, terminal);
    idle();  // its first frame opens the list
    ASSERT_TRUE(zen.floats.folder_layer);
    EXPECT_TRUE(zen.floats.folder_layer->folder_search->popup_open);
    // The chip has to close the list it opened. If the click closed the list and then opened a new
    // one, folder_layer would still be set.
    click(layout.chip);
    EXPECT_FALSE(zen.floats.folder_layer);
}

TEST_F(Floats, the_wheel_moves_the_target_and_the_shown_scroll_glides_after_it) {
    fill_scrollback();
    const zen::FloatLayout layout = *zen.floats.list[0].layout;
    // Two notches at three lines each give 6. The target and the grid's offset take that value at
    // once, while the shown scroll stays at 0 until idle turns move it.
    wheel(2, layout.text.x + 10, layout.text.y + 10);
    EXPECT_EQ(pane().scroll_target, 6.0f) << "three lines a notch";
    EXPECT_EQ(pane().grid.view_offset, 6u);
    EXPECT_EQ(pane().scroll, 0.0f) << "the shown rows jumped instead of gliding";
    // Exact equality is meant: the glide has to land on the target, not just come close to it.
    EXPECT_TRUE(settle([&] { return pane().scroll == pane().scroll_target; })) << pane().scroll;
    EXPECT_EQ(pane().scroll, 6.0f);
}

TEST_F(Floats, dragging_the_scroll_thumb_scrolls_and_selects_nothing) {
    fill_scrollback();
    // One more turn lets the float catch up with the filled scroll-back before its layout is read.
    idle();
    const zen::FloatLayout layout = *zen.floats.list[0].layout;
    // The scroll-back's length is the furthest the view can go, so the scroll should run from 0 on
    // the live screen to this value at the top.
    const float back = static_cast<float>(pane().grid.scrollback.size());
    // The thumb sits at the bottom of its column on the live screen: a press
    // at the column's top takes the thumb there, fully back.
    const std::int32_t column = layout.text.x + layout.text.w - zen::float_px(5, layout.scale);
    float_event(2, column, layout.text.y + 2, 0, false);
    EXPECT_EQ(pane().scroll, back);
    EXPECT_EQ(pane().scroll_target, back);
    // While the thumb is held the shown scroll follows the pointer directly, so the value is
    // checked without any idle turn in between, unlike the wheel's glide.
    float_event(0, column, layout.text.y + layout.text.h - 2);  // dragged to the bottom
    EXPECT_EQ(pane().scroll, 0.0f);
    EXPECT_EQ(pane().grid.view_offset, 0u);
    float_event(0, column, layout.text.y + layout.text.h / 2);
    EXPECT_GT(pane().scroll, 0.0f);
    EXPECT_LT(pane().scroll, back);
    float_event(2, column, layout.text.y + layout.text.h / 2, 0, true);
    EXPECT_FALSE(pane().selection) << "the drag selected text";
    EXPECT_FALSE(zen.floats.list[0].thumb_grab);
    // Released, the pointer's moves no longer scroll.
    const float kept = pane().scroll;
    float_event(0, column, layout.text.y + 2);
    EXPECT_EQ(pane().scroll, kept);
}

TEST_F(Floats, a_key_the_main_window_keeps_for_itself_reaches_the_terminal) {
    // As Ctrl+Shift+F (the main window's find) would be.
    host.shortcut = [](const zen::Key& key, bool) {
        // The typed command starts with "echo", so it is reported as a shortcut of the main
        // window. The float must still send it on, and "other-42" shows that the shell received
        // it.
        const auto* text = std::get_if<std::string>(&key);
        return text && text->starts_with("echo") ? zen::FloatShortcut::Other : zen::FloatShortcut::None;
    };
    float_event(4, 0, 0, 0, true);
    key(std::string("echo other-$((6*7))"));
    key(plat::KeyCode::Enter);
    EXPECT_TRUE(settle([&] { return screen_text(pane().grid).find("other-42") != std::string::npos; }))
        << screen_text(pane().grid);
}

TEST_F(Floats, turning_zen_mode_off_closes_the_floats_and_keeps_their_terminals) {
    // Set directly so that the toggle below turns the mode off. The float closes with it, but
    // closing stays false because the terminal was not ended.
    zen.mode = true;
    zen::toggle_zen_mode(zen, host);
    EXPECT_FALSE(zen.mode);
    EXPECT_TRUE(zen.floats.list.empty());
    EXPECT_FALSE(zen::shown_in_float(zen, terminal));
    EXPECT_FALSE(pane().closing);
    EXPECT_FALSE(zen.floats.keyboard);
}

}  // namespace
