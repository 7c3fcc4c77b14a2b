// The Workstation card and the question card drawn in headless frames.
#include "space/tasks/stationview.h"

#include <gtest/gtest.h>

#include "tests/ui/page_screen.h"

namespace {

using namespace tasks;
using quorl::testing::find_text;
using quorl::testing::PageScreen;

Task task(std::uint32_t id, TaskStage stage, std::string title, std::optional<std::uint32_t> agent = 1) {
    Task t;
    t.id = id;
    t.num = id;
    t.title = std::move(title);
    t.stage = stage;
    t.agent = agent;
    return t;
}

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
    bool shows(std::string_view text) const { return find_text(screen.ctx, text) != nullptr; }
    void click_text(std::string_view text) {
        const quorl::Node* node = find_text(screen.ctx, text);
        ASSERT_NE(node, nullptr) << text;
        screen.click({node->x, node->y, node->w, node->h});
    }
};

// The label of a tab's count sits right after its name.
std::string count_after(const quorl::Ctx& ctx, std::string_view name) {
    for (std::size_t i = 0; i + 1 < ctx.nodes.size(); ++i) {
        const quorl::Node& n = ctx.nodes[i];
        if (!(n.flags & quorl::kTextNode) || std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) != name)
            continue;
        for (std::size_t j = i + 1; j < ctx.nodes.size(); ++j)
            if (ctx.nodes[j].flags & quorl::kTextNode)
                return std::string(std::string_view(ctx.text_arena).substr(ctx.nodes[j].text_start, ctx.nodes[j].text_length));
    }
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
    EXPECT_TRUE(s.shows("Add login"));
    EXPECT_FALSE(s.shows("Dark mode"));

    s.click_text("Review");
    EXPECT_EQ(s.state.tab, 1u);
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
        if (s.state.open_request) opened = s.state.open_request;
    };
    s.click_text("First page");
    EXPECT_EQ(opened, 4u);
}

TEST(StationView, RunControlAndTheEmptyStates) {
    StationScreen s;
    s.screen.frames(2);
    EXPECT_TRUE(s.shows("What should the team build?"));
    EXPECT_TRUE(s.shows("Fix a bug"));
    s.click_text("Fix a bug");
    EXPECT_FALSE(s.shows("The backlog is empty"));

    std::optional<std::string> starter;
    s.screen.build = [&](quorl::Ctx& ctx) {
        station_card(ctx, s.view, s.state, s.actions);
        if (s.state.starter) starter = s.state.starter;
    };
    s.click_text("Change how it works");
    EXPECT_EQ(starter, "Change ");

    s.store.tasks = {task(1, TaskStage::Review, "Dark mode")};
    s.screen.frames(2);
    EXPECT_TRUE(s.shows("The backlog is empty"));
    s.click_text("Run");
    EXPECT_TRUE(s.actions.empty());  // nothing can run

    s.store.tasks.push_back(task(2, TaskStage::Backlog, "Add login", 1));
    s.screen.frames(2);
    s.click_text("Run");
    ASSERT_FALSE(s.actions.empty());
    EXPECT_TRUE(std::holds_alternative<act::RunBacklog>(s.actions[0]));
    EXPECT_TRUE(std::get<act::RunBacklog>(s.actions[0]).run);

    s.actions.clear();
    s.view.backlog_running = true;
    s.screen.frames(2);
    EXPECT_TRUE(s.shows("The run waits: approve the task in review, or send it back, first."));
    s.click_text("Stop");
    ASSERT_EQ(s.actions.size(), 1u);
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
    talk.pending = {ask};
    s.view.sessions = {{2, &talk}};
    s.view.reading = {{77, 1, nullptr}};
    s.screen.frames(3);
    EXPECT_TRUE(s.shows("In progress"));
    EXPECT_TRUE(s.shows("Manager is reading it, to answer or plan it"));
    EXPECT_TRUE(s.shows("Theo · waits for your answer"));
    EXPECT_TRUE(s.shows("Theo asks to use Bash"));
    EXPECT_TRUE(s.shows("Queued · waiting for Theo"));

    s.click_text("Yes");
    s.click_text("Stop");
    ASSERT_EQ(s.actions.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<act::AnswerAgent>(s.actions[0]));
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
    std::size_t waiting = 1;
    std::optional<AskAnswer> answer;
    screen.build = [&](quorl::Ctx& ctx) {
        if (auto a = ask_card(ctx, "Theo", question, waiting, instead)) answer = a;
    };
    screen.frames(2);
    EXPECT_TRUE(find_text(screen.ctx, "1\n2\n3\n4\n5\n6\n… 1 more lines"));
    EXPECT_TRUE(find_text(screen.ctx, "No"));  // blanks count as empty
    EXPECT_FALSE(find_text(screen.ctx, "Yes, from now on"));
    EXPECT_FALSE(find_text(screen.ctx, "1 more waiting"));
    waiting = 3;
    question.suggestions.push_back(core::Json::object());
    screen.frames(2);
    EXPECT_TRUE(find_text(screen.ctx, "2 more waiting"));
    const quorl::Node* always = find_text(screen.ctx, "Yes, from now on");
    ASSERT_NE(always, nullptr);
    screen.click({always->x, always->y, always->w, always->h});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->answer, act::Answer::AllowFromNowOn);

    answer.reset();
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
