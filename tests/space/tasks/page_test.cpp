// The project page's layout and canvas: where the columns and cards go, the
// cards each mode draws and reports, and swapping columns by a drag.
#include "space/tasks/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/widgets/overlay.h"

namespace {

using tasks::ColumnKind;
using core::Rect;

constexpr tasks::ColumnOrder kDefault = tasks::kDefaultColumnOrder;

TEST(PageLayout, NormalModeSharesTheColumnsByWeight) {
    const tasks::PageLayout l = tasks::page_layout({0, 40, 1280, 760}, 1, false, kDefault, 200, false);
    EXPECT_EQ(l.strip, (core::Rect{0, 772, 1280, 28}));
    // The width to share is 1280 less two margins and two gaps of 8, so 1248. Shares of 0.55, 0.25
    // and 0.2 give 686.4, 312 and 249.6, which become 686, 312 and 250. The height is 760 less the
    // strip's 28 and two margins, so 716.
    EXPECT_EQ(l.columns[0], (core::Rect{8, 48, 686, 716}));
    EXPECT_EQ(l.columns[1], (core::Rect{702, 48, 312, 716}));
    EXPECT_EQ(l.columns[2], (core::Rect{1022, 48, 250, 716}));
    // Stacked cards fill their column with gaps of 8: 550 + 8 + 158, 502 + 8 + 54 + 8 + 144 and
    // 508 + 8 + 200 all make 716. The 200 passed to page_layout comes back as the side card's
    // height.
    EXPECT_EQ(*l.station, (core::Rect{8, 48, 686, 550}));
    EXPECT_EQ(*l.prompt, (core::Rect{8, 606, 686, 158}));
    EXPECT_EQ(*l.apps, (core::Rect{702, 48, 312, 502}));
    EXPECT_EQ(*l.code, (core::Rect{702, 558, 312, 54}));
    EXPECT_EQ(*l.res, (core::Rect{702, 620, 312, 144}));
    EXPECT_EQ(*l.control, (core::Rect{1022, 48, 250, 508}));
    EXPECT_EQ(*l.side, (core::Rect{1022, 564, 250, 200}));
    // Outside full page the content is an empty rect at the page's inner corner.
    EXPECT_EQ(l.content, (core::Rect{8, 48, 0, 0}));
}

TEST(PageLayout, NarrowCanvasHidesGitAndKeepsTheOrder) {
    const tasks::ColumnOrder order = {ColumnKind::Git, ColumnKind::Processes, ColumnKind::Workstation};
    const tasks::PageLayout l = tasks::page_layout({0, 0, 900, 600}, 1, false, order, 200, true);
    // The columns are indexed by kind, not by place: 0 is the workstation, 1 the processes and 2
    // git. Without git there is one gap, so 900 - 16 - 8 = 876 is shared by 0.25 and 0.55: 876 *
    // 0.25 / 0.8 = 273.75 becomes 274, and 602 remain.
    EXPECT_EQ(l.columns[1], (core::Rect{8, 8, 274, 556}));    // processes first now
    EXPECT_EQ(l.columns[0], (core::Rect{290, 8, 602, 556}));  // the last takes the rest
    EXPECT_EQ(l.columns[2], (core::Rect{8, 8, 0, 0}));
    EXPECT_FALSE(l.control);
    EXPECT_FALSE(l.side);
    EXPECT_FALSE(l.res);  // no resources: the code card sits at the bottom
    EXPECT_EQ(*l.code, (core::Rect{8, 8 + 556 - 54, 274, 54}));
    // At scale 2 the git column needs 2000 window pixels.
    EXPECT_FALSE(tasks::page_layout({0, 0, 1999, 900}, 2, false, kDefault, 200, false).control);
    // The limit is inclusive: 2000 / 2 is exactly 1000 logical pixels, and one window pixel less
    // hides the column.
    EXPECT_TRUE(tasks::page_layout({0, 0, 2000, 900}, 2, false, kDefault, 200, false).control);
}

TEST(PageLayout, ColumnsWithoutCardsLeaveTheirRoomToTheOthers) {
    // Only the workstation holds cards: it fills the page's width, in any order.
    const tasks::ColumnOrder order = {ColumnKind::Git, ColumnKind::Workstation, ColumnKind::Processes};
    // Both orders must give the same rects, so an empty column may not leave its gap behind on
    // either side: 1280 - 16 = 1264.
    for (const tasks::ColumnOrder& o : {kDefault, order}) {
        const tasks::PageLayout l = tasks::page_layout({0, 40, 1280, 760}, 1, false, o, 200, false, {true, false, false});
        EXPECT_EQ(l.columns[0], (core::Rect{8, 48, 1264, 716}));
        EXPECT_EQ(l.columns[1].w, 0);
        EXPECT_EQ(l.columns[2].w, 0);
        EXPECT_EQ(*l.station, (core::Rect{8, 48, 1264, 550}));
        EXPECT_EQ(*l.prompt, (core::Rect{8, 606, 1264, 158}));
        EXPECT_FALSE(l.apps || l.code || l.res || l.control || l.side);
    }
    // The git column alone empty: the other two share the width by their weights.
    const tasks::PageLayout two = tasks::page_layout({0, 40, 1280, 760}, 1, false, kDefault, 200, false, {true, true, false});
    // 1256 is 1264 less the one gap. The share of 863.5 becomes 864 and the processes take the 392
    // left, so rounding neither loses a pixel nor overlaps.
    EXPECT_EQ(two.columns[0], (core::Rect{8, 48, 864, 716}));  // 0.55 of 0.8 of 1256
    EXPECT_EQ(two.columns[1], (core::Rect{880, 48, 392, 716}));
    EXPECT_TRUE(two.apps && two.code && two.res);
    EXPECT_FALSE(two.control || two.side);
}

TEST(PageLayout, FullPageHasOnlyTheContent) {
    const tasks::PageLayout l = tasks::page_layout({0, 40, 1280, 760}, 1, true, kDefault, 200, false);
    EXPECT_EQ(l.content, (core::Rect{8, 48, 1264, 716}));
    EXPECT_FALSE(l.station || l.prompt || l.apps || l.code || l.res || l.control || l.side);
    // A canvas smaller than the strip gives no negative sizes.
    const tasks::PageLayout tiny = tasks::page_layout({0, 0, 10, 20}, 1, true, kDefault, 200, false);
    // 10 - 16 would make the width -6, so it is held at 0. The strip, normally 28 tall, is cut to
    // the canvas's 20.
    EXPECT_EQ(tiny.content, (core::Rect{8, 0, 0, 0}));
    EXPECT_EQ(tiny.strip, (core::Rect{0, 0, 10, 20}));
}

TEST(ColumnOrder, NamesSwapsAndText) {
    EXPECT_EQ(tasks::column_kind_from_name("git"), ColumnKind::Git);
    // Names match exactly, case included, and an unknown one gives no value instead of some
    // default column.
    EXPECT_FALSE(tasks::column_kind_from_name("Git"));
    EXPECT_FALSE(tasks::column_kind_from_name(""));
    const tasks::ColumnOrder swapped = tasks::swap_columns(kDefault, ColumnKind::Git, ColumnKind::Workstation);
    EXPECT_EQ(tasks::column_order_text(swapped), "git,processes,workstation");
    EXPECT_EQ(tasks::column_order_text(kDefault), "workstation,processes,git");
}

// Runs project_page for whole frames and records which cards drew. The ctx, state and actions live
// on from frame to frame, as input and drags need. The recorder set in the constructor captures
// this, so a Page must not be copied or moved.
struct Page {
    quorl::Ctx ctx;
    tasks::ProjectView view;
    tasks::PageState state;
    tasks::PageActions actions;
    std::vector<tasks::CardRegion> regions;
    std::vector<std::string> drawn;  // card ids whose content ran

    explicit Page(bool full_page = false) {
        ctx.window_width = 1280;
        ctx.window_height = 800;
        view.full_page = full_page;
        // Computed once: changing view or state later does not move the slots, so the tests below
        // can count on the rects of the layout tests.
        view.layout = tasks::page_layout({0, 40, 1280, 760}, 1, full_page, kDefault, 200, false);
        auto note = [this](quorl::Ctx&, const tasks::CardSetup& setup, tasks::PageActions&) {
            drawn.emplace_back(setup.id);
        };
        // The slots share one recorder, so drawn shows which contents ran and in what order. The
        // sheets are not among them; a test that needs them sets its own callback.
        for (tasks::CardContent* content :
             {&view.cards.apps, &view.cards.code, &view.cards.res, &view.cards.station, &view.cards.prompt,
              &view.cards.answer, &view.cards.control, &view.cards.side, &view.cards.map, &view.cards.map_corner,
              &view.cards.api_view, &view.cards.db_view, &view.cards.db_layers, &view.cards.redis_view,
              &view.cards.contract})
            *content = note;
    }
    // The actions are not cleared here, so a test that counts them counts those of all frames so
    // far.
    void frame() {
        drawn.clear();
        regions.clear();
        quorl::begin_frame(ctx, 1.0f / 60);
        tasks::project_page(ctx, view, state, 1, actions, regions);
        quorl::end_frame(ctx);
    }
    quorl::Rect rect(std::string_view id) const { return quorl::rect_of(ctx, quorl::id_from_label(ctx, id)); }
};

TEST(ProjectPage, NormalModeDrawsTheSlotsInOrderAndReportsThem) {
    Page page;
    page.frame();
    EXPECT_EQ(page.drawn, (std::vector<std::string>{"apps", "code", "res", "station", "prompt", "control", "side"}));
    ASSERT_EQ(page.regions.size(), 7u);
    // The slot {8, 48, 686, 550} loses one pixel on each side. The tests below also find regions
    // by their index in this order.
    EXPECT_EQ(page.regions[3].rect, (core::Rect{9, 49, 684, 548}));  // the station slot, inset
    EXPECT_EQ(page.regions[4].rect, (core::Rect{8, 606, 686, 158}));  // the prompt, not inset
    page.frame();
    // Logical pixels, 40 above the window's top.
    EXPECT_EQ(page.rect("station"), (quorl::Rect{9, 9, 684, 548}));
    // From the slot {1022, 564, 250, 200}: one pixel in on each side, then y less the page's 40,
    // so 565 - 40 = 525.
    EXPECT_EQ(page.rect("side"), (quorl::Rect{1023, 525, 248, 198}));
}

TEST(ProjectPage, CardsWithNothingToShowAreLeftOut) {
    Page page;
    for (tasks::CardContent* content : {&page.view.cards.apps, &page.view.cards.code, &page.view.cards.res,
                                        &page.view.cards.control, &page.view.cards.side})
        *content = nullptr;
    // The layout made in the constructor still has slots for all three columns, so below it is the
    // empty contents alone that keep the cards out.
    EXPECT_EQ(tasks::columns_filled(page.view.cards), (tasks::ColumnsFilled{true, false, false}));
    page.frame();
    EXPECT_EQ(page.drawn, (std::vector<std::string>{"station", "prompt"}));
    ASSERT_EQ(page.regions.size(), 2u);  // no node, and no region, for the cards left out
    page.frame();
    EXPECT_EQ(page.rect("apps").width, 0);
    EXPECT_EQ(page.rect("side").width, 0);
}

TEST(ProjectPage, PromptGrowsOverTheStationAndTheAnswerCoversWhatIsLeft) {
    Page page;
    page.view.answer_source = true;
    // The prompt keeps its bottom at 764 and grows upwards: 300 is 142 more than its slot's 158,
    // so its top moves from 606 to 464. The answer gets what lies between the column's top and a
    // gap above the prompt: 464 - 48 - 8 = 408.
    page.state.prompt_height = 300;
    page.frame();
    auto region = [&](std::size_t i) { return page.regions[i].rect; };
    ASSERT_EQ(page.drawn.size(), 8u);
    EXPECT_EQ(page.drawn[5], "answer");
    EXPECT_EQ(region(4), (core::Rect{8, 606 - 142, 686, 300}));
    EXPECT_EQ(region(5), (core::Rect{8, 48, 686, 464 - 48 - 8}));
    // Wanting more than the station leaves: the prompt stops at its top, no answer.
    page.state.prompt_height = 5000;
    page.frame();
    // 5000 is cut to the column's height of 716. That leaves no room above the prompt, and the
    // answer is then left out, not drawn with an empty rect.
    EXPECT_EQ(region(4), (core::Rect{8, 48, 686, 716}));
    EXPECT_EQ(std::count(page.drawn.begin(), page.drawn.end(), "answer"), 0);
}

TEST(ProjectPage, FullPageModes) {
    {
        Page page(true);
        page.frame();
        EXPECT_TRUE(page.drawn.empty());  // terminals: only the bar
        ASSERT_EQ(page.regions.size(), 1u);
        // The bar sits 12 in from the content's right edge and top: 1272 - 12 - 168 = 1092 and 48
        // + 12 = 60. It reports a region although no card content ran.
        EXPECT_EQ(page.regions[0].rect, (core::Rect{8 + 1264 - 12 - 168, 60, 168, 36}));
    }
    {
        Page page(true);
        page.view.code_map = true;  // a map without cards has no corner
        page.frame();
        EXPECT_EQ(page.drawn, (std::vector<std::string>{"map"}));
        page.view.map_cards = 3;
        page.view.map_category_rows = 2;
        page.frame();
        EXPECT_EQ(page.drawn, (std::vector<std::string>{"map", "map-corner"}));
        // The corner comes after the map, so it lies over it, at the content's top left.
        EXPECT_EQ(page.regions[1].rect, (core::Rect{8, 48, 273, 147}));
    }
    {
        Page page(true);
        page.view.bench_open = true;
        // A database view is asked for as well, so the result shows which of the two takes the
        // page.
        page.view.database = tasks::DatabaseViews{true, false};
        page.frame();
        EXPECT_EQ(page.drawn, (std::vector<std::string>{"api-view"}));  // the bench wins, no bar
        EXPECT_TRUE(page.state.full_view_open);
    }
}

TEST(ProjectPage, CloseOnTheModalBarLeavesFullPage) {
    Page page(true);
    page.frame();
    page.frame();
    const quorl::Rect bar = page.rect("modal-bar");
    // A point 18 in from the bar's right end, at half its height, falls on the close button. The
    // move, the press and the release are each followed by a frame, because the page reacts to
    // input while a frame runs.
    const float x = bar.x + bar.width - 18, y = bar.y + bar.height / 2;
    quorl::mouse_move(page.ctx, std::int32_t(x), std::int32_t(y), 1);
    page.frame();
    quorl::mouse_button(page.ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
    page.frame();
    quorl::mouse_button(page.ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
    page.frame();
    // Five frames have run and left one action, so the click was reported once and the other
    // frames reported nothing.
    ASSERT_EQ(page.actions.size(), 1u);
    EXPECT_FALSE(std::get<tasks::page::SetFullPage>(page.actions[0]).on);
}

TEST(ProjectPage, DroppingAColumnOnAnotherSwapsThem) {
    // The payload names the dragged column, while the target is a card: dropping on any card
    // stands for its column. Git on the station turns workstation,processes,git into
    // git,processes,workstation.
    struct Case {
        std::string payload;
        std::string_view target;
        std::optional<std::string> order;  // none: no swap
    };
    const Case cases[] = {
        {"git", "station", "git,processes,workstation"},
        {"workstation", "apps", "processes,workstation,git"},
        {"workstation", "prompt", std::nullopt},  // its own card
        {"nothing", "apps", std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh page for each case, so that no action or drag state carries over from the one
        // before.
        Page page;
        page.frame();
        const quorl::Rect r = page.rect(c.target);
        const std::int32_t x = std::int32_t(r.x + r.width / 2), y = std::int32_t(r.y + r.height / 2);
        quorl::mouse_move(page.ctx, x, y, 1);
        quorl::mouse_button(page.ctx, 0, true, x, y, 1);
        // The drag is set by hand instead of being started from a card, which also allows a
        // payload that names no column.
        quorl::DragState& drag = quorl::drag_state(page.ctx);
        drag.payload = c.payload;
        drag.dragging = true;
        page.frame();
        const bool hovering = std::any_of(page.regions.begin(), page.regions.end(), [&](const tasks::CardRegion& region) {
            return region.node == quorl::id_from_label(page.ctx, "drop-on");
        });
        // The drop-on region must show in just those cases in which the release swaps, so the page
        // never promises a drop it then ignores.
        EXPECT_EQ(hovering, c.order.has_value()) << c.payload << " on " << c.target;
        quorl::mouse_button(page.ctx, 0, false, x, y, 1);
        // Set again after the release, so that the coming frame sees a drag that is ending,
        // whatever the last frame did to the flag.
        quorl::drag_state(page.ctx).dragging = true;
        page.frame();
        if (!c.order) {
            EXPECT_TRUE(page.actions.empty()) << c.payload;
            continue;
        }
        ASSERT_EQ(page.actions.size(), 1u) << c.payload;
        EXPECT_EQ(tasks::column_order_text(std::get<tasks::page::SwapColumns>(page.actions[0]).order), *c.order);
    }
}

TEST(ProjectPage, ContractPageCoversThePageAfterTheSheets) {
    Page page;
    bool sheets = false;
    page.view.cards.sheets = [&](quorl::Ctx&, tasks::PageActions&) {
        // Proves that the callback ran. Without it the check inside would pass unnoticed when the
        // sheets are never called.
        sheets = true;
        EXPECT_EQ(std::count(page.drawn.begin(), page.drawn.end(), "contract"), 0);
    };
    page.state.contract = tasks::ContractRef{1, 0};
    page.frame();
    EXPECT_TRUE(sheets);
    EXPECT_EQ(page.drawn.back(), "contract");
    // The whole canvas, margins and strip included, unlike a full page's content, which keeps
    // clear of both.
    EXPECT_EQ(page.regions.back().rect, (core::Rect{0, 40, 1280, 760}));
}

}  // namespace
