/*
 * Tests the work done between frames: parsing waiting pane output within a time budget, marking
 * the part of the window to repaint, and applying events sent from other threads. Window builds an
 * App whose panes read from buffers that the test fills. The event tests then move that App into
 * an AppHost, send through its wake handle and drain on the test's own thread, since sending alone
 * does not change the App.
 */
#include "app/frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/layout.h"
#include "app/app.h"
#include "plat/paths.h"
#include "plat/zenpipe.h"
#include "tests/plat/env_fixture.h"
#include "space/zen/pipe.h"
#include "term/outbuf.h"
#include "term/selection.h"

namespace {

using Clock = std::chrono::steady_clock;

// An App with a 1280 x 800 window and panes whose output the test writes.
struct Window {
    app::App app;
    // output[i] is the buffer of panes[i]. The test shares ownership, so it can go on writing
    // after the pane has taken its hold.
    std::vector<std::shared_ptr<term::PaneOutputBuffer>> output;

    explicit Window(std::size_t panes) {
        app.settings.palettes = core::builtin_palettes();
        app.screen.frame_width = 1280;
        app.screen.frame_height = 800;
        // The repaint rectangles are measured in this font's line height and cell width, so a pane
        // font must exist before any output is parsed.
        app.terminals.pane_fonts.current.pane =
            std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
        for (std::size_t i = 0; i < panes; ++i) {
            app::Pane pane;
            // Ids start at 10 so they cannot be confused with indexes: the second pane is 11.
            pane.id = 10 + i;
            pane.grid = term::new_terminal(80, 24);
            output.push_back(std::make_shared<term::PaneOutputBuffer>());
            pane.program.output = term::PaneOutputHold(output.back());
            app.terminals.panes.push_back(std::move(pane));
        }
        // Cleared last, so that a frame asked for later comes from the code under test and not
        // from this setup.
        app.screen.needs_frame = false;
    }
    std::string row(std::size_t pane, int y) const {
        std::string text = term::row_text(app.terminals.panes[pane].grid.screen.row_span(y));
        // Trailing blanks are dropped. On a blank row find_last_not_of gives npos, and npos + 1
        // wraps to 0, which yields an empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    core::Rect card(std::size_t pane) const {
        for (const app::PaneCard& c : app::app_pane_cards(app))
            if (c.pane == pane) return c.card;
        return {};
    }
};

// A function rather than a constant, so the hour counts from each call and the budget cannot run
// out during a test.
const auto later = [] { return Clock::now() + std::chrono::hours(1); };

TEST(PaneOutputDrain, every_pane_waiting_is_parsed_in_order) {
    Window w(3);
    w.output[0]->append("one ");
    w.output[2]->append("three");
    w.output[0]->append("more");
    EXPECT_FALSE(app::parse_waiting_output(w.app, later()));
    EXPECT_EQ(w.row(0, 0), "one more");
    EXPECT_EQ(w.row(1, 0), "");
    EXPECT_EQ(w.row(2, 0), "three");
    EXPECT_TRUE(w.output[0]->empty() && w.output[2]->empty());
    // Counted per pane and not per append: the two writes to pane 0 are parsed as one chunk, and
    // pane 1 adds none.
    EXPECT_EQ(w.app.screen.output_chunks, 2u);
}

TEST(PaneOutputDrain, a_spent_budget_leaves_the_rest_for_the_next_turn) {
    Window w(2);
    std::string lots;
    for (int i = 0; i < 20000; ++i) lots += "line " + std::to_string(i) + "\r\n";
    w.output[0]->append(lots);
    w.output[1]->append("second");
    // The time is up at once: one slice is parsed, the rest waits.
    EXPECT_TRUE(app::parse_waiting_output(w.app, Clock::now() - std::chrono::seconds(1)));
    EXPECT_FALSE(w.output[0]->empty());
    // Even a budget already spent parses something, so output keeps moving however late a turn
    // starts.
    EXPECT_LT(w.output[0]->size(), lots.size());
    EXPECT_FALSE(app::parse_waiting_output(w.app, later()));
    EXPECT_TRUE(w.output[0]->empty());
    // The last line ends in a line break, which leaves the cursor on the empty bottom row 23 and
    // the text on row 22.
    EXPECT_EQ(w.row(0, 22), "line 19999");
    EXPECT_EQ(w.row(1, 0), "second");
}

TEST(PaneOutputDrain, output_repaints_the_cells_it_changed_and_all_of_a_card_that_scrolled) {
    Window w(1);
    const std::int32_t line = w.app.terminals.pane_fonts.current.pane->line_height;
    const std::int32_t cell = w.app.terminals.pane_fonts.current.pane->cell_width;
    struct Case {
        const char* name;
        std::string before;  // parsed and painted first
        std::string output;
        int rows;            // rows repainted; 0: the whole card
        bool narrow;         // fewer columns than the grid has
    };
    std::string full;
    // Thirty lines on a grid of 24 rows are sure to scroll.
    for (int i = 0; i < 30; ++i) full += "row\r\n";
    // A row count of -1 means that nothing may be marked. "A line ended" expects 3: the row the
    // cursor leaves, the row with "file" and the row with the new prompt.
    const Case cases[] = {
        {"an echoed key", "$ ", "x", 1, true},
        {"a line ended", "$ ls", "\r\nfile\r\n$ ", 3, true},
        {"a scroll", "", full, 0, false},
        {"nothing changed", "abc", "\x1b[0m", -1, false},
    };
    for (const Case& c : cases) {
        w.app.terminals.panes[0].grid = term::new_terminal(80, 24);
        w.output[0]->append(c.before);
        app::parse_waiting_output(w.app, later());
        // Parsing the starting text marks cells too; dropping that mark leaves only what the
        // case's own output changed.
        w.app.screen.dirty.reset();
        w.output[0]->append(c.output);
        app::parse_waiting_output(w.app, later());
        if (c.rows < 0) {
            EXPECT_FALSE(w.app.screen.dirty.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(w.app.screen.dirty.has_value()) << c.name;
        if (c.rows == 0) {
            EXPECT_EQ(*w.app.screen.dirty, w.card(0)) << c.name;
            continue;
        }
        EXPECT_EQ(w.app.screen.dirty->h, c.rows * line) << c.name;
        EXPECT_LT(w.app.screen.dirty->w, 80 * cell) << c.name;
        // The limit of 8 cells holds the short texts to a small rectangle, while a strip across
        // all 80 columns would fail.
        EXPECT_EQ(c.narrow, w.app.screen.dirty->w <= 8 * cell) << c.name;
    }
}

}  // namespace

// A hook's line through the real pipe reaches the pane it names; a line for a
// terminal that is not there, or for another instance, changes nothing.
TEST(ZenPipeEvents, our_line_flips_the_panes_busy_mark) {
    auto runtime = plat::make_private_temp_folder("tessaloo-zen-events");
    ASSERT_TRUE(runtime) << runtime.error();
    ScopedEnv env;
    // The pipe is made under this folder, so the test stays apart from the user's real runtime
    // folder.
    env.set("XDG_RUNTIME_DIR", *runtime);
    Window w(2);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    w.app.wake = channel.wake;
    app::AppHost host{std::move(w.app), std::move(channel.events), Clock::now(), false};
    const std::uint32_t pid = plat::own_process_id();
    // The server thread gets its own copy of the handle and never touches host, which belongs to
    // this thread.
    const app::WakeHandle wake = host.app.wake;
    std::thread server([pid, wake] {
        zen::serve_zen_pipe_lines(pid, [wake](zen::AgentActivity activity) {
            // wake_app returns something that tests false when the event was delivered, so the
            // negation keeps the server running until the receiver is gone.
            return !app::wake_app(wake, zen::ZenPipeLine{activity.terminal, activity.busy});
        });
    });
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", pid);
    const auto send = [&](const std::string& line) {
        // The server thread may not be listening yet, so sending is retried every 10 ms, for about
        // 20 seconds at most.
        for (int i = 0; i < 2000 && plat::zen_pipe_send(hex, line) != plat::ZenSend::Sent; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // Three lines in one message: pane 11 of this process, a pane 99 that does not exist, and pane
    // 10 under another instance's prefix. Pane 10 does exist here, so only the prefix can rule
    // that line out.
    send(std::string(hex) + "-11 busy\n" + hex + "-99 busy\n" + "ffff0-10 busy\n");
    for (int i = 0; i < 2000 && !host.app.zen.agent_busy.contains(11); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        app::drain_app_events(host);
    }
    EXPECT_EQ(host.app.zen.agent_busy, (std::map<std::uint64_t, bool>{{11, true}}));
    EXPECT_TRUE(host.app.screen.needs_frame);
    send(std::string(hex) + "-11 idle\n");
    for (int i = 0; i < 2000 && host.app.zen.agent_busy[11]; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        app::drain_app_events(host);
    }
    EXPECT_FALSE(host.app.zen.agent_busy[11]);
    // Without the App's end of the channel the next line stops the server.
    { app::EventReceiver gone = std::move(host.events); }
    // The server notices the closed channel only when it tries to deliver, so one more line is
    // needed or join would wait forever.
    send(std::string(hex) + "-11 busy\n");
    server.join();
    std::filesystem::remove_all(*runtime);
}

// A coding agent's Stop or Notification hook, relayed from its pane, calls
// the user back with the alert unless they have the window in focus; a
// pane whose agent never reported a session, and other hooks, raise none.
TEST(HookEvents, a_stop_or_notification_raises_the_alert_while_the_user_looks_away) {
    struct Case {
        const char* what;
        const char* json;
        bool focused;
        // The pane to be alerted about, or empty when no alert may be raised; the kind is compared
        // only when there is one.
        std::optional<std::uint64_t> alert;
        zen::AlertKind kind;
    };
    const Case cases[] = {
        {"done, away", R"({"hook_event_name":"Stop","session_id":"s1"})", false, 11, zen::AlertKind::Done},
        {"asks, away", R"({"hook_event_name":"Notification","session_id":"s1"})", false, 11, zen::AlertKind::NeedsYou},
        {"done, looking", R"({"hook_event_name":"Stop","session_id":"s1"})", true, std::nullopt, zen::AlertKind::Done},
        {"no session", R"({"hook_event_name":"Stop"})", false, std::nullopt, zen::AlertKind::Done},
        {"a prompt sent", R"({"hook_event_name":"UserPromptSubmit","session_id":"s1"})", false, std::nullopt,
         zen::AlertKind::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(2);
        // Set before the App is moved into the host, because w.app is not to be used after that.
        w.app.window.focused = c.focused;
        auto flag = std::make_shared<std::atomic<bool>>(false);
        app::AppChannel channel = app::make_app_channel(flag, [] {});
        w.app.wake = channel.wake;
        app::AppHost host{std::move(w.app), std::move(channel.events), Clock::now(), false};
        // A false result means the message was queued. Its "11" names the second pane, and the
        // alert appears only once the events are drained.
        ASSERT_FALSE(app::wake_app(host.app.wake, app::HookArrived{term::HookMessage{"11", c.json}}));
        app::drain_app_events(host);
        EXPECT_EQ(host.app.zen.alert.terminal, c.alert);
        if (c.alert) {
            EXPECT_EQ(host.app.zen.alert.kind, c.kind);
            EXPECT_TRUE(host.app.zen.alert.deadline);
        }
    }
}
