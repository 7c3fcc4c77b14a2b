/*
 * Checks how a scan of code files becomes a board of lanes, code cards and links, and how saved
 * cards and features are read back from JSON. The build tests fill a CodeMapScan, whose edges are
 * pairs of indices into its files, run build_board and look cards up by key. Keys start with l:
 * for a lane, c: for a code file and f: for a feature. Building again on the same board replaces
 * lanes and code cards but keeps features, so several tests start from a board that already holds
 * some.
 */
#include "space/tasks/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace tasks;

namespace {

// With the defaults, side 0 and kind 0, a file lands in the lane l:frontend:feature.
CodeFile file(std::string path, std::uint8_t side = 0, std::uint8_t kind = 0) {
    CodeFile f;
    // The title has to be copied first, since the next line moves path away.
    f.title = path;
    f.path = std::move(path);
    f.lines = 10;
    f.side = side;
    f.kind = kind;
    return f;
}

// Returns a reference into board.cards, so it must not be kept across another build_board. A
// missing key fails the test without stopping it, and the caller then compares against an empty
// card instead of reading past the end.
const BoardCard& card(const BoardState& board, std::string_view key) {
    auto it = std::find_if(board.cards.begin(), board.cards.end(), [&](const BoardCard& c) { return c.key == key; });
    EXPECT_NE(it, board.cards.end()) << key;
    static const BoardCard none;
    return it == board.cards.end() ? none : *it;
}

// The code card's place in columns and rows of its lane.
std::pair<float, float> place(const BoardState& board, std::string_view path, float lane_x = 0) {
    // Row 0 of the code cards lies one row height below the lane card, hence the - 1. With rows of
    // 104, a card at y 208 gives 208 / 104 - 1 = 1. For a lane that does not start at 0, lane_x
    // has to be its x.
    const BoardCard& c = card(board, "c:" + std::string(path));
    return {(c.x - lane_x) / kColumnWidth, c.y / kRowHeight - 1};
}

// Malformed text becomes a default Json instead of an error, so a typing mistake in a literal can
// look like input that the reader refused.
core::Json parse(std::string_view text) { return core::json_parse(text).value_or(core::Json()); }

}  // namespace

TEST(BuildBoard, OneFileMakesALaneAndOneCard) {
    BoardState board;
    CodeMapScan scan;
    scan.files = {file("app.ts")};
    build_board(board, scan, 1700000000);
    ASSERT_EQ(board.cards.size(), 2u);
    const BoardCard& lane = board.cards[0];
    EXPECT_EQ(lane.key, "l:frontend:feature");
    EXPECT_EQ(lane.title, "Features");
    EXPECT_EQ(lane.sub, "1 file");
    EXPECT_EQ(lane.card, CardType::Lane);
    EXPECT_EQ(lane.span, 1);
    EXPECT_EQ(lane.x, 0);
    EXPECT_EQ(lane.y, 0);
    const BoardCard& code = board.cards[1];
    EXPECT_EQ(code.key, "c:app.ts");
    EXPECT_EQ(code.sub, "app.ts");
    EXPECT_EQ(code.x, 0);
    EXPECT_EQ(code.y, 104);
    EXPECT_EQ(code.lines, 10u);
    EXPECT_EQ(board.scanned, 1700000000);
    EXPECT_EQ(board.revision, 1u);
    // Each pair is a kind and its number of files: one file of kind 0.
    EXPECT_EQ(board.counts, (std::vector<std::pair<std::uint8_t, std::uint32_t>>{{0, 1}}));
}

TEST(BuildBoard, FilesWithoutImportsFillRowsOfTheColumnsByPath) {
    BoardState board;
    CodeMapScan scan;
    scan.files = {file("e"), file("c"), file("a"), file("d"), file("b")};
    build_board(board, scan, 0);
    // The column count grows with the files: without imports, 1, 3, 5 and 17 files give 1, 2, 3
    // and 4 columns in these tests.
    EXPECT_EQ(board.cards[0].span, 3);
    EXPECT_EQ(board.cards[0].sub, "5 files");
    // Sorted by path, the file at index i goes to column i % 3 and row i / 3. The last one, e, has
    // index 4 and so gets column 1, row 1.
    EXPECT_EQ(place(board, "a"), std::make_pair(0.f, 0.f));
    EXPECT_EQ(place(board, "b"), std::make_pair(1.f, 0.f));
    EXPECT_EQ(place(board, "c"), std::make_pair(2.f, 0.f));
    EXPECT_EQ(place(board, "d"), std::make_pair(0.f, 1.f));
    EXPECT_EQ(place(board, "e"), std::make_pair(1.f, 1.f));
    EXPECT_EQ(card(board, "c:e").y, 208);
    // Code cards follow the walk: roots by path.
    EXPECT_EQ(board.cards[1].key, "c:a");
    EXPECT_EQ(board.cards[5].key, "c:e");
}

TEST(BuildBoard, AWideLaneHasFourColumnsAndTheNextLaneStartsAfterThem) {
    BoardState board;
    CodeMapScan scan;
    // Counting from 100 gives all names three digits, so their order as text is also their order
    // as numbers; f9 would sort after f10.
    for (int i = 0; i < 17; ++i) scan.files.push_back(file("f" + std::to_string(100 + i)));
    scan.files.push_back(file("api.ts", 0, 3));
    build_board(board, scan, 0);
    EXPECT_EQ(card(board, "l:frontend:feature").span, 4);
    EXPECT_EQ(card(board, "l:frontend:feature").sub, "17 files");
    const BoardCard& api = card(board, "l:frontend:api");
    // Four columns of 256 and a gap of 88 between lanes: 4 * 256 + 88 = 1112.
    EXPECT_EQ(api.x, 1112);
    EXPECT_EQ(api.title, "API");
    EXPECT_EQ(card(board, "c:api.ts").x, 1112);
    // The 17th file has index 16, which is column 16 % 4 = 0 and row 16 / 4 = 4.
    EXPECT_EQ(place(board, "f116"), std::make_pair(0.f, 4.f));
}

TEST(BuildBoard, ACycleStartsAtTheFileWithMoreChildrenElseTheLaterOne) {
    // An edge leads from the parent to the child, both as indices into scan.files, where a is 0
    // and b is 1.
    struct Case {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        std::string root;
    };
    const Case cases[] = {
        {{{0, 1}, {1, 0}}, "b"},          // equal children: the later file
        {{{0, 1}, {1, 0}, {0, 1}}, "a"},  // a duplicate edge counts as a child
    };
    for (const Case& c : cases) {
        BoardState board;
        CodeMapScan scan;
        scan.files = {file("a"), file("b")};
        scan.edges = c.edges;
        build_board(board, scan, 0);
        ASSERT_EQ(board.cards.size(), 3u);
        EXPECT_EQ(board.cards[1].key, "c:" + c.root);
        // Only one edge of the cycle enters the tree, as the root is not placed a second time
        // below its own child. The imports still keep every edge, duplicates included: two in the
        // first case, three in the second.
        EXPECT_EQ(board.tree.size(), 1u);
        EXPECT_EQ(board.tree[0].from, "c:" + c.root);
        // A two-file tree: one row per depth, each centred in two columns.
        EXPECT_EQ(place(board, c.root), std::make_pair(0.5f, 0.f));
        EXPECT_EQ(board.imports.size(), c.edges.size());
    }
}

TEST(BuildBoard, ARootWithThreeChildrenSitsAloneAboveThem) {
    BoardState board;
    CodeMapScan scan;
    scan.files = {file("z"), file("root"), file("b"), file("a")};
    // The children are given as z, b, a, so neither the order of the files nor that of the edges
    // matches the expected order by title.
    scan.edges = {{1, 0}, {1, 2}, {1, 3}};
    build_board(board, scan, 0);
    EXPECT_EQ(card(board, "l:frontend:feature").span, 2);
    // A row that is not full is centred: one card in two columns starts at (2 - 1) / 2 = 0.5. The
    // three children need two rows, so z sits alone in the second one, centred like the root.
    EXPECT_EQ(place(board, "root"), std::make_pair(0.5f, 0.f));
    // Children by title: a, b, z.
    EXPECT_EQ(place(board, "a"), std::make_pair(0.f, 1.f));
    EXPECT_EQ(place(board, "b"), std::make_pair(1.f, 1.f));
    EXPECT_EQ(place(board, "z"), std::make_pair(0.5f, 2.f));
    EXPECT_EQ(board.tree, (std::vector<MapLink>{{"c:root", "c:a"}, {"c:root", "c:b"}, {"c:root", "c:z"}}));
}

TEST(BuildBoard, SubsNameTheSideOnlyWhenBothSidesAreThere) {
    BoardState board;
    CodeMapScan scan;
    scan.files = {file("a"), file("b"), file("c")};
    build_board(board, scan, 0);
    EXPECT_EQ(card(board, "l:frontend:feature").sub, "3 files");
    // One backend file is enough to change the sub of the frontend lane too, though that lane's
    // own files are the same as before.
    scan.files.push_back(file("server.py", 1, 6));
    build_board(board, scan, 0);
    EXPECT_EQ(card(board, "l:frontend:feature").sub, "Frontend · 3 files");
    EXPECT_EQ(card(board, "l:backend:logic").sub, "Backend · 1 file");
    // The three frontend files take two columns, and the gap of 88 also separates lanes of
    // different sides.
    EXPECT_EQ(card(board, "l:backend:logic").x, 2 * 256 + 88);
    // The revision counts builds of this board, so the second one makes it 2.
    EXPECT_EQ(board.revision, 2u);
}

TEST(BuildBoard, LinksToVanishedCardsArePrunedAndFeaturesKept) {
    BoardState board;
    board.features = {{7, "Login", "", FeatureStage::Draft}};
    BoardCard feature;
    feature.key = "f:7";
    feature.card = CardType::Feature;
    feature.number = 7;
    feature.x = 500;
    feature.y = 600;
    board.cards = {feature};
    // A nonzero scan time marks the board as built before. Together with relayout left unset, it
    // lets the feature card keep its x and y.
    board.scanned = 1;
    // Neither c:a nor the lane has a card yet. Their links survive only because links are checked
    // against the cards that the build makes; checking them earlier would drop all three.
    board.links = {{"f:7", "c:a"}, {"f:7", "c:gone"}, {"c:a", "l:frontend:feature"}};
    CodeMapScan scan;
    scan.files = {file("a")};
    build_board(board, scan, 5);
    EXPECT_EQ(board.links, (std::vector<MapLink>{{"f:7", "c:a"}, {"c:a", "l:frontend:feature"}}));
    ASSERT_EQ(board.cards.size(), 3u);
    EXPECT_EQ(board.cards.back().key, "f:7");
    // A board that was built before keeps the feature where the user put it.
    EXPECT_EQ(board.cards.back().x, 500);
    EXPECT_EQ(board.cards.back().y, 600);
    EXPECT_EQ(board.features.size(), 1u);
}

TEST(BuildBoard, FeatureCardsOfAnOldMapLineUpOnTheFirstBuild) {
    BoardState board;
    board.features = {{1, "A", "", FeatureStage::Draft}, {2, "B", "", FeatureStage::Draft}};
    core::Json nodes = parse(R"([
        {"key":"f:1","card":"feature","title":"A","x":9,"y":9},
        {"key":"l:frontend:feature","card":"lane","side":"frontend","kind":"feature","title":"Features","x":0,"y":0},
        {"key":"f:+2","card":"feature","title":"B","x":3,"y":3}])");
    // With old_layout set, the reader takes feature cards only. The key f:+2 counts as feature 2,
    // because a plus sign before the number is accepted.
    for (const core::Json& node : *nodes.as_array())
        if (auto c = card_from_json(node, board.features, true)) board.cards.push_back(*c);
    ASSERT_EQ(board.cards.size(), 2u);  // the old lane card is refused
    board.scanned = 100;
    // This overrides the nonzero scan time above: the saved places (9, 9) and (3, 3) are given up
    // and the features are stacked in a column left of the lanes.
    board.relayout = true;
    CodeMapScan scan;
    scan.files = {file("a")};
    build_board(board, scan, 200);
    ASSERT_EQ(board.cards.size(), 4u);
    EXPECT_EQ(board.cards[2].x, -376);
    EXPECT_EQ(board.cards[2].y, 104);
    EXPECT_EQ(board.cards[3].number, 2u);
    // Features stand two rows apart: 104 + 2 * 104 = 312.
    EXPECT_EQ(board.cards[3].y, 312);
    // The flag holds for one build; if it stayed set, each later build would undo the places the
    // user chose.
    EXPECT_FALSE(board.relayout);
}

TEST(BoardReaders, CardsOfMapJson) {
    const std::vector<BoardFeature> features = {{3, "F", "", FeatureStage::Draft}};
    struct Case {
        const char* json;
        bool old_layout;
        bool read;
    };
    // A code card needs a known side and kind, a title and numeric coordinates, and an old layout
    // refuses even a complete one. A feature card needs the id of a listed feature after f:, here
    // only 3, and is read in both layouts.
    const Case cases[] = {
        {R"({"key":"c:a","card":"code","side":"backend","kind":"api","title":"a","x":1,"y":2})", false, true},
        {R"({"key":"c:a","card":"code","side":"backend","kind":"api","title":"a","x":1,"y":2})", true, false},
        {R"({"key":"c:a","card":"code","side":"middle","kind":"api","title":"a","x":1,"y":2})", false, false},
        {R"({"key":"c:a","card":"code","side":"backend","kind":"apis","title":"a","x":1,"y":2})", false, false},
        {R"({"key":"c:a","card":"code","side":"backend","kind":"api","x":1,"y":2})", false, false},
        {R"({"key":"c:a","card":"code","side":"backend","kind":"api","title":"a","x":"1","y":2})", false, false},
        {R"({"key":"c:a","card":"note","title":"a","x":1,"y":2})", false, false},
        {R"({"key":"f:3","card":"feature","title":"F","x":1,"y":2})", true, true},
        {R"({"key":"f:+3","card":"feature","title":"F","x":1,"y":2})", false, true},
        {R"({"key":"f:4","card":"feature","title":"F","x":1,"y":2})", false, false},
        {R"({"key":"f:+","card":"feature","title":"F","x":1,"y":2})", false, false},
        {R"({"key":"f:-3","card":"feature","title":"F","x":1,"y":2})", false, false},
        {R"({"key":"f:","card":"feature","title":"F","x":1,"y":2})", false, false},
        {R"({"key":"f:99999999999","card":"feature","title":"F","x":1,"y":2})", false, false},
        {R"({"card":"feature","title":"F","x":1,"y":2})", false, false},
        {R"([1])", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(card_from_json(parse(c.json), features, c.old_layout).has_value(), c.read) << c.json;

    // Numbers out of range are brought to the nearest limit instead of refusing the card: lines -5
    // becomes 0 and span 300 becomes 255. The missing sub is read as empty.
    auto clamped = card_from_json(
        parse(R"({"key":"l:shared:util","card":"lane","side":"shared","kind":"util","title":"Utils",
                  "x":1.5,"y":-2,"lines":-5,"span":300})"),
        features, false);
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->lines, 0u);
    EXPECT_EQ(clamped->span, 255);
    EXPECT_EQ(clamped->x, 1.5f);
    EXPECT_EQ(clamped->sub, "");
    EXPECT_EQ(clamped->side, 2);
    EXPECT_EQ(clamped->kind, 8);
    auto big = card_from_json(
        parse(R"({"key":"c:x","card":"code","side":"shared","kind":"math","title":"x","x":0,"y":0,"lines":1e12,"span":"3"})"),
        features, false);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->lines, 4294967295u);
    // A span of the wrong type falls back to 0, while an x of the wrong type refuses the whole
    // card.
    EXPECT_EQ(big->span, 0);
    // 1e39 is beyond the largest float, about 3.4e38. Both coordinates stop at the float limits,
    // so no infinity gets into positions that are later added and compared.
    auto far = card_from_json(
        parse(R"({"key":"c:x","card":"code","side":"shared","kind":"math","title":"x","x":1e39,"y":-1e400})"),
        features, false);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->x, std::numeric_limits<float>::max());
    EXPECT_EQ(far->y, -std::numeric_limits<float>::max());
}

TEST(BoardReaders, FeaturesOfMapJson) {
    struct Case {
        const char* json;
        std::optional<BoardFeature> want;
    };
    // Only an id and a name of the right type are required. The id drops its fraction, 4.7 to 4,
    // and is held between 0 and 4294967295. A missing desc is empty, the stage building is read as
    // Review, and an unknown or missing stage does not refuse the feature.
    const Case cases[] = {
        {R"({"id":4,"name":"Pay","desc":"card","stage":"done"})", BoardFeature{4, "Pay", "card", FeatureStage::Done}},
        {R"({"id":4.7,"name":"Pay","stage":"building"})", BoardFeature{4, "Pay", "", FeatureStage::Review}},
        {R"({"id":-1,"name":"Pay","stage":"review"})", BoardFeature{0, "Pay", "", FeatureStage::Review}},
        {R"({"id":5e10,"name":"Pay","stage":"odd"})", BoardFeature{4294967295u, "Pay", "", FeatureStage::Draft}},
        {R"({"id":"4","name":"Pay"})", std::nullopt},
        {R"({"id":4,"name":5})", std::nullopt},
        {R"("feature")", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(feature_from_json(parse(c.json)), c.want) << c.json;
    EXPECT_EQ(kind_from_id("function"), 10);
    // Kind names are matched by exact case, and a name that does not match gives kNoKind.
    EXPECT_EQ(kind_from_id("Function"), kNoKind);
}
