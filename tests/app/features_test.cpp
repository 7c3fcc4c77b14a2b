/*
 * Exercises the feature table, the ordered list of rows through which keys, events and ticks reach
 * the app's features. Small tables of stub handlers note each call in one shared list, which shows
 * both who was asked and in what order. Keys and events stop at the first row that returns true,
 * while ticks visit each row that has a tick handler and combine the deadlines. The last two tests
 * use the app's real table and dispatch.
 */
#include "app/features.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/uilayer.h"
#include "tests/app/opened.h"

namespace {

using Clock = std::chrono::steady_clock;
using app::Deadline;
using app::Feature;

// What the rows of a test table were asked, in order.
std::vector<std::string> asked;
// A fixed time point stands in for the clock, so deadlines can be compared exactly.
const Clock::time_point start{};

bool declines_key(app::App&, const app::Key&) {
    asked.push_back("declines");
    return false;
}
bool takes_key(app::App&, const app::Key&) {
    asked.push_back("takes");
    return true;
}
bool also_takes_key(app::App&, const app::Key&) {
    asked.push_back("also takes");
    return true;
}
// Notes the call before deciding, so a refused event still shows up in the list. Only PaneExited
// is accepted.
bool takes_event(app::App&, app::AppEvent& event) {
    asked.push_back("event");
    return std::holds_alternative<app::PaneExited>(event);
}
Deadline no_deadline(app::App&, Clock::time_point) {
    asked.push_back("none");
    return std::nullopt;
}
Deadline in_five(app::App&, Clock::time_point now) {
    asked.push_back("five");
    return now + std::chrono::seconds(5);
}
Deadline in_two(app::App&, Clock::time_point now) {
    asked.push_back("two");
    return now + std::chrono::seconds(2);
}

TEST(FeatureTable, a_key_goes_to_the_first_row_that_takes_it_and_no_further) {
    // In a row the key handler comes second, the event handler fourth and the tick handler last. A
    // null entry means the row has no part in that kind of input and must be skipped, not called.
    const Feature table[] = {
        {"no keys", nullptr, nullptr, takes_event, nullptr},
        {"first", declines_key, nullptr, nullptr, nullptr},
        {"second", takes_key, nullptr, nullptr, nullptr},
        {"third", also_takes_key, nullptr, nullptr, nullptr},
    };
    app::App app;
    // The list is shared by all the tests here, so it is emptied before each call whose order is
    // checked.
    asked.clear();
    EXPECT_TRUE(app::feature_key(table, app, std::string("a")));
    EXPECT_EQ(asked, (std::vector<std::string>{"declines", "takes"}));

    asked.clear();
    // The tick handler of the second row must stay silent: a key that nobody takes does not fall
    // through to other kinds of handler.
    const Feature none_take[] = {{"first", declines_key, nullptr, nullptr, nullptr}, {"ticks", nullptr, nullptr, nullptr, in_two}};
    EXPECT_FALSE(app::feature_key(none_take, app, std::string("a")));
    EXPECT_EQ(asked, (std::vector<std::string>{"declines"}));
}

TEST(FeatureTable, an_event_goes_down_the_rows_until_one_applies_it) {
    const Feature table[] = {
        {"keys only", takes_key, nullptr, nullptr, nullptr},
        {"panes", nullptr, nullptr, takes_event, nullptr},
        {"after", nullptr, nullptr, takes_event, nullptr},
    };
    app::App app;
    asked.clear();
    app::AppEvent exited = app::PaneExited{1};
    EXPECT_TRUE(app::feature_event(table, app, exited));
    // One entry, not two: the row after the one that applied the event is never offered it.
    EXPECT_EQ(asked, (std::vector<std::string>{"event"}));

    asked.clear();
    app::AppEvent output = app::PaneOutput{1, "x"};
    EXPECT_FALSE(app::feature_event(table, app, output));
    EXPECT_EQ(asked, (std::vector<std::string>{"event", "event"})) << "every row was offered what none took";
}

TEST(FeatureTable, a_tick_runs_every_row_and_sleeps_until_the_earliest_deadline) {
    app::App app;
    struct Case {
        std::vector<Feature> rows;
        Deadline expected;
        std::vector<std::string> ticked;
    };
    // An empty optional compares less than any time, so a plain minimum over the rows would let
    // "none" win. With five, none and two seconds the answer is start + 2, wherever the earliest
    // row stands in the table.
    const Case cases[] = {
        {{}, std::nullopt, {}},
        {{{"a", nullptr, nullptr, nullptr, no_deadline}}, std::nullopt, {"none"}},
        {{{"a", nullptr, nullptr, nullptr, in_five}, {"b", nullptr, nullptr, nullptr, no_deadline},
          {"c", nullptr, nullptr, nullptr, in_two}},
         start + std::chrono::seconds(2),
         {"five", "none", "two"}},
        {{{"a", nullptr, nullptr, nullptr, in_two}, {"keys", takes_key, nullptr, nullptr, nullptr},
          {"b", nullptr, nullptr, nullptr, in_five}},
         start + std::chrono::seconds(2),
         {"two", "five"}},
    };
    for (const Case& c : cases) {
        asked.clear();
        EXPECT_EQ(app::feature_ticks(c.rows, app, start), c.expected);
        EXPECT_EQ(asked, c.ticked);
    }
}

TEST(FeatureTable, the_panes_come_last_and_take_every_key_and_pointer_event_left) {
    const auto table = app::feature_table();
    ASSERT_FALSE(table.empty());
    // The pane row accepts whatever is left, so a row placed after it would never see a key.
    EXPECT_EQ(table.back().name, "pane");
    EXPECT_NE(table.back().key, nullptr);
    EXPECT_NE(table.back().pointer, nullptr);
}

// The palette's shortcut is the window's, not the terminal's: it opens the
// palette while a pane has the keys, and the pane's program never sees it.
TEST(FeatureTable, ctrl_shift_p_opens_the_palette_while_a_terminal_pane_has_the_keys) {
    test::OpenedApp opened;
    opened.open();
    app::App& app = opened.app;
    ASSERT_FALSE(app.terminals.panes.empty()) << "an opened project has its terminal";
    app.ui.view = app::new_main_view_state(plat::WindowHandle{});
    app.ui.overlay.text_focus = false;  // the keyboard is the pane's
    // Without this check a palette that was open from the start would let the test pass.
    ASSERT_FALSE(app.ui.overlay.palette.open);
    // The key itself carries only the text "P"; the modifiers are read from the app's state, so
    // they are set before the dispatch and cleared after it.
    app.terminals.modifiers.control = app.terminals.modifiers.shift = true;
    app::dispatch_key(app, std::string("P"));
    app.terminals.modifiers = {};
    EXPECT_TRUE(app.ui.overlay.palette.open);
}

}  // namespace
