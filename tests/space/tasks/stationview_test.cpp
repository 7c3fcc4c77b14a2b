// The Workstation card and the question card drawn in headless frames.
#include "space/tasks/stationview.h"

#include <gtest/gtest.h>

#include "tests/ui/page_screen.h"

namespace {

using namespace tasks;
using quorl::testing::find_text;
using quorl::testing::PageScreen;

// Agent 1 is the default, Theo in the default crew, so rows made without naming an agent carry
// that name.
Task task(std::uint32_t id, TaskStage stage, std::string title, std::optional<std::uint32_t> agent = 1) {
    Task t;
    t.id = id;
    t.num = id;
    t.title = std::move(title);
    t.stage = stage;
    t.agent = agent;
    return t;
}

// Keeps what the card reads and writes from frame to frame. The view points to the store and the
// crew of the same object, and the build callback holds this, so a StationScreen has to stay where
// it was made: a copy would go on drawing and changing the first one.
struct StationScreen {
    PageScreen screen{900, 700};
    TaskStore store;
    agents::Crew crew = agents::default_crew();
    StationView view;
    StationState state;
    CardActions actions;
    StationScreen() {
        store.prefix = "TK";
        view.store = &store;
        view.crew = &crew;
        view.default_agent = "Claude Code";
        screen.build = [this](quorl::Ctx& ctx) { station_card(ctx, view, state, actions); };
    }
    // Searches the nodes of the last frame drawn. After a change to the store or the view a frame
    // has to run before this can see it.
    bool shows(std::string_view text) const { return find_text(screen.ctx, text) != nullptr; }
    void click_text(std::string_view text) {
        const quorl::Node* node = find_text(screen.ctx, text);
        // A failed ASSERT leaves this helper but not the test that called it: the failure is
        // recorded, no click is made, and the checks after the call still run.
        ASSERT_NE(node, nullptr) << text;
        screen.click({node->x, node->y, node->w, node->h});
    }
};

// The label of a tab's count sits right after its name.
std::string count_after(const quorl::Ctx& ctx, std::string_view name) {
    // Text nodes keep a start and a length in one shared arena, so the name is compared through a
    // view of that arena. Writing i + 1 < size() rather than i < size() - 1 keeps an empty list
    // from wrapping to a huge bound.
    for (std::size_t i = 0; i + 1 < ctx.nodes.size(); ++i) {
        const quorl::Node& n = ctx.nodes[i];
        if (!(n.flags & quorl::kTextNode) || std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) != name)
            continue;
        // Boxes between the name and its count are passed over; the first text node after the name
        // is the answer.
        for (std::size_t j = i + 1; j < ctx.nodes.size(); ++j)
            if (ctx.nodes[j].flags & quorl::kTextNode)
                return std::string(std::string_view(ctx.text_arena).substr(ctx.nodes[j].text_start, ctx.nodes[j].text_length));
    }
    // No such name, or no text after it. The empty result then fails the comparison with a count.
    return {};
}

}  // namespace

TEST(StationView, TabsCountTheListsSwitchByClickAndRowsOpenTheSheet) {
    StationScreen s;
    s.store.tasks = {task(1, TaskStage::Backlog, "Add login"), task(2, TaskStage::Backlog, "Fix crash"),
                     task(3, TaskStage::Review, "Dark mode"), task(4, TaskStage::Done, "First page"),
                     task(5, TaskStage::Done, "Second page"), task(6, TaskStage::Done, "Third page")};
    s.screen.frames(3);
    EXPECT_TRUE(s.shows("Workstation"));
    EXPECT_EQ(count_after(s.screen.ctx, "Backlog"), "2");
    EXPECT_EQ(count_after(s.screen.ctx, "Review"), "1");
    EXPECT_EQ(count_after(s.screen.ctx, "Completed"), "3");
    // The backlog is the tab open at first, and only the open tab's rows are drawn, so the task in
    // review is counted but not shown.
    EXPECT_TRUE(s.shows("Add login"));
    EXPECT_FALSE(s.shows("Dark mode"));

    s.click_text("Review");
    EXPECT_EQ(s.state.tab, 1u);
    // The click has set the tab in the state; the rows of that tab are checked in a frame drawn
    // afterwards.
    s.screen.frame();
    EXPECT_TRUE(s.shows("Dark mode"));
    EXPECT_FALSE(s.shows("Add login"));
    s.click_text("Review");  // the selected tab again: nothing changes
    EXPECT_EQ(s.state.tab, 1u);

    s.click_text("Completed");
    s.screen.frame();
    const quorl::Node* newest = find_text(s.screen.ctx, "Third page");
    const quorl::Node* oldest = find_text(s.screen.ctx, "First page");
    ASSERT_TRUE(newest && oldest);
    EXPECT_LT(newest->y, oldest->y);  // same finish time: the higher number first

    // The open request lives for the frame that saw the click.
    std::optional<std::uint32_t> opened;
    s.screen.build = [&](quorl::Ctx& ctx) {
        station_card(ctx, s.view, s.state, s.actions);
        // Copied only while it is set. Assigning it in every frame would let a frame after the
        // click, where the request is empty again, wipe out what was caught.
        if (s.state.open_request) opened = s.state.open_request;
    };
    s.click_text("First page");
    // Rows report the task's id, here 4, not their position in the tab, where this task comes
    // last.
    EXPECT_EQ(opened, 4u);
}

TEST(StationView, RunControlAndTheEmptyStates) {
    StationScreen s;
    s.screen.frames(2);
    // A store without tasks shows the invitation with its starters in place of the note about an
    // empty backlog.
    EXPECT_TRUE(s.shows("What should the team build?"));
    EXPECT_TRUE(s.shows("Fix a bug"));
    s.click_text("Fix a bug");
    EXPECT_FALSE(s.shows("The backlog is empty"));

    std::optional<std::string> starter;
    s.screen.build = [&](quorl::Ctx& ctx) {
        station_card(ctx, s.view, s.state, s.actions);
        // The starter is caught inside the build callback and kept, in the same way as the open
        // request in the test before.
        if (s.state.starter) starter = s.state.starter;
    };
    s.click_text("Change how it works");
    // The text ends in a blank, so the user can go on typing right after it.
    EXPECT_EQ(starter, "Change ");

    // A single task in any list ends the invitation. The backlog has none, so now its own empty
    // note appears.
    s.store.tasks = {task(1, TaskStage::Review, "Dark mode")};
    s.screen.frames(2);
    EXPECT_TRUE(s.shows("The backlog is empty"));
    // The label is drawn though the control is off, so the click finds it but must leave no action
    // behind.
    s.click_text("Run");
    EXPECT_TRUE(s.actions.empty());  // nothing can run

    s.store.tasks.push_back(task(2, TaskStage::Backlog, "Add login", 1));
    s.screen.frames(2);
    s.click_text("Run");
    ASSERT_FALSE(s.actions.empty());
    EXPECT_TRUE(std::holds_alternative<act::RunBacklog>(s.actions[0]));
    EXPECT_TRUE(std::get<act::RunBacklog>(s.actions[0]).run);

    s.actions.clear();
    // Set by hand, because the card does not start the run itself: it adds a RunBacklog action and
    // goes on showing what the view says.
    s.view.backlog_running = true;
    s.screen.frames(2);
    // The task in review from before is still there, and it is what holds the run up.
    EXPECT_TRUE(s.shows("The run waits: approve the task in review, or send it back, first."));
    s.click_text("Stop");
    ASSERT_EQ(s.actions.size(), 1u);
    // Stopping is the same action as starting, with run set to false.
    EXPECT_FALSE(std::get<act::RunBacklog>(s.actions[0]).run);
}

TEST(StationView, InProgressRowsStopCancelAndAnswer) {
    StationScreen s;
    s.store.tasks = {task(1, TaskStage::Planning, "Read me"), task(2, TaskStage::Working, "Build it"),
                     task(3, TaskStage::Queued, "Later")};
    agents::Conversation talk;
    agents::PermissionRequest ask;
    ask.request_id = "q1";
    ask.tool_label = "Bash";
    ask.detail = "npm test";
    // A pending request in the conversation is what turns the row into one that waits; the task's
    // own stage stays Working.
    talk.pending = {ask};
    // A session is tied to its task by the id in front. Tasks 1 and 3 have none, so the question
    // belongs to task 2 alone.
    s.view.sessions = {{2, &talk, std::nullopt}};
    s.view.reading = {{77, 1, nullptr}};
    s.screen.frames(3);
    EXPECT_TRUE(s.shows("In progress"));
    EXPECT_TRUE(s.shows("Manager is reading it, to answer or plan it"));
    EXPECT_TRUE(s.shows("Theo · waits for your answer"));
    EXPECT_TRUE(s.shows("Theo asks to use Bash"));
    EXPECT_TRUE(s.shows("Queued · waiting for Theo"));

    s.click_text("Yes");
    s.click_text("Stop");
    // The clicks change neither the store nor the conversation, so the question and the Stop
    // control are both still drawn for the second click, and the actions queue up in the order of
    // the clicks.
    ASSERT_EQ(s.actions.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<act::AnswerAgent>(s.actions[0]));
    // The answer carries the request's own id, so that it reaches this question and no other.
    EXPECT_EQ(std::get<act::AnswerAgent>(s.actions[0]).question, "q1");
    EXPECT_EQ(std::get<act::AnswerAgent>(s.actions[0]).answer, act::Answer::AllowOnce);
    ASSERT_TRUE(std::holds_alternative<act::StopAgent>(s.actions[1]));
    EXPECT_EQ(std::get<act::StopAgent>(s.actions[1]).task, 2u);
}

TEST(StationView, QuestionCardPreviewBadgeAndInsteadText) {
    PageScreen screen(700, 500);
    agents::PermissionRequest question;
    question.request_id = "q";
    question.tool_label = "Write";
    question.reason = "It wants to write a file";
    question.detail = "1\n2\n3\n4\n5\n6\n7";
    std::string instead = "   ";
    // The count includes the question on show: 1 gives no badge, and 3 below gives "2 more
    // waiting".
    std::size_t waiting = 1;
    std::optional<AskAnswer> answer;
    screen.build = [&](quorl::Ctx& ctx) {
        // The card returns an answer in the frame that sees the click and nothing in others, so it
        // is kept outside the callback.
        if (auto a = ask_card(ctx, "Theo", question, waiting, instead)) answer = a;
    };
    screen.frames(2);
    EXPECT_TRUE(find_text(screen.ctx, "1\n2\n3\n4\n5\n6\n… 1 more lines"));
    EXPECT_TRUE(find_text(screen.ctx, "No"));  // blanks count as empty
    EXPECT_FALSE(find_text(screen.ctx, "Yes, from now on"));
    EXPECT_FALSE(find_text(screen.ctx, "1 more waiting"));
    waiting = 3;
    // The lasting permission is offered once the request brings at least one suggestion; even an
    // empty object is enough.
    question.suggestions.push_back(core::Json::object());
    screen.frames(2);
    EXPECT_TRUE(find_text(screen.ctx, "2 more waiting"));
    const quorl::Node* always = find_text(screen.ctx, "Yes, from now on");
    ASSERT_NE(always, nullptr);
    screen.click({always->x, always->y, always->w, always->h});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->answer, act::Answer::AllowFromNowOn);

    answer.reset();
    // Text other than blanks changes the card: the label of the refusal becomes longer and Yes
    // stops working. The blanks around the instruction are gone in the answer's text.
    instead = "  run the unit tests only ";
    screen.frames(2);
    const quorl::Node* no = find_text(screen.ctx, "No, do this instead");
    ASSERT_NE(no, nullptr);
    const quorl::Node* yes = find_text(screen.ctx, "Yes");
    ASSERT_NE(yes, nullptr);
    screen.click({yes->x, yes->y, yes->w, yes->h});
    EXPECT_FALSE(answer);  // Yes is off while an instruction is written
    screen.click({no->x, no->y, no->w, no->h});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->answer, act::Answer::Deny);
    EXPECT_EQ(answer->text, "run the unit tests only");
}

namespace {

// A plan with two open jobs, the first for Theo in slot 1 and the second for Juno in slot 2. The
// task's own agent is cleared explicitly, as the helper above would otherwise put Theo there.
Task planned(std::uint32_t id, TaskStage stage, std::string title) {
    Task t = task(id, stage, std::move(title), std::nullopt);
    t.planned = true;
    t.subtasks.resize(2);
    t.subtasks[0].title = "Write the form";
    t.subtasks[0].agent = 1;
    t.subtasks[1].title = "Test the form";
    t.subtasks[1].agent = 2;
    return t;
}

// Runs through all nodes and keeps the latest match, or null without one. A name may be drawn more
// than once, and the one wanted here is drawn later: the second job's agent, or a menu entry
// rather than the label that opened the menu.
const quorl::Node* last_text(const quorl::Ctx& ctx, std::string_view text) {
    const quorl::Node* found = nullptr;
    for (const quorl::Node& n : ctx.nodes)
        if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
            found = &n;
    return found;
}

}  // namespace

TEST(StationView, APlanCardInTheBacklogGivesAJobToAnotherAgent) {
    StationScreen s;
    s.store.tasks = {planned(1, TaskStage::Backlog, "Add login")};
    // Holds the ids of the backlog tasks whose plan is open; the job titles checked below belong
    // to the open plan.
    s.state.expanded = {1};
    s.screen.frames(3);
    EXPECT_TRUE(s.shows("Write the form"));
    EXPECT_TRUE(s.shows("Click a job to read or change its contract."));

    // The job's agent is a menu of the team; a pick asks for the change.
    const quorl::Node* agent = last_text(s.screen.ctx, "Juno");  // the second job's agent
    ASSERT_NE(agent, nullptr);
    s.screen.click({agent->x, agent->y, agent->w, agent->h});
    // The click asks for the menu and this frame draws it, so its entries can be found.
    s.screen.frame();
    const quorl::Node* otto = last_text(s.screen.ctx, "Otto");
    ASSERT_NE(otto, nullptr) << "the agent menu did not open";
    s.screen.click({otto->x, otto->y, otto->w, otto->h});
    ASSERT_EQ(s.actions.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<act::SetJobAgent>(s.actions[0]));
    const act::SetJobAgent given = std::get<act::SetJobAgent>(s.actions[0]);
    EXPECT_EQ(given.task, 1u);
    // Jobs count from 0 and agents by slot: job 1 is the second one, "Test the form", and slot 3
    // is Otto.
    EXPECT_EQ(given.job, 1u);
    EXPECT_EQ(given.slot, 3u);

    // The agent it already has: nothing to ask for.
    s.actions.clear();
    s.screen.frame();
    // The pick before was a request that nobody carried out, so the store still gives this job to
    // Juno.
    agent = last_text(s.screen.ctx, "Juno");
    ASSERT_NE(agent, nullptr);
    s.screen.click({agent->x, agent->y, agent->w, agent->h});
    s.screen.frame();
    // With the menu open Juno's name is there as the label and as an entry. The entry comes later,
    // so last_text finds it.
    const quorl::Node* juno = last_text(s.screen.ctx, "Juno");
    ASSERT_NE(juno, nullptr);
    s.screen.click({juno->x, juno->y, juno->w, juno->h});
    EXPECT_TRUE(s.actions.empty());
}

TEST(StationView, APlanCardAtWorkCannotBeChangedAndShowsItsAgentAtWork) {
    StationScreen s;
    Task at_work = planned(1, TaskStage::Working, "Add login");
    s.store.tasks = {at_work};
    agents::Conversation talk;
    s.view.sessions = {{1, &talk, std::nullopt}};
    // Nothing was added to expanded, yet the jobs are drawn: a working task shows its plan by
    // itself.
    s.screen.frames(3);
    EXPECT_TRUE(s.shows("Click a job to read its contract and its report."));
    EXPECT_FALSE(s.shows("Add job"));
    // The agent of the running job stands at its card once its flight is over.
    const auto& reported = s.state.flights.place_rects;
    // The card fills in these places as it is drawn, under the task's id and the agent's slot, and
    // the flights use them as targets. A width above 0 shows that a real place was reported.
    ASSERT_TRUE(reported.contains({1u, 1u}));
    EXPECT_GT(reported.at({1u, 1u}).width, 0);
    ASSERT_TRUE(reported.contains({1u, 2u}));  // Juno waits at its own job's card
    EXPECT_GT(reported.at({1u, 2u}).y, reported.at({1u, 1u}).y);
    const quorl::Node* agent = last_text(s.screen.ctx, "Theo");
    ASSERT_NE(agent, nullptr);
    s.screen.click({agent->x, agent->y, agent->w, agent->h});
    s.screen.frame();
    // Otto has no job in this plan, so his name could come only from the menu.
    EXPECT_EQ(last_text(s.screen.ctx, "Otto"), nullptr);  // no menu while the task works
}

TEST(StationView, AWorkingRowShowsItsSessionsContextMeterWhenItIsOnAndKnown) {
    StationScreen s;
    s.store.tasks = {task(1, TaskStage::Working, "Build it"), task(2, TaskStage::Queued, "Later", 2)};
    agents::Conversation talk, waiting;
    ContextUse use;
    // The meter shows used against limit: 170000 of 200000 is 85%. The four parts below add up to
    // the same 170000.
    use.used = 170000;
    use.limit = 200000;
    use.startup = 20000;
    use.tool_output = 60000;
    use.file_reads = 50000;
    use.conversation = 40000;
    use.spent = "412k tokens over 37 calls, 96k from the cache";
    ContextUse other = use;
    other.used = 20000;  // 10%: the queued task's, never shown
    // The queued task has a session with known use as well, 20000 of 200000. Its 10% must not
    // appear even with the meter on, as the task is not working.
    s.view.sessions = {{1, &talk, use}, {2, &waiting, other}};
    s.screen.frames(3);
    EXPECT_FALSE(s.shows("85%"));  // the meter is off

    s.view.context_meter = true;
    s.screen.frames(2);
    const quorl::Node* percent = find_text(s.screen.ctx, "85%");
    ASSERT_NE(percent, nullptr);
    EXPECT_FALSE(s.shows("10%"));
    const quorl::Node* status = find_text(s.screen.ctx, "Theo is on it");
    ASSERT_NE(status, nullptr);
    EXPECT_GT(percent->y, status->y);  // under the status line

    // Resting on it shows the counts, what fills the context and the warning.
    s.screen.move(percent->x + 2, percent->y + 2);
    s.screen.frames(30);
    EXPECT_TRUE(s.shows("Context"));
    EXPECT_TRUE(s.shows("Tool output"));
    EXPECT_TRUE(s.shows("File reads"));
    EXPECT_TRUE(s.shows("412k tokens over 37 calls, 96k from the cache"));
    EXPECT_TRUE(s.shows("Filling up: consider starting a new conversation."));

    // Not known yet: no meter.
    s.view.sessions = {{1, &talk, std::nullopt}};
    // The pointer leaves the meter, so that the panel it opened cannot supply the text looked for.
    s.screen.move(0, 0);
    s.screen.frames(2);
    EXPECT_FALSE(s.shows("85%"));
}

TEST(StationView, ADoneTasksPlanCardOpensWithItsBanner) {
    StationScreen s;
    Task done = planned(1, TaskStage::Done, "Add login");
    done.merged = true;
    // With both set, the banner about the project is expected and not the one about a pull
    // request.
    done.pr = "https://example.invalid/pull/3";  // merged wins
    done.finished = 1700000000;
    s.store.tasks = {done};
    // Tab 2 is the completed list; with the backlog tab open this task would not be drawn.
    s.state.tab = 2;
    s.state.expanded = {1};
    s.screen.frames(3);
    EXPECT_TRUE(s.shows("Done, and in your project"));
    EXPECT_TRUE(s.shows("See it in the App Manager card: preview the site or run the app there."));
    EXPECT_TRUE(s.shows("Details"));
    // A finished plan can be read but takes no more jobs.
    EXPECT_FALSE(s.shows("Add job"));
}

TEST(StationView, TheHeaderShowsItsRoundBadgeBeforeTheRunControl) {
    StationScreen s;
    s.store.tasks = {task(1, TaskStage::Backlog, "Add login")};
    s.screen.frames(3);
    const quorl::Node* run = find_text(s.screen.ctx, "Run");
    ASSERT_NE(run, nullptr);
    // The first of that icon in the card (a feature task's row shows it too).
    const quorl::Node* badge = nullptr;
    // An icon is a text node too, so the round box around it is its parent. A parent below 0 means
    // there is no box, and the null check keeps the first match.
    for (const quorl::Node& n : s.screen.ctx.nodes)
        if (!badge && (n.flags & quorl::kTextNode) &&
            std::string_view(s.screen.ctx.text_arena).substr(n.text_start, n.text_length) == "\xEE\x90\x92" && n.parent >= 0)
            badge = &s.screen.ctx.nodes[static_cast<std::size_t>(n.parent)];
    ASSERT_NE(badge, nullptr) << "no badge icon in the card";
    EXPECT_FLOAT_EQ(badge->w, 30);
    EXPECT_FLOAT_EQ(badge->h, 30);
    // A radius of half the side, 15 of 30, makes the square a circle.
    EXPECT_FLOAT_EQ(badge->radii[0], 15);
    EXPECT_FLOAT_EQ(badge->border_width, 1);
    EXPECT_NE(badge->border_colour, 0u);
    EXPECT_LT(badge->x + badge->w, run->x);
    // The middles are compared, since the badge and the text differ in height and their top edges
    // would not line up.
    EXPECT_LT(std::abs((badge->y + badge->h / 2) - (run->y + run->h / 2)), 8.0f) << "the badge is not on the header row";
}
