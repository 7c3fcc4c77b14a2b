// The Git footer's tooltips, highlights and disabled buttons, the remote
// offers, and the sync summary, by repository state.
#include "space/git/gitsync.h"

#include <gtest/gtest.h>

#include "tests/space/views/frames.h"

namespace git {
namespace {

// The status always has a remote, and ahead and behind are set whether or not there is an
// upstream. repo(3, 0, false) is thus three commits ahead on a branch that tracks nothing, and
// committed = false leaves head empty, as before a first commit.
GitStatus repo(std::uint32_t ahead, std::uint32_t behind, bool upstream = true, bool committed = true,
                    std::string branch = "main") {
    GitStatus s;
    s.branch = std::move(branch);
    if (committed) s.head = "abc123";
    if (upstream) s.upstream = "origin/main";
    s.ahead = ahead;
    s.behind = behind;
    s.has_remote = true;
    s.remote = "o/r";
    return s;
}

// The rows fix an order of precedence. A detached head wins over counts of zero, which would
// otherwise read "Up to date", and a missing upstream wins over three commits ahead. After that a
// behind count picks the icon: 2 ahead and 1 behind shares its icon with 4 behind, and the push
// icon needs something to push and nothing to pull.
TEST(GitSync, summary_takes_the_first_state_that_applies) {
    struct Case {
        GitStatus status;
        std::string_view icon;
        std::uint8_t colour;
        const char* text;
    };
    const Case cases[] = {
        {repo(0, 0, true, true, "HEAD (detached)"), "\xEE\x81\xB7", 7, "No branch checked out"},
        {repo(3, 0, false), "\xEE\x8D\x85", 7, "Not pushed yet"},
        {repo(2, 1), "\xEE\x81\x82", 6, "2 to push · 1 to pull"},
        {repo(0, 4), "\xEE\x81\x82", 6, "4 to pull"},
        {repo(1, 0), "\xEE\x81\x8A", 6, "1 to push"},
        {repo(1234, 0), "\xEE\x81\x8A", 6, "1,234 to push"},
        {repo(0, 0), "\xEE\x88\xA6", 15, "Up to date"},
        // "HEAD" alone is detached; "HEA", "HEADS" and "HEAD-fix" are branch names.
        {repo(0, 0, true, true, "HEAD"), "\xEE\x81\xB7", 7, "No branch checked out"},
        {repo(0, 0, true, true, "HEA"), "\xEE\x88\xA6", 15, "Up to date"},
        {repo(0, 0, true, true, "HEADS"), "\xEE\x88\xA6", 15, "Up to date"},
        {repo(0, 0, true, true, "HEAD-fix"), "\xEE\x88\xA6", 15, "Up to date"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sync_summary(cases[i].status), (SyncSummary{cases[i].icon, cases[i].colour, cases[i].text})) << i;
}

// Highlighting and disabling are separate. With 2 ahead and 1 behind both buttons work but Pull
// alone is lit, and Push stays enabled with nothing to push. A missing upstream disables Pull,
// while Push needs a commit and a checked-out branch. Being busy disables all three buttons but
// leaves tooltips and highlights as they were.
TEST(GitSync, footer_tooltips_highlights_and_disabled_by_state) {
    struct Case {
        GitStatus status;
        bool busy;
        const char* pull_tip;
        const char* push_tip;
        bool pull_lit, push_lit, pull_off, push_off, fetch_off;
    };
    const Case cases[] = {
        {repo(0, 1), false, "Pull the 1 commit the remote has", "Nothing to push", true, false, false, false, false},
        {repo(3, 0), false, "Nothing to pull", "Push your 3 commits", false, true, false, false, false},
        {repo(2, 1), false, "Pull the 1 commit the remote has", "Push your 2 commits", true, false, false, false, false},
        // A remote but an unborn branch without upstream.
        {repo(0, 0, false, false), false, "Pull: this branch has no upstream yet", "Push: nothing committed yet", false,
         false, true, true, false},
        // A detached head with an upstream may still pull.
        {repo(0, 2, true, true, "HEAD (detached)"), false, "Pull the 2 commits the remote has",
         "Push: no branch is checked out", false, false, false, true, false},
        {repo(1, 0, false), false, "Pull: this branch has no upstream yet", "Push main and track it on the remote",
         false, false, true, false, false},
        {repo(0, 1), true, "Pull the 1 commit the remote has", "Nothing to push", true, false, true, true, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The binding goes by position, so the order pull, push, fetch has to match what
        // sync_buttons returns; the code checks at the end of the loop catch a swap.
        const auto [pull, push, fetch] = sync_buttons(c.status, c.busy);
        EXPECT_EQ(pull.tooltip, c.pull_tip) << i;
        EXPECT_EQ(push.tooltip, c.push_tip) << i;
        EXPECT_EQ(fetch.tooltip, "Fetch: read the remote without changing the files") << i;
        EXPECT_EQ(pull.highlighted, c.pull_lit) << i;
        EXPECT_EQ(push.highlighted, c.push_lit) << i;
        EXPECT_FALSE(fetch.highlighted) << i;
        EXPECT_EQ(pull.disabled, c.pull_off) << i;
        EXPECT_EQ(push.disabled, c.push_off) << i;
        EXPECT_EQ(fetch.disabled, c.fetch_off) << i;
        EXPECT_EQ(pull.code, kPull);
        EXPECT_EQ(push.code, kPush);
        EXPECT_EQ(fetch.code, kFetch);
    }
}

// One status is walked through the GitHub states, so each offer differs from the one before by a
// single field. has_remote is cleared first because repo() sets it.
TEST(GitSync, without_a_remote_the_footer_offers_the_way_to_one) {
    GitStatus s = repo(0, 0, false);
    s.has_remote = false;
    s.github = GithubState::CliMissing;
    RemoteOffer offer = remote_offer(s, false);
    EXPECT_EQ(offer.kind, RemoteOffer::Kind::SetUpGithub);
    EXPECT_EQ(offer.button, "Set up GitHub");
    EXPECT_EQ(offer.text, "No remote yet. To publish it to GitHub, tessaloo needs the GitHub CLI (gh) and your sign-in.");
    s.github = GithubState::SignedOut;
    offer = remote_offer(s, false);
    EXPECT_EQ(offer.kind, RemoteOffer::Kind::SignIn);
    EXPECT_EQ(offer.button, "Sign in to GitHub");
    EXPECT_EQ(offer.text, "No remote yet. Sign in to GitHub to publish it there.");
    s.github = GithubState::SignedIn;
    offer = remote_offer(s, false);
    EXPECT_EQ(offer.kind, RemoteOffer::Kind::Publish);
    EXPECT_FALSE(offer.disabled);
    EXPECT_TRUE(remote_offer(s, true).disabled);
    // repo() filled head in, so clearing it gives a repository with no commit. Being signed in is
    // then not enough: the offer is disabled and its text asks for a commit first.
    s.head.reset();
    offer = remote_offer(s, false);
    EXPECT_TRUE(offer.disabled);
    EXPECT_EQ(offer.text,
              "No remote yet. Commit something, then publish it to GitHub to push, pull and open pull requests.");
}

TEST(GitSync, commit_counts) {
    EXPECT_EQ(commit_count(1), "1 commit");
    EXPECT_EQ(commit_count(0), "0 commits");
    EXPECT_EQ(commit_count(12), "12 commits");
}

}  // namespace
// In a narrow card (the Git card of a 1280 px window) the sign-in button
// says "Sign in" whole rather than a cut "Sign in to GitH…"; both set it up.
TEST(GitSync, the_sign_in_offer_shortens_its_button_in_a_narrow_card) {
    struct Case {
        float width;
        std::string_view shown, hidden;
    };
    for (const Case c : {Case{160, "Sign in", "Sign in to GitHub"}, Case{420, "Sign in to GitHub", "Sign in"}}) {
        SCOPED_TRACE(c.width);
        GitStatus status = repo(0, 0, false);
        status.has_remote = false;
        status.github = GithubState::SignedOut;
        GitAsks asks;
        views::test::Frames frames;
        // The lambda refers to status, asks and frames, so they have to stay alive for as long as
        // frames are run. The fixed-width column makes the card narrow or wide, and end_container
        // has to close it in each frame.
        frames.view = [&] {
            quorl::Style holder;
            holder.width = quorl::fixed(c.width);
            quorl::column(frames.ctx, holder);
            git_footer(frames.ctx, status, false, asks);
            quorl::end_container(frames.ctx);
        };
        frames.frames(2);
        // At 420 the hidden label "Sign in" is the start of the shown one, so this holds only if
        // shows() matches a whole text and not a part of it.
        EXPECT_FALSE(frames.shows(c.hidden));
        const auto button = frames.where(c.shown);
        ASSERT_TRUE(button);
        frames.click_at(button->first, button->second);
        EXPECT_EQ(asks, GitAsks{set_up_github_ask()});
    }
}

TEST(GitSync, publish_makes_a_private_repository_and_its_menu_a_public_one) {
    for (const bool public_one : {false, true}) {
        SCOPED_TRACE(public_one ? "the menu's item" : "the main button");
        GitStatus status = repo(0, 0, false);
        status.has_remote = false;
        status.github = GithubState::SignedIn;
        GitAsks asks;
        views::test::Frames frames;
        frames.view = [&] {
            quorl::Style holder;
            holder.width = quorl::fixed(420);
            quorl::column(frames.ctx, holder);
            git_footer(frames.ctx, status, false, asks);
            quorl::end_container(frames.ctx);
        };
        frames.frames(2);
        const auto main = frames.where("Publish to GitHub");
        ASSERT_TRUE(main);
        if (public_one) {
            // The arrow is the split button's region right of its label.
            const quorl::HitRect* arrow = nullptr;
            // Of the regions that start right of the label's point and span its height, the
            // leftmost is kept, so the order of the list doesn't matter. With the label at x 100,
            // y 20 and regions at x 210 and x 180 that both cover y 20, the one at 180 wins.
            for (const quorl::HitRect& hit : frames.ctx.hits)
                if (hit.x > main->first && hit.y <= main->second && hit.y + hit.height >= main->second &&
                    (!arrow || hit.x < arrow->x))
                    arrow = &hit;
            ASSERT_NE(arrow, nullptr);
            frames.click_at(arrow->x + arrow->width / 2, arrow->y + arrow->height / 2);
            // Frames run after the click so that the open menu is drawn before its item is looked
            // up by text.
            frames.frames(2);
            ASSERT_TRUE(frames.click("Publish as public"));
        } else {
            frames.click_at(main->first, main->second);
        }
        // Opening the menu must not ask for anything itself: the list holds just the one ask of
        // the button or item chosen.
        EXPECT_EQ(asks, GitAsks{git_action_ask(public_one ? kPublishPublic : kPublishPrivate)});
    }
}

}  // namespace git
