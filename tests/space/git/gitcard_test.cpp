// The Git card in headless frames: its tab strip and Deploy button by
// width, the Git tab's states, and what its buttons ask for.
#include "space/git/gitcard.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace git
