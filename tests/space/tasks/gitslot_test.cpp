// The Git card in the project page's slot: which approved tasks it lists,
// the status it asks for, and where what it asks for goes.
#include "space/tasks/gitslot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/ui/page_screen.h"

namespace {

using namespace tasks;
using quorl::testing::find_text;

// The number is the id again. A task with an empty branch is one that ran in the project folder
// itself, and its changes may be plain paths instead of a letter, a tab and a path.
Task done_task(std::uint32_t id, std::string title, std::string branch, std::vector<std::string> changes) {
    Task t;
    t.id = id;
    t.num = id;
    t.title = std::move(title);
    t.stage = TaskStage::Done;
    t.done = true;
    t.branch = std::move(branch);
    t.base = "main";
    // Has to follow the line that sets t.branch, and has to read the member: the parameter has
    // been moved from by now.
    t.in_place = t.branch.empty();
    t.changes = std::move(changes);
    return t;
}

// Each path becomes a file changed but not staged: the staged letter is empty and the unstaged one
// is M.
git::GitStatus status_with(std::vector<std::string> changed) {
    git::GitStatus s;
    s.branch = "main";
    s.head = "abc";
    for (std::string& path : changed) s.entries.push_back({std::move(path), std::nullopt, 'M'});
    return s;
}

TEST(GitSlot, approved_entries_are_done_tasks_with_changes_still_to_show) {
    Work work;
    Task merged = done_task(2, "Merged", "task/tk-02", {"M\ta.txt"});
    merged.merged = true;
    Task backlog = done_task(3, "Not done", "task/tk-03", {"M\tb.txt"});
    // Only the stage is put back and done stays true, so it is the stage that keeps this task off
    // the list.
    backlog.stage = TaskStage::Review;
    // Of the six, 1 and 4 stay. Task 2 is merged, 3 is in review and 6 has no files, while 5 ran
    // in the folder and its old.txt is no longer among the changed files.
    work.store.tasks = {done_task(1, "On a branch", "task/tk-01", {"A\tnew.txt"}), merged, backlog,
                        done_task(4, "In the folder", "", {"notes.txt"}),
                        done_task(5, "Committed since", "", {"old.txt"}),
                        done_task(6, "No files", "task/tk-06", {})};
    // A task with work in flight is still listed, but marked busy.
    work.in_flight.insert(1);
    const git::StatusRead status = status_with({"notes.txt"});
    const std::vector<git::ApprovedEntry> entries = approved_entries(work, &status);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 1u);
    EXPECT_EQ(entries[0].task.branch, "task/tk-01");
    EXPECT_FALSE(entries[0].task.ran_in_folder);
    EXPECT_TRUE(entries[0].busy);
    EXPECT_EQ(entries[1].id, 4u);
    EXPECT_TRUE(entries[1].task.ran_in_folder);
    EXPECT_EQ(entries[1].task.status, views::kFinishedStatus);
    EXPECT_FALSE(entries[1].busy);

    // Before Git has answered the folder's files are taken as changed.
    EXPECT_EQ(approved_entries(work, nullptr).size(), 3u);
    const git::StatusRead none = git::NotRepository{};
    // An answer that there is no repository differs from no answer yet: the tasks that ran in the
    // folder drop out and one entry is left.
    EXPECT_EQ(approved_entries(work, &none).size(), 1u);
}

TEST(GitSlot, asks_become_page_actions_and_the_set_up_a_card_action) {
    CardModel cards;
    PageActions actions;
    // Five asks go in and four page actions come out in the same order. The set up is the odd one,
    // as it goes to the cards' own pending list.
    route_git_asks({git::git_action_ask(git::kPush), git::task_ask(git::GitAsk::Kind::CreatePr, 4),
                    git::task_ask(git::GitAsk::Kind::AddToProject, 5), git::open_ask("https://github.com/o/r"),
                    git::set_up_github_ask()},
                   cards, actions);
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(std::get<git::RunPanelAction>(actions[0]).action, git::kPush);
    EXPECT_EQ(std::get<page::CreatePr>(actions[1]).task, 4u);
    EXPECT_EQ(std::get<page::AddToProject>(actions[2]).task, 5u);
    EXPECT_EQ(std::get<page::OpenInBrowser>(actions[3]).address, "https://github.com/o/r");
    ASSERT_EQ(cards.pending.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<act::SetUpGithub>(cards.pending[0]));
}

TEST(GitSlot, the_feed_revision_follows_what_the_card_shows) {
    git::StatusRead status = status_with({});
    // The feed only points at the status, so a change made to the status in place has to be seen
    // by the next revision.
    GitFeed feed{&status, false, nullptr};
    const std::uint64_t before = git_feed_revision(feed);
    EXPECT_EQ(git_feed_revision(feed), before);
    std::get<git::GitStatus>(status).ahead = 1;
    const std::uint64_t ahead = git_feed_revision(feed);
    EXPECT_NE(ahead, before);
    feed.busy = true;
    EXPECT_NE(git_feed_revision(feed), ahead);
    const std::string error = "refused";
    feed.error = &error;
    EXPECT_NE(git_feed_revision(feed), ahead);
}

// The changes pile up on one another and each revision is compared with all the earlier ones, so
// falling back to an old value fails as well as standing still.
TEST(GitSlot, the_feed_revision_follows_each_changed_file_the_branches_and_the_history) {
    git::StatusRead status = status_with({"README.md"});
    git::HistoryRead history = git::ChangeHistory{};
    GitFeed feed{&status, false, nullptr, &history};
    // Stays valid because status is edited in place and never given another alternative of the
    // variant.
    auto& s = std::get<git::GitStatus>(status);
    std::vector<std::uint64_t> seen = {git_feed_revision(feed)};
    const std::vector<std::function<void()>> changes = {
        [&] { s.entries[0].staged = 'M'; },                 // the same file, staged now
        [&] { s.entries[0].path = "src/tax.js"; },          // as many files, another one
        [&] { s.entries[0].unstaged = '?'; },
        [&] { s.branches = {"feature/cart", "main"}; },
        [&] { feed.commits = 1; },
        [&] {
            std::get<git::ChangeHistory>(history).days = {{20000, {{"README.md", 1, false, git::HistoryKind::Changed}}}};
        },
        [&] { std::get<git::ChangeHistory>(history).days[0].files[0].subject = "Add the tax rate"; },
    };
    // The order matters: the last change edits the history entry that the one before it puts in.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const std::uint64_t now = git_feed_revision(feed);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), now), seen.end()) << "change " << i;
        seen.push_back(now);
    }
}

// Draws the card alone in a box of 400 by 500. The feed starts without a status; a test points it
// at the status member to say that Git has been read.
struct SlotPage {
    quorl::Ctx ctx;
    Work work;
    GitCardModel model;
    CardModel cards;
    git::StatusRead status = status_with({});
    GitFeed feed;
    PageCards slots;
    PageActions actions;

    SlotPage() {
        ctx.window_width = 600;
        ctx.window_height = 600;
        work.project = "/p";
    }
    void frame() {
        // The model, the cards and the actions carry over from frame to frame, and nothing here
        // clears them, so the tests can count what was asked over several frames.
        fill_git_card(slots, work, model, cards, feed, nullptr, 1700000000);
        quorl::begin_frame(ctx, 1.0f / 60);
        quorl::Style box;
        box.width = quorl::fixed(400);
        box.height = quorl::fixed(500);
        quorl::open_node(ctx, box);
        slots.control(ctx, CardSetup{"control", 400, 500, 1}, actions);
        quorl::end_container(ctx);
        quorl::end_frame(ctx);
    }
};

TEST(GitSlot, the_card_asks_once_for_a_status_nothing_has_read) {
    SlotPage p;
    p.frame();
    p.frame();
    ASSERT_EQ(p.actions.size(), 1u);
    EXPECT_EQ(std::get<git::RunPanelAction>(p.actions[0]).action, git::kReadAgain);

    // Once read, a head the tasks saw move asks again, once.
    p.actions.clear();
    p.feed.status = &p.status;
    // Taken from the same status, so both sides start at head "abc" and the card has no reason to
    // ask.
    p.work.git = project_git_of(p.status);
    p.frame();
    EXPECT_TRUE(p.actions.empty());
    // Now the tasks know "def" while the status read still says "abc". The second frame finds the
    // same mismatch and must not ask again.
    p.work.git.head = "def";
    p.frame();
    p.frame();
    ASSERT_EQ(p.actions.size(), 1u);
    EXPECT_EQ(std::get<git::RunPanelAction>(p.actions[0]).action, git::kReadAgain);
}

TEST(GitSlot, a_project_opened_again_is_read_again) {
    SlotPage p;
    p.frame();
    p.feed.status = &p.status;
    p.work.git = project_git_of(p.status);
    p.frame();
    // The ask of the first frame must not count any more, or the project opened again would wait
    // for a read that nobody started.
    p.feed.status = nullptr;  // closed and opened again: nothing read yet
    p.actions.clear();
    p.frame();
    ASSERT_EQ(p.actions.size(), 1u);
    EXPECT_EQ(std::get<git::RunPanelAction>(p.actions[0]).action, git::kReadAgain);
}

TEST(GitSlot, the_issues_tab_asks_for_a_read_while_none_was_asked) {
    SlotPage p;
    p.feed.status = &p.status;
    p.work.git = project_git_of(p.status);
    p.model.view.tab = git::kIssuesTab;
    p.frame();
    ASSERT_EQ(p.cards.pending.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<act::ReadIssues>(p.cards.pending[0]));
    p.cards.pending.clear();
    // With a reading under way, the same tab has to stay silent.
    p.cards.issues_reading = true;
    p.cards.issues = IssuesReading{};
    p.frame();
    EXPECT_TRUE(p.cards.pending.empty());
}

TEST(GitSlot, the_issues_tab_of_a_remote_off_github_names_it_and_asks_gh_nothing) {
    struct Case {
        const char* name;
        std::optional<std::string> host;
        std::string remote;
        // When set, it is the sentence the card shows instead of asking gh. A folder has no host,
        // so its sentence names the path; another server is named by its host alone.
        std::optional<std::string> says;  // none: gh is asked
    };
    const std::vector<Case> cases = {
        {"a folder", std::nullopt, "/srv/git/shop.git",
         "This project's remote is the folder /srv/git/shop.git, not on GitHub, so its issues are not read here."},
        {"another host", "gitlab.example.com", "gitlab.example.com/team/shop",
         "This project's remote is on gitlab.example.com, not on GitHub, so its issues are not read here."},
        {"GitHub", "github.com", "acme/shop", std::nullopt},
    };
    for (const Case& c : cases) {
        SlotPage p;
        auto& s = std::get<git::GitStatus>(p.status);
        s.has_remote = true;
        s.remote = c.remote;
        s.remote_host = c.host;
        p.feed.status = &p.status;
        p.work.git = project_git_of(p.status);
        p.model.view.tab = git::kIssuesTab;
        p.frame();
        p.frame();
        // The two go together: a read of the issues is pending exactly when there is no such
        // sentence to show.
        EXPECT_EQ(p.cards.pending.empty(), c.says.has_value()) << c.name;
        if (!c.says) continue;
        EXPECT_NE(find_text(p.ctx, "Not a GitHub repository"), nullptr) << c.name;
        EXPECT_NE(find_text(p.ctx, *c.says), nullptr) << c.name;
        // Neither signing in nor trying again could help with a remote that is not on GitHub, so
        // neither is offered.
        EXPECT_EQ(find_text(p.ctx, "Sign in to GitHub"), nullptr) << c.name;
        EXPECT_EQ(find_text(p.ctx, "Try again"), nullptr) << c.name;
    }
}

TEST(GitSlot, an_approved_task_lists_under_waiting_to_go_in) {
    SlotPage p;
    p.feed.status = &p.status;
    p.work.git = project_git_of(p.status);
    // One changed file and the branch name make up the line "1 file · task/tk-01" looked for
    // below.
    p.work.store.tasks = {done_task(1, "Add a farewell", "task/tk-01", {"A\tfarewell.txt"})};
    p.frame();
    p.frame();
    EXPECT_NE(find_text(p.ctx, "Waiting to go in"), nullptr);
    EXPECT_NE(find_text(p.ctx, "Add a farewell"), nullptr);
    EXPECT_NE(find_text(p.ctx, "1 file · task/tk-01"), nullptr);
    EXPECT_EQ(find_text(p.ctx, "Nothing waiting"), nullptr);
}

}  // namespace
