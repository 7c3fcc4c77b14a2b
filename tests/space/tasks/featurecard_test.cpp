// Feature cards added from the board: the record and card a new feature
// gets, the page's run states fed from the map's stages, and the whole
// road in headless frames of the task page: the form on the empty map, the
// new card and its panel, a build started, its review and its approval,
// each stage reaching the run states and the card's drawing.
#include "space/tasks/featurecard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "space/tasks/taskpage.h"
#include "tests/ui/page_screen.h"

namespace {

using tasks::BoardCard;
using tasks::BoardFeature;
using tasks::BoardState;
using tasks::CardType;
using tasks::FeatureStage;

// A feature card as a map would already hold it: id 3 gives key "f:3", title "F3" and number 3.
// Only y is left to the caller, since the foot of the column is what the tests work from.
BoardCard feature_card(std::uint32_t id, float y) {
    BoardCard c;
    c.key = "f:" + std::to_string(id);
    c.title = "F" + std::to_string(id);
    c.card = CardType::Feature;
    c.number = id;
    c.x = tasks::kFeatureColumnX;
    c.y = y;
    return c;
}

}  // namespace

TEST(AddFeature, a_new_feature_gets_the_next_id_and_a_card_at_the_foot_of_the_feature_column) {
    struct Case {
        const char* name;
        std::vector<BoardFeature> features;
        std::vector<BoardCard> cards;
        std::uint32_t id;
        float y;
    };
    // Far down at y 900, yet it must not count towards the foot of the feature column: with this
    // card alone on the map the first feature still lands at 104.
    BoardCard code;
    code.key = "c:a.ts";
    code.card = CardType::Code;
    code.y = 900;
    // The new id is one past the largest, so the gap is not filled: 3 and 9 give 10, not 4. The
    // new card goes one step of 208 below the lowest feature card, so 520 gives 728 and 312 gives
    // 520.
    const Case cases[] = {
        {"an empty map", {}, {}, 1, 104},
        {"a map of code only", {}, {code}, 1, 104},
        {"ids with a gap", {{3, "A", "", FeatureStage::Done}, {9, "B", "", FeatureStage::Draft}},
         {feature_card(3, 104), feature_card(9, 520)}, 10, 728},
        {"feature 0 alone", {{0, "A", "", FeatureStage::Draft}}, {feature_card(0, 312)}, 1, 520},
    };
    for (const Case& c : cases) {
        BoardState map;
        map.features = c.features;
        map.cards = c.cards;
        // Read before the call, because the add has to raise it by exactly one although it writes
        // both a record and a card.
        const std::uint64_t revision = map.revision;
        auto added = tasks::add_feature(map, "  Login  ", " Sign in with a mail ");
        ASSERT_TRUE(added) << c.name << ": " << added.error();
        EXPECT_EQ(*added, c.id) << c.name;
        ASSERT_EQ(map.features.size(), c.features.size() + 1) << c.name;
        EXPECT_EQ(map.features.back(), (BoardFeature{c.id, "Login", "Sign in with a mail", FeatureStage::Draft})) << c.name;
        const BoardCard& card = map.cards.back();
        EXPECT_EQ(card.key, "f:" + std::to_string(c.id)) << c.name;
        EXPECT_EQ(card.title, "Login") << c.name;
        EXPECT_EQ(card.card, CardType::Feature) << c.name;
        EXPECT_EQ(card.number, c.id) << c.name;
        EXPECT_EQ(card.x, tasks::kFeatureColumnX) << c.name;
        EXPECT_EQ(card.y, c.y) << c.name;
        EXPECT_EQ(map.revision, revision + 1) << c.name;
    }
}

TEST(AddFeature, a_name_of_spaces_or_no_id_left_adds_nothing) {
    struct Case {
        const char* name;
        std::string text;
        // Id of the one feature the map starts with. It decides only the last case, where one past
        // it would wrap round to 0.
        std::uint32_t largest;
        std::string problem;
    };
    const Case cases[] = {
        {"empty", "", 1, "Give the feature a name first."},
        {"spaces and a tab", " \t ", 1, "Give the feature a name first."},
        {"the largest id taken", "Login", std::numeric_limits<std::uint32_t>::max(),
         "The map holds as many features as it can."},
    };
    for (const Case& c : cases) {
        BoardState map;
        map.features = {{c.largest, "A", "", FeatureStage::Draft}};
        map.cards = {feature_card(c.largest, 104)};
        auto added = tasks::add_feature(map, c.text, "");
        // A refusal has to leave no trace: no record without its card, no card without its record,
        // and a revision still at 0.
        ASSERT_FALSE(added) << c.name;
        EXPECT_EQ(added.error(), c.problem) << c.name;
        EXPECT_EQ(map.features.size(), 1u) << c.name;
        EXPECT_EQ(map.cards.size(), 1u) << c.name;
        EXPECT_EQ(map.revision, 0u) << c.name;
    }
}

TEST(AddFeature, a_long_name_is_cut_between_characters) {
    BoardState map;
    // 119 bytes, then a two-byte letter across the limit.
    const std::string name = std::string(119, 'a') + "\xC3\xA9" + "tail";
    // The name is 119 + 2 + 4 = 125 bytes. A cut at 120 would keep half of the two-byte letter and
    // leave broken UTF-8, so the cut steps back to 119.
    ASSERT_TRUE(tasks::add_feature(map, name, ""));
    EXPECT_EQ(map.features[0].name, std::string(119, 'a'));
    EXPECT_EQ(map.cards[0].title, std::string(119, 'a'));
}

TEST(FeedFeatureMap, the_run_states_follow_the_stages_and_count_each_change_once) {
    BoardState map;
    map.features = {{4, "Login", "", FeatureStage::Draft},
                    {5, "Cart", "", FeatureStage::Building},
                    {6, "Pay", "", FeatureStage::Review},
                    {7, "Ship", "", FeatureStage::Done}};
    scan::FeatureMap runs;
    // True says that the list changed. Four features arriving in one feed count as one change, not
    // four.
    ASSERT_TRUE(tasks::feed_feature_map(runs, map));
    const std::vector<std::pair<std::uint32_t, scan::FeatureState>> want = {
        {4, scan::FeatureState::NotBuilt},
        {5, scan::FeatureState::Working},
        {6, scan::FeatureState::NeedsReview},
        {7, scan::FeatureState::Built}};
    ASSERT_EQ(runs.features.size(), want.size());
    // The run list keeps the order of the map's features, so one index serves both, and the lookup
    // by id has to agree with it.
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(runs.features[i].key, want[i].first);
        EXPECT_EQ(runs.features[i].name, map.features[i].name);
        EXPECT_EQ(runs.features[i].state, want[i].second);
        EXPECT_EQ(tasks::feature_run_state(runs, want[i].first), want[i].second);
    }
    EXPECT_EQ(runs.changes, 1u);
    EXPECT_FALSE(tasks::feed_feature_map(runs, map));
    EXPECT_EQ(runs.changes, 1u);

    // A stage change, a renamed and a removed feature each reach the list.
    map.features[0].stage = FeatureStage::Building;
    ASSERT_TRUE(tasks::feed_feature_map(runs, map));
    EXPECT_EQ(tasks::feature_run_state(runs, 4), scan::FeatureState::Working);
    map.features[1].name = "Basket";
    ASSERT_TRUE(tasks::feed_feature_map(runs, map));
    EXPECT_EQ(runs.find(5)->name, "Basket");
    map.features.erase(map.features.begin() + 2);
    ASSERT_TRUE(tasks::feed_feature_map(runs, map));
    EXPECT_EQ(runs.find(6), nullptr);
    // One for the first fill, then one each for the stage, the name and the removal. The feed that
    // found nothing new added none.
    EXPECT_EQ(runs.changes, 4u);
}

namespace {

using Clock = std::chrono::steady_clock;

// The task page of an open project with the code map filling it, over a
// host that keeps the map and the builds as the App does.
struct MapPage {
    quorl::Ctx ctx;
    tasks::TaskPageState state;
    tasks::Work work;
    BoardState board;
    tasks::TaskPageHost host;
    std::map<std::uint64_t, tasks::BuildPaneState> panes;  // a pane missing here is gone
    std::vector<std::string> notices;
    // Each build takes the next number, 40 and then 41, so no two builds share a pane.
    std::uint64_t next_pane = 40;

    // The callbacks hold this, so a MapPage has to stay where it was built: the callbacks of a
    // copy would still write to the first one.
    MapPage() {
        ctx.window_width = 1280;
        ctx.window_height = 800;
        work.project = "/projects/demo";
        work.tools.located[0] = "/usr/bin/claude";
        state.page.code_map = true;
        host.code_map = [this] { return tasks::CodeMapAccess{&board, false}; };
        host.redraw = [] {};
        host.page.work.notice = [this](agents::JobNotice n) { notices.push_back(n.title + ": " + n.text); };
        host.page.code_map_changed = [] {};
        host.page.add_feature = [this](std::string_view name, std::string_view desc) {
            return tasks::add_feature(board, name, desc);
        };
        // Starts no process: a build here is a pane entry, a record and a stage, and nullopt
        // reports that nothing went wrong. The pane is entered at once because the watch at the
        // end of the same frame may already ask for it.
        host.page.build_feature = [this](std::uint32_t id) -> std::optional<std::string> {
            const std::uint64_t pane = next_pane++;
            panes[pane] = {true, false};  // its agent works
            tasks::record_build(state.builds, id, pane, Clock::now() - std::chrono::minutes(1));
            feature(id).stage = FeatureStage::Building;
            return std::nullopt;
        };
        host.page.revise_feature = [](std::uint32_t, std::string_view) -> std::optional<std::string> {
            return std::nullopt;
        };
        host.page.approve_feature = [this](std::uint32_t id) -> std::optional<std::string> {
            // forget_build gives back the panes it let go. Dropping them here makes build_pane
            // answer nullopt for them from then on.
            for (std::uint64_t pane : tasks::forget_build(state.builds, id)) panes.erase(pane);
            feature(id).stage = FeatureStage::Done;
            return std::nullopt;
        };
        host.page.build_pane = [this](std::uint64_t pane) -> std::optional<tasks::BuildPaneState> {
            const auto found = panes.find(pane);
            if (found == panes.end()) return std::nullopt;
            return found->second;
        };
    }
    // The reference points into board.features, so use it at once: adding a feature can move the
    // vector's storage. An unknown id throws, which fails the test instead of changing another
    // record.
    BoardFeature& feature(std::uint32_t id) {
        for (BoardFeature& f : board.features)
            if (f.id == id) return f;
        throw std::logic_error("no feature " + std::to_string(id));
    }
    // One frame of the window, then the page's requests carried out as the App does.
    void frame() {
        tasks::PageWindow window;
        window.project_in_view = true;
        window.width = ctx.window_width;
        window.height = ctx.window_height;
        std::optional<views::PageDraw> draw = tasks::task_page_draw(state, work, window, host);
        ASSERT_TRUE(draw);
        quorl::begin_frame(ctx, 1.0f / 60);
        quorl::Style root;
        root.width = quorl::fill();
        root.height = quorl::fill();
        quorl::column(ctx, root);
        std::vector<core::Rect> regions;
        draw->draw(ctx, regions);
        quorl::end_container(ctx);
        quorl::end_frame(ctx);
        // Empties the list before the requests are carried out, so one raised meanwhile waits for
        // the next frame instead of growing the list being walked.
        tasks::PageActions raised = std::exchange(state.actions, {});
        for (tasks::PageRaised& r : raised)
            std::visit(
                [&](auto& a) {
                    // PageRaised can also hold requests that no PageAction can be made from; those
                    // are passed over here.
                    if constexpr (std::is_constructible_v<tasks::PageAction, decltype(a)>)
                        tasks::apply_page_action(state, work, host, tasks::PageAction(std::move(a)));
                },
                r);
        // Comes after the actions, so a build started in this frame is watched in it. The draw is
        // already over, so a stage moved here can show in the next frame at the earliest.
        tasks::watch_builds(state, board, host);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    bool shows(std::string_view text) const { return quorl::testing::find_text(ctx, text) != nullptr; }
    // Clicks the middle of a text that is drawn.
    void click(std::string_view text) {
        const quorl::Node* node = quorl::testing::find_text(ctx, text);
        ASSERT_NE(node, nullptr) << "no " << text << " is drawn";
        // The point is worked out before more frames run, and the press and the release both use
        // it, so the text must not move in between.
        const auto x = std::int32_t(node->x + node->w / 2), y = std::int32_t(node->y + node->h / 2);
        quorl::mouse_move(ctx, x, y, 1);
        // Forty steps of 1/60 make two thirds of a second on the page's clock, however long the
        // test really takes.
        frames(40);  // long enough for its tooltip
        quorl::mouse_button(ctx, 0, true, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, false, x, y, 1);
        // The click's request is carried out after a frame's draw, so a second frame is needed to
        // draw its result.
        frames(2);
    }
    // Reads what the page was last fed, not the board's stage, so a check on it shows that the
    // stage has travelled on.
    scan::FeatureState run_state(std::uint32_t id) const { return tasks::feature_run_state(state.feature_map, id); }
};

}  // namespace

// The stage goes Draft, Building, Review, Done, and the run state has to follow as NotBuilt,
// Working, NeedsReview, Built. Each part starts from the state the one before it left, so the
// parts cannot be reordered.
TEST(FeatureCardRoad, a_feature_added_on_the_board_is_built_reviewed_and_approved_on_its_card) {
    MapPage page;
    page.frames(2);
    ASSERT_TRUE(page.shows("No code map yet"));

    // The empty map's form: a name typed and Enter.
    page.click("Add a feature");
    ASSERT_TRUE(page.shows("Cancel")) << "the form did not open";
    // No field is clicked first, so the form has to open with the keyboard focus in its name
    // field.
    quorl::push_text_input(page.ctx, "Login");
    page.frame();
    quorl::key_press(page.ctx, quorl::kKeyEnter, 0);
    page.frames(3);
    ASSERT_EQ(page.board.features.size(), 1u);
    EXPECT_EQ(page.board.features[0].name, "Login");
    ASSERT_EQ(page.board.cards.size(), 1u);
    EXPECT_EQ(page.board.cards[0].key, "f:1");
    EXPECT_TRUE(page.notices.empty());

    // Its card shows its stage, its panel (opened on it) offers Build.
    EXPECT_EQ(page.run_state(1), scan::FeatureState::NotBuilt);
    page.frames(3);
    EXPECT_TRUE(page.shows("Login"));
    EXPECT_TRUE(page.shows("Not built"));
    EXPECT_EQ(page.state.page.map.open_card, "f:1");
    ASSERT_TRUE(page.shows("Build"));

    // Build: the stage reaches the run states and the card says Working.
    page.click("Build");
    ASSERT_EQ(page.state.builds.size(), 1u) << "Build started nothing";
    const std::uint64_t pane = page.state.builds[0].pane;
    EXPECT_EQ(page.board.features[0].stage, FeatureStage::Building);
    EXPECT_EQ(page.run_state(1), scan::FeatureState::Working);
    EXPECT_TRUE(page.shows("Working"));
    EXPECT_TRUE(page.shows("Working…"));  // the panel's progress

    // The agent's session ends: the feature waits for review.
    page.panes[pane] = {false, true};
    // The watch runs after the first frame's draw, so the new stage needs the second frame to be
    // seen.
    page.frames(2);
    EXPECT_EQ(page.board.features[0].stage, FeatureStage::Review);
    EXPECT_EQ(page.run_state(1), scan::FeatureState::NeedsReview);
    EXPECT_TRUE(page.shows("Needs review"));
    ASSERT_TRUE(page.shows("Approve"));

    // Approve: built, its build forgotten.
    page.click("Approve");
    page.frames(2);
    EXPECT_EQ(page.board.features[0].stage, FeatureStage::Done);
    EXPECT_TRUE(page.state.builds.empty());
    EXPECT_EQ(page.run_state(1), scan::FeatureState::Built);
    EXPECT_TRUE(page.shows("Built"));
    EXPECT_FALSE(page.shows("Approve"));
}

TEST(FeatureCardRoad, the_corner_adds_a_second_feature_below_the_first_and_cancel_adds_none) {
    MapPage page;
    ASSERT_TRUE(tasks::add_feature(page.board, "Login", ""));
    page.frames(3);
    page.click("Add a feature");
    ASSERT_TRUE(page.shows("Cancel"));
    page.frames(3);  // the corner grows to the form's measured height
    // click aims at a fixed point, so a form still growing could slide the button away between the
    // search and the press.
    page.click("Cancel");
    EXPECT_FALSE(page.shows("Cancel"));
    EXPECT_EQ(page.board.features.size(), 1u);

    page.click("Add a feature");
    quorl::push_text_input(page.ctx, "Cart");
    page.frames(3);
    page.click("Add");
    ASSERT_EQ(page.board.features.size(), 2u);
    EXPECT_EQ(page.board.features[1].name, "Cart");
    // The first card of an empty map sits at 104, so one step of 208 puts this one at 312.
    EXPECT_EQ(page.board.cards[1].y, page.board.cards[0].y + tasks::kFeatureSpacing);
    page.frames(3);
    EXPECT_TRUE(page.shows("Cart"));
    EXPECT_EQ(page.state.page.map.open_card, "f:2");
}

TEST(FeatureCardRoad, a_feature_the_app_cannot_add_is_told_in_a_notice) {
    MapPage page;
    page.host.page.add_feature = [](std::string_view, std::string_view) -> std::expected<std::uint32_t, std::string> {
        return std::unexpected("No workspace is open.");
    };
    tasks::apply_page_action(page.state, page.work, page.host, tasks::page::AddFeature{"Login", ""});
    // The notice callback joins title and text with ": ", so the title is "The feature was not
    // added" and the text is the host's own reason, passed on unchanged.
    EXPECT_EQ(page.notices, (std::vector<std::string>{"The feature was not added: No workspace is open."}));
    // No card was made, so the map must not be sent to look for one.
    EXPECT_FALSE(page.state.page.map.focus_request);
}
