/*
 * Checks the life of a feature's build: choosing the agent and its command, recording which pane
 * runs it, sending it changes, placing its card and deciding when it is ready for review. Builds
 * links a feature id to a pane id, and the functions tested here take the state of the panes as
 * arguments. The tests can therefore pass in a hand-made terminal, a lookup function and chosen
 * times, with no real agent and no waiting.
 */
#include "space/tasks/build.h"

#include <gtest/gtest.h>

#include "term/vt.h"
#include "space/tasks/cardbuild.h"

namespace {

using tasks::CardRect;

TEST(FeatureBuild, CommandPicksAnAgentAndRunsInTheOwnShellInsteadOfCmd) {
    tasks::AgentTools tools;
    tools.preferred = agents::AgentKind::Codex;
    EXPECT_EQ(tasks::plan_feature_build({"Search", "", {}}, tools, agents::PaneShell::Other, "").error(),
              "No coding agent is installed. Install one from the AI panel.");
    tools.located[0] = "/opt/bin/claude";
    // Codex is preferred but only Claude is located, so Claude is taken. The command puts its text
    // in single quotes, which cmd does not treat as quotes, and the plan changes Cmd to OwnShell.
    auto start = tasks::plan_feature_build({"  Search 100% of it  ", "finds", {}}, tools, agents::PaneShell::Cmd, "/opt/bin");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->kind, agents::AgentKind::ClaudeCode);
    EXPECT_EQ(start->shell, agents::PaneShell::OwnShell);
    EXPECT_EQ(start->title, "Search 100% of it");
    EXPECT_TRUE(start->command.starts_with("claude --permission-mode acceptEdits '"));
    tools.located[1] = "/opt/bin/codex";
    EXPECT_TRUE(tasks::plan_feature_build({"x", "", {}}, tools, agents::PaneShell::Other, "/opt/bin")
                    ->command.starts_with("codex --full-auto '"));
}

TEST(FeatureBuild, BuildingTwiceKeepsOneRecordAndClosesTheFirstPane) {
    tasks::Builds builds;
    const auto now = std::chrono::steady_clock::now();
    EXPECT_TRUE(tasks::record_build(builds, 4, 10, now).empty());
    tasks::record_build(builds, 5, 11, now);
    // The result lists the panes the caller has to close. Feature 4 moves from pane 10 to pane 12,
    // so 10 is returned and feature 5 keeps its own record.
    EXPECT_EQ(tasks::record_build(builds, 4, 12, now), (std::vector<std::uint64_t>{10}));
    ASSERT_EQ(builds.size(), 2u);
    EXPECT_EQ(tasks::build_of(builds, 4)->pane, 12u);
    EXPECT_EQ(tasks::forget_build(builds, 4), (std::vector<std::uint64_t>{12}));
    EXPECT_FALSE(tasks::build_of(builds, 4));
}

TEST(FeatureBuild, ChangeRequestBytes) {
    // Without bracketed paste a line break could send the text early, so each one, \r\n included,
    // becomes one space. The ESC byte is dropped and the rest of its sequence stays as plain text.
    EXPECT_EQ(tasks::change_request_bytes("one\r\ntwo\x1b[31m\nthree", false), "one two[31m three\r");
    // Inside the paste marks line breaks can stay, as \n. The final \r comes after the end mark,
    // where it counts as Enter.
    EXPECT_EQ(tasks::change_request_bytes("one\r\ntwo", true), "\x1b[200~one\ntwo\x1b[201~\r");
}

TEST(FeatureBuild, ChangeForAStoppedAgentIsRefusedAndForAGonePaneDropped) {
    tasks::Builds builds;
    tasks::record_build(builds, 1, 7, {});
    term::Terminal grid = term::new_terminal(40, 5);
    std::string written;
    // The pane points at grid, so what is parsed into grid later changes what send_to_build sees.
    tasks::BuildPane pane{&grid, false, [&](std::string_view bytes) { written += bytes; }};
    ASSERT_TRUE(*tasks::send_to_build(builds, 1, pane, "a\nb", std::chrono::steady_clock::now()));
    EXPECT_EQ(written, "a b\r");
    // OSC 133;A is the mark a shell writes at the start of its prompt. It shows that the agent has
    // ended and that further text would go to the shell as a command.
    term::vt_parse(grid, "\r\n\x1b]133;A\x07$ ");
    EXPECT_EQ(tasks::send_to_build(builds, 1, pane, "more", {}).error(),
              "The build's agent has stopped: start the build again");
    EXPECT_EQ(written, "a b\r");
    // The terminal still shows the prompt, yet this gives false and not the error: a missing
    // record, and below an exited pane, count before the prompt does.
    EXPECT_FALSE(*tasks::send_to_build(builds, 2, pane, "x", {}));
    pane.exited = true;
    EXPECT_FALSE(*tasks::send_to_build(builds, 1, pane, "x", {}));
}

TEST(FeatureBuild, CardsBesideTheAnchorNeverOverlap) {
    const double w = 300, h = 200;
    std::vector<CardRect> cards = {{0, 0, w, h}};
    const CardRect first = tasks::place_new_card(cards, cards[0], w, h, 5, 5);
    EXPECT_EQ(first.x, 328);  // 300 + 24, up to the grid of 8
    EXPECT_EQ(first.y, 0);
    cards.push_back(first);
    // The place to the right is now taken, so the card goes below the anchor: 200 + 24 = 224,
    // already a multiple of 8.
    const CardRect second = tasks::place_new_card(cards, cards[0], w, h, 5, 5);
    EXPECT_EQ(second.x, 0);
    EXPECT_EQ(second.y, 224);
    cards.push_back(second);
    for (int i = 0; i < 12; ++i) cards.push_back(tasks::place_new_card(cards, cards[0], w, h, 5, 5));
    for (std::size_t a = 0; a < cards.size(); ++a)
        for (std::size_t b = a + 1; b < cards.size(); ++b) {
            const CardRect& p = cards[a];
            const CardRect& q = cards[b];
            // Two cards are apart when the margin fits between them on at least one axis,
            // whichever of the two comes first.
            const bool apart = p.x + p.w + tasks::kCardMargin <= q.x || q.x + q.w + tasks::kCardMargin <= p.x ||
                               p.y + p.h + tasks::kCardMargin <= q.y || q.y + q.h + tasks::kCardMargin <= p.y;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    // Without an anchor the given x is used as it is; 5 is not moved to the grid of 8.
    EXPECT_EQ(tasks::place_new_card(cards, std::nullopt, w, h, 5, 6).x, 5);
}

TEST(FeatureBuild, PhaseAndReviewFollowTheBuildsPane) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start{};
    tasks::Builds builds;
    tasks::record_build(builds, 1, 10, start);  // its agent works
    tasks::record_build(builds, 2, 20, start);  // it waits for the user
    tasks::record_build(builds, 3, 30, start);  // its shell is back at the prompt
    tasks::record_build(builds, 4, 40, start);  // its pane is gone
    // The first flag says that the agent works, the second that the shell is at its prompt;
    // nullopt stands for a pane that is gone.
    const tasks::BuildPaneLookup pane = [](std::uint64_t id) -> std::optional<tasks::BuildPaneState> {
        if (id == 10) return tasks::BuildPaneState{true, false};
        if (id == 20) return tasks::BuildPaneState{false, false};
        if (id == 30) return tasks::BuildPaneState{false, true};
        return std::nullopt;
    };
    EXPECT_EQ(tasks::build_phase(builds, 1, pane), tasks::kBuildWorking);
    EXPECT_EQ(tasks::build_phase(builds, 2, pane), 0);
    EXPECT_EQ(tasks::build_phase(builds, 3, pane), tasks::kBuildSessionEnded);
    EXPECT_EQ(tasks::build_phase(builds, 4, pane), tasks::kBuildSessionEnded);
    EXPECT_EQ(tasks::build_phase(builds, 5, pane), tasks::kBuildSessionEnded);  // no build at all

    const auto settle = std::chrono::seconds(3);
    // After two seconds no build has settled yet. At exactly three the limit counts as reached,
    // and all builds but the working one are listed, by feature id and not by pane.
    EXPECT_TRUE(tasks::builds_to_review(builds, pane, start + std::chrono::seconds(2), settle).empty());
    EXPECT_EQ(tasks::builds_to_review(builds, pane, start + settle, settle), (std::vector<std::uint32_t>{2, 3, 4}));
}

}  // namespace
