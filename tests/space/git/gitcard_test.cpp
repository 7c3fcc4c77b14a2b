// The Git card in headless frames: its tab strip and Deploy button by
// width, the Git tab's states, and what its buttons ask for.
#include "space/git/gitcard.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/space/views/frames.h"

namespace git {
namespace {

using views::VaultList;

namespace test = views::test;

GitStatus pushed_main() {
    GitStatus s;
    s.branch = "main";
    s.head = "abc";
    s.upstream = "origin/main";
    s.has_remote = true;
    s.remote = "o/r";
    return s;
}

struct Card {
    test::Frames frames;
    float width = 400;
    GitCardData data;
    GitCardState state;
    GitAsks asks;
    Card() {
        frames.view = [this] {
            quorl::Style box;
            box.width = quorl::fixed(width);
            box.height = quorl::fixed(500);
            quorl::open_node(frames.ctx, box);
            git_card(frames.ctx, data, state, asks);
            quorl::end_container(frames.ctx);
        };
    }
};

TEST(GitCard, tab_icons_and_the_full_deploy_button_by_card_width) {
    EXPECT_TRUE(git_tab_icons(0));
    EXPECT_FALSE(git_tab_icons(279));
    EXPECT_TRUE(git_tab_icons(280));
    EXPECT_TRUE(wide_deploy_button(0));
    EXPECT_FALSE(wide_deploy_button(299));
    EXPECT_TRUE(wide_deploy_button(300));

    Card card;
    card.width = 250;
    const StatusRead status = pushed_main();
    card.data.status = &status;
    card.frames.frame();
    EXPECT_TRUE(card.frames.shows("Deploy")) << "an unmeasured card shows the full button";
    card.frames.frame();
    EXPECT_FALSE(card.frames.shows("Deploy"));
    EXPECT_TRUE(card.frames.shows("Git"));
    EXPECT_TRUE(card.frames.shows("Issues"));
}

TEST(GitCard, a_status_shows_the_branch_the_sync_summary_and_nothing_waiting) {
    Card card;
    const StatusRead status = pushed_main();
    card.data.status = &status;
    card.frames.frames(2);
    EXPECT_TRUE(card.frames.shows("main"));
    EXPECT_TRUE(card.frames.shows("Up to date"));
    EXPECT_TRUE(card.frames.shows("o/r"));
    EXPECT_TRUE(card.frames.shows("Waiting to go in"));
    EXPECT_TRUE(card.frames.shows("Nothing waiting"));
    ASSERT_TRUE(card.frames.click("Push"));
    ASSERT_EQ(card.asks.size(), 1u);
    EXPECT_EQ(card.asks[0], git_action_ask(kPush));
}

TEST(GitCard, the_footer_labels_its_buttons_from_230) {
    const StatusRead status = pushed_main();
    for (const auto& [width, labelled] : {std::pair{229.0f, false}, std::pair{230.0f, true}}) {
        Card card;
        card.width = width;
        card.data.status = &status;
        card.frames.frames(3);
        EXPECT_EQ(card.frames.shows("Pull"), labelled) << width;
        EXPECT_EQ(card.frames.shows("Fetch"), labelled) << width;
    }
}

TEST(GitCard, initialize_repository_asks_only_while_no_git_job_runs) {
    const StatusRead none = NotRepository{};
    for (const bool busy : {true, false}) {
        Card card;
        card.data.status = &none;
        card.data.busy = busy;
        card.frames.frames(2);
        ASSERT_TRUE(card.frames.shows("No repository"));
        ASSERT_TRUE(card.frames.click("Initialize repository"));
        if (busy) EXPECT_TRUE(card.asks.empty());
        else EXPECT_EQ(card.asks, GitAsks{git_action_ask(kCreateRepository)});
    }
}

TEST(GitCard, a_failed_read_shows_git_s_message_and_keeps_the_last_status) {
    const StatusRead failed = StatusFailed{"fatal: bad object HEAD"};
    Card first;
    first.data.status = &failed;
    first.frames.frames(2);
    EXPECT_TRUE(first.frames.shows("Git could not read this folder"));
    EXPECT_TRUE(first.frames.shows("fatal: bad object HEAD"));
    ASSERT_TRUE(first.frames.click("Try again"));
    EXPECT_EQ(first.asks, GitAsks{git_action_ask(kReadAgain)});

    Card later;
    const GitStatus last = pushed_main();
    later.data.status = &failed;
    later.data.last_good = &last;
    later.frames.frames(2);
    EXPECT_TRUE(later.frames.shows("main"));
    EXPECT_TRUE(later.frames.shows("Up to date"));
    EXPECT_TRUE(later.frames.shows("Git could not read this folder: fatal: bad object HEAD"));
}

TEST(GitCard, a_failed_job_shows_its_message_over_the_status) {
    Card card;
    const StatusRead status = pushed_main();
    const std::string error = "The push was refused: fetch first.";
    card.data.status = &status;
    card.data.error = &error;
    card.frames.frames(2);
    EXPECT_TRUE(card.frames.shows("main"));
    EXPECT_TRUE(card.frames.shows(error));
}

TEST(GitCard, deploy_opens_the_checklist_of_what_a_deploy_would_take) {
    Card card;
    const StatusRead status = pushed_main();
    std::optional<VaultList> vault = VaultList{{".env", "api/.env"}, false};
    card.data.status = &status;
    card.data.vault = &vault;
    card.frames.frames(2);
    EXPECT_FALSE(card.frames.shows("Coming later"));
    ASSERT_TRUE(card.frames.click("Deploy"));
    card.frames.frame();
    EXPECT_TRUE(card.frames.shows("Coming later"));
    EXPECT_TRUE(card.frames.shows("origin · Up to date"));
    EXPECT_TRUE(card.frames.shows("2 .env files to send"));
    EXPECT_TRUE(card.frames.shows("Not connected"));
    EXPECT_TRUE(card.asks.empty());
}

TEST(GitCard, the_issues_tab_draws_the_page_s_issues_view) {
    Card card;
    const StatusRead status = pushed_main();
    card.data.status = &status;
    int drawn = 0;
    card.data.issues_tab = [&](quorl::Ctx& ctx) {
        ++drawn;
        quorl::text(ctx, "the issues", quorl::kFontRegular, 12, 0, false);
    };
    card.frames.frames(2);
    EXPECT_EQ(drawn, 0);
    ASSERT_TRUE(card.frames.click("Issues"));
    card.frames.frame();
    EXPECT_EQ(card.state.tab, kIssuesTab);
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(card.frames.shows("the issues"));
}

GitStatus changed_main() {
    GitStatus s = pushed_main();
    s.entries = {{"README.md", std::nullopt, 'M'}, {"src/tax.js", std::nullopt, '?'}, {"old.txt", 'D', std::nullopt},
                 {"both.txt", 'U', 'U'}};
    s.branches = {"feature/cart", "main"};
    return s;
}

// The row of a file: its letter, name and folder, in that order.
bool row_shows(const test::Frames& frames, std::string_view letter, std::string_view name) {
    auto l = frames.where(letter), n = frames.where(name);
    return l && n && std::abs(l->second - n->second) < 4 && l->first < n->first;
}

TEST(GitCard, the_changes_list_each_file_with_its_letter_and_commit_asks_with_the_message) {
    Card card;
    const StatusRead status = changed_main();
    card.data.status = &status;
    card.frames.frames(2);
    EXPECT_TRUE(card.frames.shows("Uncommitted"));
    EXPECT_TRUE(card.frames.shows("4"));
    EXPECT_TRUE(row_shows(card.frames, "M", "README.md"));
    EXPECT_TRUE(row_shows(card.frames, "U", "tax.js"));
    EXPECT_TRUE(card.frames.shows("src"));
    EXPECT_TRUE(row_shows(card.frames, "D", "old.txt"));
    EXPECT_TRUE(row_shows(card.frames, "!", "both.txt"));
    EXPECT_TRUE(card.frames.shows("Waiting to go in")) << "the approved list stays under the changes";

    ASSERT_TRUE(card.frames.click("Commit"));
    EXPECT_TRUE(card.asks.empty()) << "no message, no commit";
    card.state.message = "Add the tax rate";
    card.frames.frame();
    ASSERT_TRUE(card.frames.click("Commit"));
    EXPECT_EQ(card.asks, GitAsks{git_text_ask(kCommit, "Add the tax rate")});

    // A failed commit keeps the message; a commit made empties the field.
    card.frames.frames(2);
    EXPECT_EQ(card.state.message, "Add the tax rate");
    card.data.commits = 1;
    card.frames.frame();
    EXPECT_EQ(card.state.message, "");
}

TEST(GitCard, a_clean_folder_says_so_and_offers_no_commit) {
    Card card;
    const StatusRead status = pushed_main();
    card.data.status = &status;
    card.frames.frames(2);
    EXPECT_TRUE(card.frames.shows("No uncommitted changes"));
    EXPECT_FALSE(card.frames.shows("Commit"));
}

TEST(GitCard, the_history_section_lists_each_day_s_files_with_the_commit_s_message) {
    Card card;
    const StatusRead status = changed_main();
    HistoryRead history = ChangeHistory{{HistoryDay{100, {{"README.md", 5, true, HistoryKind::Changed},
                                                          {"src/tax.js", 4, false, HistoryKind::Added, "Add tax"}}},
                                         HistoryDay{98, {{"gone.txt", 3, false, HistoryKind::Deleted, "Clean up"}}}},
                                        false};
    card.data.status = &status;
    card.data.history = &history;
    card.data.today = 100;
    card.frames.frames(2);
    EXPECT_FALSE(card.frames.shows("Today"));
    ASSERT_TRUE(card.frames.click("History"));
    card.frames.frame();
    EXPECT_EQ(card.state.section, kHistorySection);
    EXPECT_TRUE(card.frames.shows("Today"));
    EXPECT_TRUE(card.frames.shows("2 days ago"));
    EXPECT_TRUE(card.frames.shows("not committed"));
    EXPECT_TRUE(card.frames.shows("src · Add tax"));
    EXPECT_TRUE(row_shows(card.frames, "A", "tax.js"));
    EXPECT_TRUE(card.frames.shows("Clean up"));
    EXPECT_TRUE(row_shows(card.frames, "D", "gone.txt"));
    EXPECT_FALSE(card.frames.shows("Waiting to go in"));

    const HistoryRead failed = StatusFailed{"fatal: bad revision"};
    card.data.history = &failed;
    card.frames.frame();
    EXPECT_TRUE(card.frames.shows("Git could not read the history: fatal: bad revision"));
}

TEST(GitCard, the_branches_section_switches_to_any_branch_but_the_current_one) {
    Card card;
    const StatusRead status = changed_main();
    card.data.status = &status;
    card.frames.frames(2);
    ASSERT_TRUE(card.frames.click("Branches"));
    card.frames.frame();
    EXPECT_TRUE(card.frames.shows("feature/cart"));
    EXPECT_TRUE(card.frames.shows("current"));
    const auto current = card.frames.where("current");
    const auto main_row = card.frames.where("main");
    ASSERT_TRUE(current && main_row);
    EXPECT_LT(std::abs(current->second - main_row->second), 4.0f) << "main is the checked-out one";
    ASSERT_TRUE(card.frames.click("Switch"));
    EXPECT_EQ(card.asks, GitAsks{git_text_ask(kSwitchBranch, "feature/cart")});

    card.asks.clear();
    card.data.busy = true;
    card.frames.frame();
    ASSERT_TRUE(card.frames.click("Switch"));
    EXPECT_TRUE(card.asks.empty()) << "a switch waits for the running job";
}

TEST(GitCard, a_long_remote_path_is_cut_within_the_card_and_shows_whole_on_hover) {
    constexpr float kWidth = 260;
    Card card;
    card.width = kWidth;
    GitStatus s = pushed_main();
    const std::string path = "/home/someone/projects/very/deep/folders/of/bare/repositories/shop.git";
    s.remote = path;
    const StatusRead status = s;
    card.data.status = &status;
    card.frames.frames(3);
    const quorl::Node* shown = nullptr;
    for (const quorl::Node& n : card.frames.ctx.nodes)
        if ((n.flags & quorl::kTextNode) &&
            std::string_view(card.frames.ctx.text_arena).substr(n.text_start, n.text_length) == path)
            shown = &n;
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->w, 0);
    EXPECT_LE(shown->x + shown->w, kWidth + 0.5f) << "cut inside the card, where its ellipsis shows";
    quorl::mouse_move(card.frames.ctx, static_cast<std::int32_t>(shown->x + shown->w / 2),
                      static_cast<std::int32_t>(shown->y + shown->h / 2), 1);
    // Frames until the tooltip's delay has passed (each is 1/60 s).
    for (int i = 0; i < 120 && card.frames.ctx.tooltip.shown_frame != card.frames.ctx.frame; ++i) card.frames.frame();
    EXPECT_EQ(card.frames.ctx.tooltip.shown_frame, card.frames.ctx.frame) << "no tooltip on hover";
    EXPECT_EQ(card.frames.ctx.tooltip.text, path);
}

}  // namespace
}  // namespace git
