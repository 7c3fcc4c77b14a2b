// The Workstation, prompt and answer cards in the project page's slots: what
// a frame of the page shows from the work, and where the cards' actions go.
#include "space/tasks/cardslots.h"

#include <gtest/gtest.h>

#include "tests/ui/page_screen.h"
#include "ui/widgets/composer.h"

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

namespace {

const quorl::Node* node_with_id(const quorl::Ctx& ctx, std::uint32_t id) {
    for (const quorl::Node& n : ctx.nodes)
        if (n.id == id) return &n;
    return nullptr;
}

// The avatars drawn in flight: the children of the flights layer.
std::vector<quorl::Rect> flights_drawn(const quorl::Ctx& ctx) {
    std::vector<quorl::Rect> drawn;
    const quorl::Node* layer = node_with_id(ctx, quorl::id_from_label(ctx, "flights-layer"));
    if (!layer) return drawn;
    for (std::int32_t child = layer->first_child; child >= 0; child = ctx.nodes[std::size_t(child)].next_sibling) {
        for (std::int32_t inner = ctx.nodes[std::size_t(child)].first_child; inner >= 0;
             inner = ctx.nodes[std::size_t(inner)].next_sibling) {
            const quorl::Node& n = ctx.nodes[std::size_t(inner)];
            drawn.push_back({n.x, n.y, n.w, n.h});
        }
    }
    return drawn;
}

bool paints_colour(const quorl::Ctx& ctx, std::uint32_t rrggbb, quorl::Rect within) {
    for (const quorl::DrawVertex& v : ctx.draw.vertices)
        if (v.colour == quorl::hex(rrggbb) && v.pos[0] >= within.x - 1 && v.pos[0] <= within.x + within.width + 1 &&
            v.pos[1] >= within.y - 1 && v.pos[1] <= within.y + within.height + 1)
            return true;
    return false;
}

bool paints_outside(const quorl::Ctx& ctx, std::uint32_t rrggbb, const std::vector<quorl::Rect>& places) {
    for (const quorl::DrawVertex& v : ctx.draw.vertices) {
        if (v.colour != quorl::hex(rrggbb)) continue;
        const bool inside = std::ranges::any_of(places, [&](const quorl::Rect& r) {
            return v.pos[0] >= r.x - 1 && v.pos[0] <= r.x + r.width + 1 && v.pos[1] >= r.y - 1 &&
                   v.pos[1] <= r.y + r.height + 1;
        });
        if (!inside) return true;
    }
    return false;
}

}  // namespace

TEST(CardSlots, AnAgentFliesFromTheRoomToTheRowOfItsTaskAndBack) {
    HostedPage p;
    constexpr std::uint32_t kTheo = 0x34B27B;  // team slot 1
    p.work.store.tasks = {task(1, TaskStage::Backlog, "Add login")};
    for (int i = 0; i < 6; ++i) p.frame();  // the prompt card has grown to its panel
    const agents::AvatarMotion& flights = p.cards.station.flights;
    ASSERT_TRUE(flights.resting_rects.contains(1));
    const quorl::Rect room = flights.resting_rects.at(1);
    ASSERT_GT(room.width, 0);
    EXPECT_TRUE(paints_colour(p.ctx, kTheo, room));
    EXPECT_TRUE(flights_drawn(p.ctx).empty());

    // Theo takes the task: it leaves the room and flies to the task's row.
    p.work.store.tasks[0].stage = TaskStage::Working;
    p.frame();
    ASSERT_EQ(flights.moves.size(), 1u);
    EXPECT_EQ(flights.moves[0].position, 1u);
    std::optional<quorl::Rect> row;
    std::vector<quorl::Rect> path;
    for (int i = 0; i < 90 && !flights.moves.empty(); ++i) {
        p.frame();
        if (flights.place_rects.contains({1u, 1u}) && flights.place_rects.at({1u, 1u}).width > 0)
            row = flights.place_rects.at({1u, 1u});
        const std::vector<quorl::Rect> drawn = flights_drawn(p.ctx);
        for (const quorl::Rect& r : drawn) path.push_back(r);
        // While it flies, Theo is drawn only where it flies: its places in
        // the room and in the row are empty.
        if (!flights.moves.empty()) {
            EXPECT_FALSE(paints_outside(p.ctx, kTheo, drawn)) << "frame " << i;
        }
    }
    EXPECT_TRUE(flights.moves.empty()) << "the flight never landed";
    ASSERT_TRUE(row);
    ASSERT_GE(path.size(), 3u);
    // From the room's 26 pixels to the row's 36, drawn where they are.
    EXPECT_EQ(path.front().width, room.width);
    EXPECT_NEAR(path.front().x, room.x, 0.5f);
    EXPECT_NEAR(path.front().y, room.y, 0.5f);
    EXPECT_NEAR(path.back().width, row->width, 0.01f);
    EXPECT_NEAR(path.back().x, row->x, 0.5f);
    EXPECT_NEAR(path.back().y, row->y, 0.5f);
    // Down the page, from the prompt panel to the Workstation above it.
    EXPECT_GT(room.y, row->y);
    for (std::size_t i = 1; i < path.size(); ++i) EXPECT_LE(path[i].y, path[i - 1].y + 0.01f);
    p.frame();
    EXPECT_TRUE(flights_drawn(p.ctx).empty());
    EXPECT_TRUE(paints_colour(p.ctx, kTheo, *row)) << "Theo landed in the row";

    // Done with it: Theo flies back and stands in the room again.
    p.work.store.tasks[0].stage = TaskStage::Review;
    p.frame();
    ASSERT_EQ(flights.moves.size(), 1u);
    for (int i = 0; i < 90 && !flights.moves.empty(); ++i) p.frame();
    EXPECT_TRUE(flights.moves.empty());
    p.frame();
    ASSERT_TRUE(flights.resting_rects.contains(1));
    EXPECT_TRUE(paints_colour(p.ctx, kTheo, flights.resting_rects.at(1)));
}

TEST(CardSlots, WithoutMotionAnAgentJumpsToItsTask) {
    HostedPage p;
    p.ctx.theme.motion_scale = 0;
    p.work.store.tasks = {task(1, TaskStage::Backlog, "Add login")};
    for (int i = 0; i < 3; ++i) p.frame();
    p.work.store.tasks[0].stage = TaskStage::Working;
    p.frame();
    EXPECT_TRUE(p.cards.station.flights.moves.empty());
    EXPECT_TRUE(flights_drawn(p.ctx).empty());
}

TEST(CardSlots, ThePromptPanelsOutlineFollowsThePointerAndTheTaskBox) {
    HostedPage p;
    p.frame();
    p.frame();
    const std::uint32_t id = quorl::id_from_label(p.ctx, "prompt-panel");
    auto outline = [&] {
        const quorl::Node* panel = node_with_id(p.ctx, id);
        return panel ? panel->border_colour : 0u;
    };
    const quorl::Colour plain = quorl::resolve_theme_colour(p.ctx, quorl::theme_marker(9));
    const quorl::Colour strong = quorl::resolve_theme_colour(p.ctx, quorl::theme_marker(10));
    ASSERT_NE(plain, strong);
    EXPECT_EQ(outline(), plain);
    const quorl::Rect panel = quorl::rect_of(p.ctx, id);
    ASSERT_GT(panel.width, 0);
    quorl::mouse_move(p.ctx, int(panel.x + panel.width - 4), int(panel.y + 4), 1);
    p.frame();
    EXPECT_EQ(outline(), strong);
    quorl::mouse_move(p.ctx, 2, 2, 1);
    p.frame();
    EXPECT_EQ(outline(), plain);
    // A click in the task box gives it the keyboard; the outline stays
    // strong after the pointer has left.
    const quorl::Rect box = quorl::rect_of(p.ctx, quorl::id_from_label(p.ctx, "task-box") ^ quorl::kComposerAreaKey);
    ASSERT_GT(box.width, 0);
    const int x = int(box.x + box.width / 2), y = int(box.y + box.height / 2);
    quorl::mouse_move(p.ctx, x, y, 1);
    p.frame();
    quorl::mouse_button(p.ctx, 0, true, x, y, 1);
    p.frame();
    quorl::mouse_button(p.ctx, 0, false, x, y, 1);
    p.frame();
    ASSERT_TRUE(quorl::composer_has_focus(p.ctx, "task-box"));
    quorl::mouse_move(p.ctx, 2, 2, 1);
    p.frame();
    EXPECT_EQ(outline(), strong);
}
