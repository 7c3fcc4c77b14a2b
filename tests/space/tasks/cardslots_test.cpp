// The Workstation, prompt and answer cards in the project page's slots: what
// a frame of the page shows from the work, and where the cards' actions go.
#include "space/tasks/cardslots.h"

#include <gtest/gtest.h>

#include "tests/ui/page_screen.h"

namespace {

using namespace tasks;
using quorl::testing::find_text;

Task task(std::uint32_t id, TaskStage stage, std::string title) {
    Task t;
    t.id = id;
    t.num = id;
    t.title = std::move(title);
    t.stage = stage;
    t.agent = 1;
    return t;
}

struct HostedPage {
    quorl::Ctx ctx;
    Work work;
    PageModel page;
    CardModel cards;
    ProjectView view;
    PageActions actions;
    std::vector<CardRegion> regions;
    std::optional<std::uint32_t> opened;

    HostedPage() {
        ctx.window_width = 1280;
        ctx.window_height = 800;
        work.crew = agents::default_crew();
        work.store.prefix = "TK";
        work.tools.located[0] = "/usr/bin/claude";
        view.layout = page_layout({0, 40, 1280, 760}, 1, false, kDefaultColumnOrder, 200, false);
        CardInputs inputs;
        inputs.now = 1700000000;
        inputs.project_colour = 0x2A4D69;
        inputs.open_task = [this](std::uint32_t id) { opened = id; };
        fill_page_cards(view.cards, work, page, cards, inputs);
    }
    void frame() {
        regions.clear();
        quorl::begin_frame(ctx, 1.0f / 60);
        project_page(ctx, view, page.state, 1, actions, regions);
        quorl::end_frame(ctx);
    }
    bool shows(std::string_view text) const { return find_text(ctx, text) != nullptr; }
    void click(std::string_view text) {
        const quorl::Node* node = find_text(ctx, text);
        ASSERT_NE(node, nullptr) << text;
        const int x = int(node->x + node->w / 2), y = int(node->y + node->h / 2);
        quorl::mouse_move(ctx, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, true, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, false, x, y, 1);
        frame();
    }
};

}  // namespace

TEST(CardSlots, ThePageShowsTheStationTheTeamAndTheAnswer) {
    HostedPage p;
    p.work.store.tasks = {task(1, TaskStage::Backlog, "Add login"), task(2, TaskStage::Review, "Dark mode")};
    p.frame();
    p.frame();
    EXPECT_TRUE(p.shows("Workstation"));
    EXPECT_TRUE(p.shows("Add login"));
    EXPECT_FALSE(p.shows("The Manager answered"));

    EXPECT_FALSE(p.shows("Dark mode"));  // the Review tab is not open yet
    p.click("Add login");
    EXPECT_EQ(p.opened, 1u);  // a row opens the task sheet
    p.click("Review");
    p.frame();
    EXPECT_TRUE(p.shows("Dark mode"));
    p.click("Approve");
    ASSERT_FALSE(p.actions.empty());
    EXPECT_TRUE(std::holds_alternative<page::ApproveTask>(p.actions.back()));

    // The answer card lies over the station while it is there.
    p.work.last_answer = "Use **make**.";
    p.work.answers = 1;
    p.cards.answered_question = "How do I build it?";
    p.view.answer_source = true;  // the page gives the answer its slot
    p.frame();
    p.frame();
    EXPECT_TRUE(p.shows("The Manager answered"));

    p.click("Make it a task");
    ASSERT_EQ(p.cards.pending.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<act::AnswerAsTask>(p.cards.pending[0]));
}

TEST(CardSlots, ThePromptCardHoldsItsWholePanel) {
    HostedPage p;
    for (int i = 0; i < 4; ++i) p.frame();
    const quorl::Rect panel = quorl::rect_of(p.ctx, quorl::id_from_label(p.ctx, "prompt-panel"));
    const quorl::Rect card = quorl::rect_of(p.ctx, quorl::id_from_label(p.ctx, "prompt"));
    ASSERT_GT(panel.height, 0);
    EXPECT_GT(panel.height, p.view.layout.prompt->h);  // the team room and the box need more than the slot
    // The card grew over the station to hold it, to the next whole window pixel.
    EXPECT_GE(card.height, panel.height);
    EXPECT_LT(card.height, panel.height + 1);
    EXPECT_FLOAT_EQ(card.y + card.height, float(p.view.layout.prompt->y + p.view.layout.prompt->h) - 40);
}

TEST(CardSlots, OwnActionsWaitForTheCardsHandler) {
    CardModel cards;
    PageActions page_actions;
    route_card_actions(cards, {act::RunTask{3}, act::SaveAgents{}, act::ReadIssues{}, act::TasksChanged{}}, page_actions);
    ASSERT_EQ(page_actions.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<page::RunTask>(page_actions[0]));
    EXPECT_TRUE(std::holds_alternative<page::TasksChanged>(page_actions[1]));
    ASSERT_EQ(cards.pending.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<act::SaveAgents>(cards.pending[0]));
}
