// The code map on the project page, driven through headless frames: the
// board's fit and focus, the links the user may draw and remove, a drag
// counted as one change, deleting cards, the corner's status and measured
// height, the "code" card, and the page actions they raise.
#include "space/tasks/mappanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "space/tasks/handler.h"
#include "space/tasks/mapcorner.h"
#include "space/tasks/page.h"
#include "tests/ui/page_screen.h"
#include "ui/widgets/composer.h"

namespace {

using tasks::BoardCard;
using tasks::BoardState;
using tasks::CardType;

BoardCard card(std::string key, CardType type, float x, float y) {
    BoardCard c;
    c.key = std::move(key);
    c.title = c.key.substr(2);
    c.card = type;
    c.kind = type == CardType::Feature ? tasks::kNoKind : 6;
    c.x = x;
    c.y = y;
    if (type == CardType::Feature) c.number = std::uint32_t(std::stoul(c.key.substr(2)));
    if (type == CardType::Lane) c.span = 1;
    return c;
}

// A lane, two code cards and feature 7 at the left.
BoardState small_map() {
    BoardState map;
    map.scanned = 1'700'000'000;
    map.cards = {card("l:0:6", CardType::Lane, 0, 0), card("c:a.ts", CardType::Code, 0, 120),
                 card("c:b.py", CardType::Code, 300, 120), card("f:7", CardType::Feature, -376, 120)};
    map.features = {{7, "Login", "Sign in with a mail", tasks::FeatureStage::Draft}};
    map.tree = {{"c:a.ts", "c:b.py"}};
    map.imports = {{"c:a.ts", "c:b.py"}};
    map.counts = {{6, 2}};
    return map;
}

template <class T>
std::size_t count_of(const tasks::PageActions& actions) {
    return std::size_t(std::count_if(actions.begin(), actions.end(),
                                     [](const tasks::PageRaised& a) { return std::holds_alternative<T>(a); }));
}

// The panel fills a window of the given size.
struct Panel {
    quorl::Ctx ctx;
    BoardState map = small_map();
    tasks::MapPanelState state;
    tasks::PageActions actions;
    float header = 0;
    bool stacked = false;  // the board and the card panel share the card, as on the page
    bool on_page = false;  // drawn as the project page draws it
    tasks::PageState page_state;

    explicit Panel(int width = 900, int height = 600) {
        ctx.window_width = width;
        ctx.window_height = height;
        ctx.theme.motion_scale = 0;
    }
    void frame() {
        quorl::begin_frame(ctx, 1.0f / 60);
        quorl::Style root;
        root.width = quorl::fill();
        root.height = quorl::fill();
        if (stacked) {
            root.direction = quorl::Direction::Stack;
            quorl::open_node(ctx, root);
        } else {
            quorl::column(ctx, root);
        }
        tasks::MapPanelInputs in;
        in.width = ctx.window_width;
        in.height = ctx.window_height;
        in.header_height = header;
        if (on_page) {
            tasks::ProjectView view;
            view.full_page = true;
            view.code_map = true;
            view.map_cards = map.cards.size();
            view.map_category_rows = map.counts.size();
            view.layout = tasks::page_layout({0, 40, std::int32_t(ctx.window_width), std::int32_t(ctx.window_height) - 40}, 1, true,
                                             tasks::kDefaultColumnOrder, 175, true);
            view.cards.map = [&](quorl::Ctx& c, const tasks::CardSetup& setup, tasks::PageActions& a) {
                tasks::MapPanelInputs card_in = in;
                card_in.width = setup.width;
                card_in.height = setup.height;
                tasks::code_map_panel(c, map, card_in, state, a);
            };
            view.cards.map_corner = [&](quorl::Ctx& c, const tasks::CardSetup&, tasks::PageActions& a) {
                tasks::code_map_corner(c, map, {false, 0}, page_state.corner_height, a);
            };
            std::vector<tasks::CardRegion> regions;
            tasks::project_page(ctx, view, page_state, 1, actions, regions);
        } else {
            tasks::code_map_panel(ctx, map, in, state, actions);
        }
        quorl::end_container(ctx);
        quorl::end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The screen point of graph position (x, y).
    quorl::Point at(float x, float y) const {
        const quorl::Rect r = quorl::rect_of(ctx, quorl::node_editor_id(ctx, "code-map"));
        return {r.x + state.view.pan_x + x * state.view.zoom, r.y + state.view.pan_y + y * state.view.zoom};
    }
    void move(quorl::Point p) {
        quorl::mouse_move(ctx, std::int32_t(p.x), std::int32_t(p.y), 1);
        frame();
    }
    void button(quorl::Point p, bool down) {
        quorl::mouse_button(ctx, 0, down, std::int32_t(p.x), std::int32_t(p.y), 1);
        frame();
    }
    // A press on a card's title bar selects it.
    quorl::Point title_of(std::size_t k) const { return at(map.cards[k].x + 60, map.cards[k].y + 14); }
    void select(std::size_t k) {
        const quorl::Point p = title_of(k);
        move(p);
        button(p, true);
        button(p, false);
    }
};

TEST(CodeMapPanel, AWideMapIsFittedAtItsLeastZoomFromTheLeftEdge) {
    Panel panel(900, 600);
    panel.map.cards = {card("c:a.ts", CardType::Code, 0, 50), card("c:z.ts", CardType::Code, 2000 - 232, 80)};
    panel.frame();
    EXPECT_FLOAT_EQ(panel.state.view.zoom, 0.7f);
    EXPECT_FLOAT_EQ(panel.state.view.pan_x, 32);
    // Its left edge is under the corner, unmeasured yet: 30 a category row and 74, then 32.
    EXPECT_FLOAT_EQ(panel.state.view.pan_y, (30 + 74 + 32) - 50 * 0.7f);

    // Panning afterwards is kept until the next build.
    panel.state.view.pan_x = 400;
    panel.frames(2);
    EXPECT_FLOAT_EQ(panel.state.view.pan_x, 400);
    panel.map.scanned = *panel.map.scanned + 60;
    panel.frame();
    EXPECT_FLOAT_EQ(panel.state.view.pan_x, 32);
}

TEST(CodeMapPanel, ANarrowMapIsCentredAtFullZoomBelowTheMeasuredCorner) {
    quorl::NodeEditorView view;
    BoardState map;
    map.cards = {card("c:a.ts", CardType::Code, 100, 10)};
    tasks::fit_map_view(map, 500, 150, view);
    EXPECT_FLOAT_EQ(view.zoom, 1);
    EXPECT_FLOAT_EQ(view.pan_x, 250 - (100 + 332) / 2.0f);  // its left edge at 134: under the corner
    EXPECT_FLOAT_EQ(view.pan_y, 150 + 32 - 10);
    // Clear of the corner, the top is 32 down.
    map.cards[0].x = 400;
    tasks::fit_map_view(map, 1600, 150, view);
    EXPECT_FLOAT_EQ(view.pan_x, 800 - (400 + 632) / 2.0f);
    EXPECT_FLOAT_EQ(view.pan_y, 32 - 10);
}

TEST(CodeMapPanel, AFocusRequestCentresAKnownCardAndDropsAnUnknownOne) {
    Panel panel;
    panel.frames(2);
    const quorl::NodeEditorView fitted = panel.state.view;
    panel.state.focus_request = "c:missing.ts";
    panel.frames(2);
    EXPECT_FALSE(panel.state.focus_request);
    EXPECT_EQ(panel.state.view.pan_x, fitted.pan_x);
    EXPECT_EQ(panel.state.view.pan_y, fitted.pan_y);
    EXPECT_FALSE(panel.state.open_card);

    panel.state.focus_request = "c:b.py";
    panel.frame();
    const float zoom = panel.state.view.zoom;
    EXPECT_FLOAT_EQ(panel.state.view.pan_x, 450 - (300 + 116) * zoom);
    EXPECT_FLOAT_EQ(panel.state.view.pan_y, 0.28f * 600 - zoom * 120);
    EXPECT_EQ(panel.state.open_card, "c:b.py");
    // The card stays in focus as the editor's selection.
    panel.frame();
    EXPECT_EQ(quorl::selected_nodes(panel.ctx, "code-map"), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(panel.state.open_card, "c:b.py");
}

TEST(CodeMapPanel, TheCardPanelSlidesUpForTheCardInFocusAndAwayAfter) {
    Panel panel;
    panel.state.card_panel.tab = 1;  // its related cards
    panel.frames(2);
    EXPECT_EQ(quorl::rect_of(panel.ctx, quorl::id_from_label(panel.ctx, "card-panel")).height, 0);
    panel.state.focus_request = "c:a.ts";
    panel.frames(3);
    EXPECT_FLOAT_EQ(quorl::rect_of(panel.ctx, quorl::id_from_label(panel.ctx, "card-panel")).height, 0.42f * 600);
    ASSERT_NE(quorl::testing::find_text(panel.ctx, "b.py"), nullptr);  // it imports it
    panel.state.clear_selection = true;
    panel.frames(3);
    EXPECT_FALSE(panel.state.open_card);
    EXPECT_EQ(quorl::testing::find_text(panel.ctx, "b.py"), nullptr);

    // A card joined to nothing says so.
    panel.state.focus_request = "f:7";
    panel.frames(2);
    EXPECT_NE(quorl::testing::find_text(panel.ctx, "Nothing on the map uses it, and it uses nothing on the map."),
              nullptr);
}

TEST(CodeMapPanel, OnlyFeatureLinksAreAddedAndEachOnce) {
    // Cards: 0 lane, 1 c:a.ts, 2 c:b.py, 3 f:7, 4 f:8.
    struct Case {
        std::size_t from, to;
        bool added;
    };
    const Case cases[] = {
        {3, 4, true},   // feature to feature
        {3, 1, true},   // feature to code
        {2, 3, true},   // code to feature
        {1, 2, false},  // code to code
        {0, 3, false},  // from a lane
        {3, 3, false},  // to itself
        {3, 9, false},  // no such card
    };
    for (const Case& c : cases) {
        BoardState map = small_map();
        map.cards.push_back(card("f:8", CardType::Feature, -376, 328));
        EXPECT_EQ(tasks::add_map_link(map, c.from, c.to), c.added) << c.from << " to " << c.to;
        EXPECT_EQ(map.links.size(), c.added ? 1u : 0u);
        EXPECT_EQ(map.revision, c.added ? 1u : 0u);
    }
    BoardState map = small_map();
    ASSERT_TRUE(tasks::add_map_link(map, 3, 1));
    EXPECT_FALSE(tasks::add_map_link(map, 3, 1));  // drawn twice: kept once
    EXPECT_TRUE(tasks::add_map_link(map, 1, 3));   // the other way is another link
    EXPECT_EQ(map.links, (std::vector<tasks::MapLink>{{"f:7", "c:a.ts"}, {"c:a.ts", "f:7"}}));
    EXPECT_EQ(map.revision, 2u);
}

TEST(CodeMapPanel, OnlyTheUsersLinksCanBeRemoved) {
    BoardState map = small_map();
    map.links = {{"f:7", "c:a.ts"}, {"f:7", "c:b.py"}};
    map.imports = {{"c:a.ts", "c:b.py"}};
    EXPECT_FALSE(tasks::remove_map_link(map, 1));                            // a tree link
    EXPECT_FALSE(tasks::remove_map_link(map, tasks::kImportLinkBase + 1));  // an import
    EXPECT_FALSE(tasks::remove_map_link(map, tasks::kUserLinkBase));        // no position 0
    EXPECT_FALSE(tasks::remove_map_link(map, tasks::kUserLinkBase + 3));
    EXPECT_EQ(map.revision, 0u);
    EXPECT_TRUE(tasks::remove_map_link(map, tasks::kUserLinkBase + 2));
    EXPECT_EQ(map.links, (std::vector<tasks::MapLink>{{"f:7", "c:a.ts"}}));
    EXPECT_EQ(map.tree.size(), 1u);
    EXPECT_EQ(map.revision, 1u);
}

TEST(CodeMapPanel, MovingACardIsOneChangeInThatFrame) {
    Panel panel;
    panel.frames(3);
    panel.actions.clear();
    const std::uint64_t before = panel.map.revision;
    const quorl::Point from = panel.title_of(1);
    panel.move(from);
    panel.button(from, true);
    EXPECT_EQ(panel.map.revision, before);  // a press alone moves nothing
    panel.move({from.x + 90, from.y + 40});
    EXPECT_NE(panel.map.cards[1].x, 0);
    EXPECT_EQ(panel.map.revision, before + 1);
    EXPECT_EQ(count_of<tasks::page::CodeMapChanged>(panel.actions), 1u);
    panel.button({from.x + 90, from.y + 40}, false);
    panel.frame();
    EXPECT_EQ(panel.map.revision, before + 1);
    EXPECT_EQ(count_of<tasks::page::CodeMapChanged>(panel.actions), 1u);
}

TEST(CodeMapPanel, DeletingAFeatureCardAsksThePageAndACodeCardStays) {
    Panel panel;
    panel.frames(3);
    panel.select(1);
    ASSERT_EQ(quorl::selected_nodes(panel.ctx, "code-map"), (std::vector<std::uint32_t>{2}));
    quorl::key_press(panel.ctx, quorl::kKeyDelete, 0);
    panel.frame();
    quorl::key_release(panel.ctx, quorl::kKeyDelete, 0);
    EXPECT_EQ(count_of<tasks::page::DeleteFeature>(panel.actions), 0u);
    EXPECT_EQ(panel.map.cards.size(), 4u);

    panel.select(3);
    ASSERT_EQ(quorl::selected_nodes(panel.ctx, "code-map"), (std::vector<std::uint32_t>{4}));
    quorl::key_press(panel.ctx, quorl::kKeyDelete, 0);
    panel.frame();
    ASSERT_EQ(count_of<tasks::page::DeleteFeature>(panel.actions), 1u);
    for (const tasks::PageRaised& a : panel.actions)
        if (auto* d = std::get_if<tasks::page::DeleteFeature>(&a)) {
            EXPECT_EQ(d->id, 7u);
        }
}

TEST(CodeMapPanel, ALaneCardsCountIsDrawnInATextColourNotTheCardsFill) {
    Panel p;
    p.map.cards[0].sub = "Frontend · 3 files";
    p.frames(3);
    const quorl::Node* sub = nullptr;
    for (const quorl::Node& n : p.ctx.nodes)
        if ((n.flags & quorl::kTextNode) &&
            std::string_view(p.ctx.text_arena).substr(n.text_start, n.text_length) == "Frontend · 3 files")
            sub = &n;
    ASSERT_NE(sub, nullptr);
    const auto& palette = p.ctx.theme.palette;
    const quorl::Colour drawn =
        quorl::is_theme_marker(sub->text_colour) ? palette[sub->text_colour & 0xFFu] : sub->text_colour;
    EXPECT_NE(drawn, palette[quorl::kSurface]);
    EXPECT_NE(drawn, palette[quorl::kRaised]);
}

TEST(CodeMapPanel, AnEmptyMapInvitesAScan) {
    Panel panel;
    panel.map = BoardState{};
    panel.frames(2);
    ASSERT_NE(quorl::testing::find_text(panel.ctx, "No code map yet"), nullptr);
    const quorl::Node* button = quorl::testing::find_text(panel.ctx, "Scan codebase");
    ASSERT_NE(button, nullptr);
    const float x = button->x + button->w / 2, y = button->y + button->h / 2;
    panel.move({x, y});
    panel.button({x, y}, true);
    panel.button({x, y}, false);
    EXPECT_EQ(count_of<tasks::page::ScanCodebase>(panel.actions), 1u);
}

TEST(CodeMapCorner, StatusTexts) {
    BoardState map;
    EXPECT_EQ(tasks::map_status_text(map, {false, 1000}), "Not scanned");
    EXPECT_EQ(tasks::map_status_text(map, {true, 1000}), "Scanning…");
    map.scanned = 1000;
    EXPECT_EQ(tasks::map_status_text(map, {false, 1059}), "just now");
    EXPECT_EQ(tasks::map_status_text(map, {false, 1000 + 300}), "5 min ago");
    EXPECT_EQ(tasks::map_status_text(map, {true, 1059}), "Scanning…");
}

struct Corner {
    quorl::Ctx ctx;
    BoardState map = small_map();
    tasks::CornerInputs inputs{false, 1'700'000'030};
    float remembered = 0;
    tasks::PageActions actions;

    Corner() {
        ctx.window_width = 300;
        ctx.window_height = 400;
        ctx.theme.motion_scale = 0;
    }
    void frame() {
        ctx.repaint_requested = false;
        quorl::begin_frame(ctx, 1.0f / 60);
        tasks::code_map_corner(ctx, map, inputs, remembered, actions);
        quorl::end_frame(ctx);
    }
};

TEST(CodeMapCorner, TheHeightIsMeasuredOnceAndFollowsTheRows) {
    Corner corner;
    corner.map.counts = {{0, 1}, {1, 2}, {3, 4}, {6, 5}, {8, 6}};
    EXPECT_FLOAT_EQ(tasks::corner_panel_height(corner.map, corner.remembered), 224);
    corner.frame();
    EXPECT_EQ(corner.remembered, 0);  // nothing was laid out before
    ASSERT_NE(quorl::testing::find_text(corner.ctx, "just now"), nullptr);
    ASSERT_NE(quorl::testing::find_text(corner.ctx, "Logic"), nullptr);
    corner.frame();
    const float measured = corner.remembered;
    EXPECT_GT(measured, 100);
    EXPECT_TRUE(corner.ctx.repaint_requested);
    EXPECT_FLOAT_EQ(tasks::corner_panel_height(corner.map, measured), measured);
    corner.frame();
    EXPECT_FALSE(corner.ctx.repaint_requested);  // settled
    EXPECT_EQ(corner.remembered, measured);

    // Fewer rows: measured anew, lower.
    corner.map.counts.resize(2);
    corner.frame();
    corner.frame();
    EXPECT_LT(corner.remembered, measured - 50);
}

// A press on the scan button at the header's right end, as a user gives it.
std::size_t scans_after_press(bool scanning) {
    Corner corner;
    corner.inputs.scanning = scanning;
    corner.frame();
    corner.frame();
    const quorl::Node* status = quorl::testing::find_text(corner.ctx, scanning ? "Scanning…" : "just now");
    EXPECT_NE(status, nullptr);
    if (!status) return 0;
    const std::int32_t x = std::int32_t(18 + 224 - 12), y = std::int32_t(status->y + status->h / 2);
    quorl::mouse_move(corner.ctx, x, y, 1);
    corner.frame();
    quorl::mouse_button(corner.ctx, 0, true, x, y, 1);
    corner.frame();
    quorl::mouse_button(corner.ctx, 0, false, x, y, 1);
    corner.frame();
    return count_of<tasks::page::ScanCodebase>(corner.actions);
}

TEST(CodeMapCorner, WhileScanningItSaysSoAndTheScanButtonCannotBePressed) {
    EXPECT_EQ(scans_after_press(false), 1u);
    EXPECT_EQ(scans_after_press(true), 0u);
}

TEST(CodeCard, ShowsTheStatusAndOpensTheMap) {
    quorl::testing::PageScreen screen(320, 80);
    BoardState map;
    tasks::PageActions actions;
    screen.build = [&](quorl::Ctx& ctx) { tasks::code_card(ctx, map, {false, 0}, actions); };
    screen.frames(2);
    ASSERT_NE(quorl::testing::find_text(screen.ctx, "Code map"), nullptr);
    ASSERT_NE(quorl::testing::find_text(screen.ctx, "Not scanned"), nullptr);
    EXPECT_TRUE(actions.empty());
    screen.click(160, 40);
    EXPECT_EQ(count_of<tasks::page::OpenCodeMap>(actions), 1u);
}

TEST(CodeMapActions, ThePageOpensTheMapAndHandsItsEditsToTheHost) {
    tasks::Work work;
    tasks::PageModel page;
    tasks::PageHost host;
    int scans = 0, changes = 0;
    std::vector<std::uint32_t> deleted;
    host.scan_codebase = [&] { ++scans; };
    host.code_map_changed = [&] { ++changes; };
    host.delete_feature = [&](std::uint32_t id) { deleted.push_back(id); };
    auto act = [&](tasks::PageAction a) { tasks::page_action_handler(work, page, host, std::move(a)); };
    act(tasks::page::OpenCodeMap{});
    EXPECT_TRUE(page.code_map);
    act(tasks::page::ScanCodebase{});
    act(tasks::page::CodeMapChanged{});
    act(tasks::page::CodeMapChanged{});
    act(tasks::page::DeleteFeature{7});
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{7}));
    // The bar's close leaves the map.
    act(tasks::page::SetFullPage{false});
    EXPECT_FALSE(page.code_map);
}

}  // namespace

namespace {

TEST(CodeMapPanel, AClickInTheCardPanelsComposerGivesItTheKeyboard) {
    Panel panel(1200, 800);
    panel.stacked = true;
    panel.on_page = true;
    panel.frames(2);
    panel.select(1);
    panel.frames(3);
    const quorl::Rect area =
        quorl::rect_of(panel.ctx, quorl::id_from_label(panel.ctx, "card-composer") ^ quorl::kComposerAreaKey);
    ASSERT_GT(area.width, 0);
    const quorl::Point p{area.x + 20, area.y + area.height / 2};
    panel.move(p);
    panel.button(p, true);
    panel.button(p, false);
    EXPECT_TRUE(quorl::composer_has_focus(panel.ctx, "card-composer"));
    EXPECT_EQ(panel.state.open_card, "c:a.ts");
}

}  // namespace
