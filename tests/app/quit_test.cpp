#include "app/quit.h"

#include <gtest/gtest.h>

using app::AgentCode;
using app::QuitAction;

namespace {

app::QuitPane agent(std::optional<bool> busy, bool closing = false) {
    app::QuitPane pane;
    pane.agent = AgentCode::ClaudeCode;
    pane.busy = busy;
    pane.closing = closing;
    return pane;
}

app::QuitPane with_note(std::string_view note, bool dirty) {
    app::QuitPane pane;
    pane.note = note;
    pane.note_dirty = dirty;
    return pane;
}

}  // namespace

TEST(Quit, busy_question_wording) {
    EXPECT_EQ(app::busy_question(1), "1 terminal is still busy. Quit and end it?");
    EXPECT_EQ(app::busy_question(3), "3 terminals are still busy. Quit and end them?");
}

TEST(Quit, zen_mode_counts_busy_panes_before_quitting) {
    app::QuitPane shell;  // no agent, no report: idle
    app::QuitPane reported_idle = agent(false);
    app::QuitFacts facts{true, {agent(true), agent(std::nullopt), agent(true, true), shell, reported_idle}, false, false};
    auto outcome = app::decide_quit(facts, false, nullptr);
    EXPECT_EQ(outcome.action, QuitAction::AskFirst);
    EXPECT_EQ(outcome.question, app::busy_question(2));
    EXPECT_EQ(app::decide_quit(facts, true, nullptr).action, QuitAction::Quit);
    facts.zen = false;  // outside Zen mode nobody is asked
    EXPECT_EQ(app::decide_quit(facts, false, nullptr).action, QuitAction::Quit);
}

TEST(Quit, an_unsaved_pane_note_is_shown_first) {
    app::QuitFacts facts{false, {with_note("   ", true), with_note("saved", false), with_note("draft", true)}, true, false};
    bool saved = false;
    auto outcome = app::decide_quit(facts, false, [&] { return saved = true; });
    EXPECT_EQ(outcome.action, QuitAction::ShowPaneNote);
    EXPECT_EQ(outcome.pane, 2u);
    EXPECT_FALSE(saved);  // nothing is saved while a note is shown
    facts.panes.pop_back();
    EXPECT_EQ(app::decide_quit(facts, false, [] { return false; }).action, QuitAction::Quit);
}

TEST(Quit, a_pane_note_shown_with_its_warning_lets_the_next_quit_drop_it) {
    app::QuitPane warned = with_note("draft", true);
    warned.note_warned = true;
    app::QuitFacts facts{false, {warned, with_note("second", true)}, false, false};
    auto outcome = app::decide_quit(facts, false, nullptr);
    EXPECT_EQ(outcome.action, QuitAction::ShowPaneNote);
    EXPECT_EQ(outcome.pane, 1u) << "the next unsaved note is shown";
    facts.panes.pop_back();
    EXPECT_EQ(app::decide_quit(facts, false, nullptr).action, QuitAction::Quit);
}

TEST(Quit, a_workspace_note_that_could_not_be_saved_stops_the_first_quit_only) {
    app::QuitFacts facts{false, {}, true, false};
    int saves = 0;
    auto unsaved = [&] { ++saves; return true; };
    EXPECT_EQ(app::decide_quit(facts, false, unsaved).action, QuitAction::ShowWorkspaceNote);
    facts.workspace_note_shown = true;
    EXPECT_EQ(app::decide_quit(facts, false, unsaved).action, QuitAction::Quit);
    EXPECT_EQ(saves, 1);
    facts = {false, {}, false, false};  // no project: nothing to save
    EXPECT_EQ(app::decide_quit(facts, false, unsaved).action, QuitAction::Quit);
    EXPECT_EQ(saves, 1);
}
