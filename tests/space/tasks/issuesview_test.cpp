// The Issues tab drawn in a headless frame: what each state shows and what
// its buttons and rows ask for.
#include "space/tasks/issuesview.h"

#include <gtest/gtest.h>

#include "tests/ui/page_screen.h"

namespace {

using namespace tasks;
using quorl::testing::find_text;
using quorl::testing::PageScreen;

constexpr std::int64_t kNow = 1710500000;

struct IssuesScreen {
    PageScreen screen{600, 500};
    IssuesState state;
    bool reading = false;
    CardActions actions;
    IssuesScreen() {
        screen.build = [this](quorl::Ctx& ctx) { issues_tab(ctx, state, reading, kNow, actions); };
    }
    void frames() { screen.frames(3); }
    bool shows(std::string_view text) const { return find_text(screen.ctx, text) != nullptr; }
    void click_text(std::string_view text) {
        const quorl::Node* node = find_text(screen.ctx, text);
        ASSERT_NE(node, nullptr) << text;
        screen.click({node->x, node->y, node->w, node->h});
    }
};

Issue issue(std::uint32_t number, std::string title) {
    Issue i;
    i.number = number;
    i.title = std::move(title);
    i.url = "https://github.com/o/r/issues/" + std::to_string(number);
    return i;
}

template <class T>
std::size_t count_of(const CardActions& actions) {
    std::size_t n = 0;
    for (const CardAction& a : actions) n += std::holds_alternative<T>(a) ? 1 : 0;
    return n;
}

}  // namespace

TEST(IssuesView, MessagesByStateAndTheirButtons) {
    struct Case {
        IssuesState state;
        const char* title;
        const char* button;
        bool reads;  // else it asks for the GitHub set-up
    };
    const Case cases[] = {
        {GhMissing{}, "GitHub CLI not found", "Set up GitHub", false},
        {NotGithubRepository{}, "Not a GitHub repository", "Try again", true},
        {NotSignedIn{}, "Sign in to GitHub", "Sign in to GitHub", false},
        {IssuesFailed{"gh's answer could not be read"}, "Issues could not be read", "Try again", true},
    };
    for (const Case& c : cases) {
        IssuesScreen s;
        s.state = c.state;
        s.frames();
        EXPECT_TRUE(s.shows(c.title)) << c.title;
        // The sign-in state names its button as its title: the last such text is the button.
        const quorl::Node* button = nullptr;
        for (const quorl::Node& n : s.screen.ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(s.screen.ctx.text_arena).substr(n.text_start, n.text_length) == c.button)
                button = &n;
        ASSERT_NE(button, nullptr) << c.button;
        s.screen.click({button->x, button->y, button->w, button->h});
        ASSERT_EQ(s.actions.size(), 1u) << c.title;
        EXPECT_EQ(std::holds_alternative<act::ReadIssues>(s.actions[0]), c.reads) << c.title;
        EXPECT_EQ(std::holds_alternative<act::SetUpGithub>(s.actions[0]), !c.reads) << c.title;
    }
    IssuesScreen failed;
    failed.state = IssuesFailed{"HTTP 500: boom"};
    failed.frames();
    EXPECT_TRUE(failed.shows("HTTP 500: boom"));
}

TEST(IssuesView, ListRowsShowTheirFactsAndOpenWebAddressesOnly) {
    IssuesScreen s;
    Issue first = issue(12, "Crash on start");
    first.author = "octo";
    first.updated = kNow - 2 * 3600 - 5;
    first.labels = {"bug", "ui", "p1"};
    Issue bare = issue(13, "Bare");
    bare.url = "file:///etc/passwd";
    Issue empty = issue(14, "No address");
    empty.url = "";
    s.state = IssuesRead{{first, bare, empty}};
    s.frames();
    EXPECT_TRUE(s.shows("Open"));
    EXPECT_TRUE(s.shows("3"));
    EXPECT_TRUE(s.shows("#12 · octo · 2 h ago"));
    EXPECT_TRUE(s.shows("#13"));
    EXPECT_TRUE(s.shows("bug"));
    EXPECT_FALSE(s.shows("ui"));
    EXPECT_FALSE(s.shows("The 100 most recently changed."));
    s.click_text("Crash on start");
    ASSERT_EQ(s.actions.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<act::OpenInBrowser>(s.actions[0]));
    EXPECT_EQ(std::get<act::OpenInBrowser>(s.actions[0]).url, "https://github.com/o/r/issues/12");
    s.click_text("Bare");
    s.click_text("No address");
    EXPECT_EQ(s.actions.size(), 1u);
}

TEST(IssuesView, HundredIssuesSayTheyAreTheLatestAndReloadWaitsForTheRead) {
    for (std::size_t n : {99u, 100u}) {
        IssuesScreen s;
        std::vector<Issue> issues;
        for (std::uint32_t i = 0; i < n; ++i) issues.push_back(issue(i + 1, "Issue " + std::to_string(i + 1)));
        s.state = IssuesRead{issues};
        s.frames();
        EXPECT_EQ(s.shows("The 100 most recently changed."), n == 100) << n;
    }
    IssuesScreen s;
    s.state = IssuesRead{};
    s.reading = true;
    s.frames();
    EXPECT_TRUE(s.shows("No open issues"));
    EXPECT_TRUE(s.shows("Nothing is open on GitHub."));
    const quorl::Node* open = find_text(s.screen.ctx, "Open");
    ASSERT_NE(open, nullptr);
    // The reload button sits at the right end of the header row.
    const float y = open->y + open->h / 2;
    s.screen.click(580, y);
    s.reading = false;
    s.screen.frames(2);
    s.screen.click(580, y);
    EXPECT_EQ(count_of<act::ReadIssues>(s.actions), 1u);
}

TEST(IssuesView, AgeAndFacts) {
    EXPECT_EQ(age_text(100, 41), "just now");
    EXPECT_EQ(age_text(100, 200), "just now");
    EXPECT_EQ(age_text(1000 + 12 * 60 + 59, 1000), "12 min ago");
    EXPECT_EQ(age_text(86400 * 5 + 7, 7), "5 days ago");
    EXPECT_EQ(age_text(86399, 0), "23 h ago");
    Issue bare = issue(7, "x");
    EXPECT_EQ(issue_facts(bare, kNow), "#7");
    EXPECT_FALSE(opens_in_browser("javascript:alert(1)"));
    EXPECT_TRUE(opens_in_browser("http://ghe.local/o/r/issues/1"));
}
