/*
 * Checks what the Eco panel shows for a given state, without reading logs. The tests fill an
 * EcoState with sessions, ledger sums or file flags, run build_eco_view on it and inspect the
 * cards and rows in state.model. Changes made to the state by hand show up after the next
 * build_eco_view, whereas apply_eco_action is checked for its effect on the model directly. Rows
 * are addressed by position, so their order is part of what these tests fix.
 */
#include "space/eco/panel.h"

#include <gtest/gtest.h>

#include "space/eco/state.h"

namespace {

constexpr std::uint64_t kNow = 1'000'000;

// The session began ten minutes before kNow and was last seen one minute before it, so it is
// recent. Its token totals, prompts and model stay unset, which keeps other tips out unless a test
// fills them in.
eco::SessionRecord session(std::string id, std::uint64_t context, bool idle) {
    eco::SessionRecord s;
    s.session_id = std::move(id);
    s.context_tokens = context;
    s.context_window = 200'000;
    s.idle = idle;
    s.last_seen = kNow - 60;
    s.first_seen = kNow - 600;
    return s;
}

eco::EcoState state_with(std::vector<eco::SessionRecord> sessions, bool on = true) {
    eco::EcoState state;
    state.project = "/nowhere/project";
    state.on = on;
    // Sessions are keyed by id: of two with the same id the later one replaces the earlier.
    for (auto& s : sessions) state.sessions[s.session_id] = s;
    eco::build_eco_view(state, kNow);
    return state;
}

// The order of the cards is kept, so comparing the result checks which cards there are and how
// they are ranked.
std::vector<std::string> kinds(const eco::EcoState& state) {
    std::vector<std::string> out;
    for (const auto& card : state.model.cards) out.push_back(card.kind);
    return out;
}

}  // namespace

// The card needs both a large context and an idle session: 120k of the 200k window is 60% and gets
// it, 90k is 45% and does not, and a session still at work is left alone at any of these sizes.
// The key holds the whole id, while the text shows its first eight characters.
TEST(EcoTips, a_big_finished_context_gets_a_fresh_start) {
    struct Case {
        std::uint64_t context;
        bool idle;
        bool card;
    };
    for (const Case c : {Case{120'000, true, true}, Case{90'000, true, false}, Case{120'000, false, false}}) {
        const auto state = state_with({session("abcdef0123", c.context, c.idle)});
        EXPECT_EQ(kinds(state) == std::vector<std::string>{"fresh"}, c.card) << c.context << " " << c.idle;
        if (c.card) {
            const auto& card = state.model.cards[0];
            EXPECT_EQ(card.key, "fresh:abcdef0123");
            EXPECT_EQ(card.body.substr(0, 40), "Claude Code abcdef01's context is 120k o");
            ASSERT_TRUE(card.button);
            EXPECT_EQ(card.button->action, eco::EcoAction(eco::Copy{"/compact"}));
        }
    }
}

// One prompt earns two cards: it is a chore, and it was given to a large model. The context of
// 1000 tokens is too small for a fresh-start card. The formatter command depends on the kind of
// project, here known by its package.json; without one the chore card stays but has no button.
TEST(EcoTips, a_formatting_prompt_copies_the_projects_formatter) {
    auto s = session("s1", 1000, true);
    s.last_prompt = "Run prettier on the src folder";
    s.model = "claude-opus-4";
    eco::EcoState state;
    state.on = true;
    state.sessions[s.session_id] = s;
    state.status.has_package_json = true;
    eco::build_eco_view(state, kNow);
    ASSERT_EQ(kinds(state), (std::vector<std::string>{"chore", "model"}));
    ASSERT_TRUE(state.model.cards[0].button);
    EXPECT_EQ(state.model.cards[0].button->action, eco::EcoAction(eco::Copy{"npx prettier --write ."}));
    EXPECT_EQ(state.model.cards[1].button->action, eco::EcoAction(eco::Copy{"/model haiku"}));

    state.status.has_package_json = false;
    eco::build_eco_view(state, kNow);
    ASSERT_FALSE(state.model.cards.empty());
    EXPECT_FALSE(state.model.cards[0].button) << "no project kind, no command";
}

TEST(EcoTips, no_cards_with_eco_off_and_muted_or_dismissed_cards_stay_away) {
    auto off = state_with({session("s1", 150'000, true)}, false);
    EXPECT_TRUE(off.model.cards.empty());
    EXPECT_FALSE(off.model.rows[3].state);
    auto on = state_with({session("s1", 150'000, true)});
    // Dismiss takes the key of one card, kind and session together, whereas Mute below takes the
    // kind alone and so also switches off the row that stands for it.
    eco::apply_eco_action(on, eco::Dismiss{"fresh:s1"}, kNow);
    EXPECT_TRUE(on.model.cards.empty());
    auto muted = state_with({session("s2", 150'000, true)});
    eco::apply_eco_action(muted, eco::Mute{"fresh"}, kNow);
    EXPECT_TRUE(muted.model.cards.empty());
    EXPECT_FALSE(muted.model.rows[3].state) << "the nudge row turns off with its kind";
}

// Whole words decide, so "testing" does not match "test". The kinds overlap and one must win:
// "Build the login page" goes to tests and builds because of its first word, though it asks for a
// feature.
TEST(EcoTips, prompts_are_classified) {
    EXPECT_EQ(eco::chore_kind("rename foo to bar"), eco::ChoreJob::renaming);
    EXPECT_EQ(eco::chore_kind("please run cargo fmt"), eco::ChoreJob::formatting);
    EXPECT_EQ(eco::chore_kind("Fix the eslint warnings"), eco::ChoreJob::lint_fixing);
    EXPECT_EQ(eco::chore_kind("commit this"), eco::ChoreJob::commit);
    EXPECT_EQ(eco::chore_kind(std::string(200, 'x') + " format"), std::nullopt) << "a long prompt is no chore";
    EXPECT_EQ(eco::prompt_kind("Build the login page"), eco::PromptKind::tests_and_builds);
    EXPECT_EQ(eco::prompt_kind("why is it slow"), eco::PromptKind::questions);
    EXPECT_EQ(eco::prompt_kind("fix the crash on start"), eco::PromptKind::bug_fixes);
    EXPECT_EQ(eco::prompt_kind("add an endpoint"), eco::PromptKind::features);
    EXPECT_EQ(eco::prompt_kind("hello"), eco::PromptKind::other);
    EXPECT_FALSE(eco::has_word("a testing day", {"test"}));
}

// Eco is off here, so the session row gives no figures, but rows drawn from the ledger and from
// the project's files still do. As the quiet runner is already in CLAUDE.md, one button is left
// for that row, the one for AGENTS.md.
TEST(EcoPanel, rows_show_the_measures_and_the_ledger) {
    eco::EcoState state;
    state.status.ledger.run_saved = 1500;
    state.status.ledger.run_count = 1;
    state.status.quiet_in_claude_md = true;
    eco::build_eco_view(state, kNow);
    ASSERT_EQ(state.model.rows.size(), 8u);
    EXPECT_EQ(state.model.rows[1].summary, "1.5k saved, 1 run");
    EXPECT_TRUE(state.model.rows[1].state) << "the files' state shows with Eco off";
    ASSERT_EQ(state.model.rows[1].add_buttons.size(), 1u);
    EXPECT_EQ(state.model.rows[1].add_buttons[0].label, "Add to AGENTS.md");
    EXPECT_EQ(state.model.rows[2].add_buttons[1].label, "Add to Codex");
    EXPECT_EQ(state.model.rows[0].summary, "Read while Eco is on");
}

// Off, the sessions are not read: the rows made of them give no figures
// from before beside the words that say so.
TEST(EcoPanel, with_eco_off_the_session_rows_give_no_figures) {
    auto one = session("s1", 80'000, true);
    one.total_tokens = 80'000;
    one.startup_tokens = 300;
    const eco::EcoState off = state_with({one}, false);
    ASSERT_EQ(off.model.rows.size(), 8u);
    // Rows 0 and 5 are the two made from sessions. The same session gives figures in both once Eco
    // is on, so it is the switch that empties them and not a lack of data.
    for (const std::size_t row : {std::size_t{0}, std::size_t{5}}) {
        EXPECT_EQ(off.model.rows[row].summary, "Read while Eco is on") << off.model.rows[row].name;
        EXPECT_FALSE(off.model.rows[row].measured) << off.model.rows[row].name;
    }
    const eco::EcoState on = state_with({one});
    EXPECT_EQ(on.model.rows[0].summary, "1 session, 80k tokens");
    EXPECT_EQ(on.model.rows[5].summary, "300 tokens at start");
}

TEST(EcoPanel, kind_rows_need_sessions_before_and_with_eco) {
    auto before = session("a", 100, true);
    before.first_prompt = "add a page";
    before.total_tokens = 12'000;
    before.first_seen = 100;
    auto with = session("b", 100, true);
    with.first_prompt = "add a field";
    with.total_tokens = 8'000;
    with.first_seen = 300;
    auto fix = session("c", 100, true);
    fix.first_prompt = "fix it";
    fix.total_tokens = 5;
    fix.first_seen = 100;
    eco::EcoState state;
    // Eco was turned on at time 200, so a session first seen at 100 counts as before and one at
    // 300 as with it. Both feature sessions pair up into a row: from 12k to 8k is 4k less, a third
    // of 12k, hence -33%. The fix has no partner after 200 and gets no row.
    state.toggles = {{200, true}};
    for (auto* s : {&before, &with, &fix}) state.sessions[s->session_id] = *s;
    eco::build_eco_view(state, kNow);
    ASSERT_EQ(state.model.kind_rows.size(), 1u);
    EXPECT_EQ(state.model.kind_rows[0].label, "Features");
    EXPECT_EQ(eco::figure_text(state.model.kind_rows[0].average_off, state.model.kind_rows[0].average_on),
              "12k \u2192 8k (-33%)");
}

// A row is ticked when there is a figure behind it, not because Eco is on. In the last case the
// second session has no startup tokens, yet row 5 stays ticked thanks to the first, and 1200 + 800
// is shown as 2k.
TEST(EcoPanel, only_what_was_measured_is_ticked_and_counts_agree_with_their_words) {
    auto one = session("s1", 10'000, true);
    one.total_tokens = 1200;
    one.startup_tokens = 300;
    auto two = session("s2", 10'000, true);
    two.total_tokens = 800;
    struct Case {
        const char* what;
        std::vector<eco::SessionRecord> sessions;
        std::string breakdown;
        std::vector<bool> measured;  // the eight rows, in order
    };
    const Case cases[] = {
        {"no session", {}, "No session this week", {false, false, false, false, false, false, false, false}},
        {"one session", {one}, "1 session, 1.2k tokens", {true, false, false, false, false, true, false, false}},
        {"two sessions", {one, two}, "2 sessions, 2k tokens", {true, false, false, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const eco::EcoState state = state_with(c.sessions);
        ASSERT_EQ(state.model.rows.size(), c.measured.size());
        EXPECT_EQ(state.model.rows[0].summary, c.breakdown);
        for (std::size_t i = 0; i < c.measured.size(); ++i) {
            EXPECT_EQ(state.model.rows[i].measured, c.measured[i]) << state.model.rows[i].name;
            // "Not measured" rows stay in effect with Eco on, yet unticked.
            if (state.model.rows[i].summary == "Not measured") {
                EXPECT_TRUE(state.model.rows[i].state) << state.model.rows[i].name;
                EXPECT_FALSE(state.model.rows[i].measured) << state.model.rows[i].name;
            }
        }
    }
    // A run or a map read counts as measured even when it saved nothing, so the count decides here
    // and not the sum.
    eco::EcoState ran;
    ran.status.ledger.run_count = 1;
    ran.status.ledger.map_count = 3;
    eco::build_eco_view(ran, kNow);
    EXPECT_TRUE(ran.model.rows[1].measured);
    EXPECT_EQ(ran.model.rows[2].summary, "0 saved, 3 reads");
    EXPECT_EQ(eco::counted(1, "session", "sessions"), "1 session");
    EXPECT_EQ(eco::counted(0, "session", "sessions"), "0 sessions");
}
