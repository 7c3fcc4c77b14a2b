/*
 * Checks how news about an agent turns into an alert, by two routes: reports, which also record
 * whether the agent is busy, and hooks, which touch the alert alone. A small fake host supplies
 * two terminals, the window's place, a fixed time and a repaint counter. Each case starts from a
 * fresh state and host, applies one event and compares the state left behind. An event for an
 * unknown or closing terminal must leave no trace on either route.
 */
#include "space/zen/state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Terminals 1 (live) and 2 (closing), the main window where the case puts
// it; nothing else of the host may be reached.
struct ReportHost {
    term::Terminal grid = term::new_terminal(20, 5);
    std::optional<term::CellSelection> selection;
    float scroll = 0, scroll_target = 0;
    zen::WindowPlace place;
    int repaints = 0;
    // Read once and held, so an alert's deadline can be compared exactly with this time plus the
    // lifetime.
    const Clock::time_point now = Clock::now();

    // The callbacks keep a pointer to this fixture, so it must outlive the host it hands out and
    // stay where it is.
    zen::ZenHost host() {
        zen::ZenHost host;
        host.terminals = [] {
            return std::vector<zen::TerminalFacts>{{1, false, false, agents::AgentKind::ClaudeCode, true, true},
                                                   {2, true, false, agents::AgentKind::Codex, true, true}};
        };
        host.terminal = [this](std::uint64_t id) -> std::optional<zen::TerminalView> {
            if (id != 1) return std::nullopt;
            return zen::TerminalView{grid, selection, scroll, scroll_target, agents::AgentKind::ClaudeCode, std::nullopt, std::nullopt};
        };
        host.window_place = [this] { return place; };
        host.repaint = [this] { ++repaints; };
        host.now = [this] { return now; };
        return host;
    }
};

// An idle report raises an alert if the window has stepped aside or Zen mode is on; with the
// window shown it is merely recorded. A busy report takes down the alert of its own terminal: 1
// clears an alert for 1 but leaves one for 5.
TEST(ZenState, an_agent_report_reaches_the_alert_by_where_the_main_window_is) {
    struct Case {
        const char* name;
        std::uint64_t terminal;
        bool busy, needs_you;
        bool stepped_aside, zen_mode;
        std::optional<std::uint64_t> alert_before;
        // Empty means the report was refused; false is a recorded idle agent, which is a different
        // outcome.
        std::optional<bool> recorded;  // what agent_busy holds for the terminal after
        std::optional<std::uint64_t> alert_after;
        zen::AlertKind kind;
    };
    const Case cases[] = {
        {"no live terminal of that id", 9, false, false, true, false, std::nullopt, std::nullopt, std::nullopt,
         zen::AlertKind::Done},
        {"a closing terminal", 2, false, false, true, false, std::nullopt, std::nullopt, std::nullopt,
         zen::AlertKind::Done},
        {"done with the window aside", 1, false, false, true, false, std::nullopt, false, 1, zen::AlertKind::Done},
        {"needs the user in Zen mode", 1, false, true, false, true, std::nullopt, false, 1, zen::AlertKind::NeedsYou},
        {"done with the window shown", 1, false, false, false, false, std::nullopt, false, std::nullopt,
         zen::AlertKind::Done},
        {"at work again: its alert goes", 1, true, false, true, false, 1, true, std::nullopt, zen::AlertKind::Done},
        {"at work: another's alert stays", 1, true, false, true, false, 5, true, 5, zen::AlertKind::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportHost fixture;
        fixture.place.stepped_aside = c.stepped_aside;
        zen::ZenState zen;
        zen.mode = c.zen_mode;
        zen.alert.terminal = c.alert_before;
        zen::apply_agent_report(zen, c.terminal, c.busy, c.needs_you, fixture.host());

        const auto recorded = zen.agent_busy.find(c.terminal);
        EXPECT_EQ(recorded == zen.agent_busy.end() ? std::nullopt : std::optional<bool>(recorded->second), c.recorded);
        // The size shows that no entry was made under another id either.
        EXPECT_EQ(zen.agent_busy.size(), c.recorded ? 1u : 0u);
        // An accepted report asks for one repaint even when the alert does not change.
        EXPECT_EQ(fixture.repaints, c.recorded ? 1 : 0);
        EXPECT_EQ(zen.alert.terminal, c.alert_after);
        // Kind, dirty flag and deadline are checked for an alert raised by this call. One that
        // stood before had just its terminal set by the test, so its other fields say nothing.
        if (c.alert_after && !c.alert_before) {
            EXPECT_EQ(zen.alert.kind, c.kind);
            EXPECT_TRUE(zen.alert.dirty);
            EXPECT_EQ(zen.alert.deadline, fixture.now + zen::alert_lifetime);
        }
    }
}

// Focus holds an alert back unless the pill is shown: focused without the pill gives none, focused
// with the pill gives one for terminal 1.
TEST(ZenState, an_agent_hook_alerts_unless_the_user_looks_at_the_window) {
    struct Case {
        const char* name;
        std::uint64_t terminal;
        zen::AlertKind kind;
        bool focused, pill;
        std::optional<std::uint64_t> alert_after;
    };
    const Case cases[] = {
        {"no live terminal of that id", 9, zen::AlertKind::Done, false, false, std::nullopt},
        {"a closing terminal", 2, zen::AlertKind::Done, false, false, std::nullopt},
        {"done, the window not in focus", 1, zen::AlertKind::Done, false, false, 1},
        {"asks, the window not in focus", 1, zen::AlertKind::NeedsYou, false, false, 1},
        {"done, the user looks at the window", 1, zen::AlertKind::Done, true, false, std::nullopt},
        {"done, the pill stands in for the window", 1, zen::AlertKind::Done, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportHost fixture;
        zen::ZenState zen;
        zen.pill.shown = c.pill;
        zen::apply_agent_hook_alert(zen, c.terminal, c.kind, c.focused, fixture.host());
        EXPECT_EQ(zen.alert.terminal, c.alert_after);
        // Unlike a report, a hook that raises no alert asks for no repaint.
        EXPECT_EQ(fixture.repaints, c.alert_after ? 1 : 0);
        // Without an alert there is no kind or deadline to compare.
        if (!c.alert_after) continue;
        EXPECT_EQ(zen.alert.kind, c.kind);
        EXPECT_TRUE(zen.alert.dirty);
        EXPECT_EQ(zen.alert.deadline, fixture.now + zen::alert_lifetime);
        EXPECT_TRUE(zen.agent_busy.empty()) << "a hook is no report of the Zen pipe";
    }
}

}  // namespace
