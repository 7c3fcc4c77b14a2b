// Where the diagram's automatic layout puts boxes: a hub with its
// referrers on both sides, a chain running left to right, a grid of
// unlinked tables, ignored links and the 8-unit grid.
#include "space/db/diagramlayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using db::LayoutBox;
using db::LayoutLink;
using db::LayoutPoint;

std::vector<LayoutBox> boxes_of(const std::vector<std::string>& keys, float height = 106) {
    std::vector<LayoutBox> boxes;
    for (const std::string& key : keys) boxes.push_back({key, 240, height});
    return boxes;
}

TEST(DiagramLayout, SnapsToTheNearestMultipleOfEightHalvesAwayFromZero) {
    struct Case {
        float in, out;
    };
    for (const Case c : {Case{0, 0}, Case{3.9f, 0}, Case{4, 8}, Case{73, 72}, Case{146, 144}, Case{780, 784},
                         Case{-4, -8}, Case{-3, 0}, Case{1170, 1168}}) {
        EXPECT_EQ(db::snap_to_grid(c.in), c.out) << c.in;
    }
}

TEST(DiagramLayout, EmptyAndSingleBox) {
    EXPECT_TRUE(db::auto_layout({}, {{0, 1}}).empty());
    EXPECT_EQ(db::auto_layout(boxes_of({"public.a"}), {}), (std::vector<LayoutPoint>{{0, 0}}));
}

TEST(DiagramLayout, AHubHasItsReferrersSpreadToBothSides) {
    // A, B and C each refer to H; H is first by its three referrers.
    const auto boxes = boxes_of({"public.a", "public.b", "public.c", "public.h", "public.z"});
    const std::vector<LayoutLink> links{{0, 3}, {1, 3}, {2, 3}};
    const auto at = db::auto_layout(boxes, links);
    ASSERT_EQ(at.size(), 5u);
    EXPECT_EQ(at[1], (LayoutPoint{0, 72}));    // B, left of the hub
    EXPECT_EQ(at[3], (LayoutPoint{392, 72}));  // H
    EXPECT_EQ(at[0], (LayoutPoint{784, 0}));   // A above C on the right
    EXPECT_EQ(at[2], (LayoutPoint{784, 144}));
    // The group's band is 252 and the group gap 100: the grid starts at 352.
    EXPECT_EQ(at[4], (LayoutPoint{0, 352}));
}

TEST(DiagramLayout, AChainRunsLeftToRight) {
    // A -> B -> C -> D, given out of order: B has the smallest key of the
    // referenced tables and is the root.
    const auto boxes = boxes_of({"public.d", "public.c", "public.b", "public.a"});
    const std::vector<LayoutLink> links{{3, 2}, {2, 1}, {1, 0}};
    const auto at = db::auto_layout(boxes, links);
    EXPECT_EQ(at[3], (LayoutPoint{0, 0}));
    EXPECT_EQ(at[2], (LayoutPoint{392, 0}));
    EXPECT_EQ(at[1], (LayoutPoint{784, 0}));
    EXPECT_EQ(at[0], (LayoutPoint{1168, 0}));
}

TEST(DiagramLayout, UnlinkedTablesFillRowsOfTheSquareRootUpToFive) {
    struct Case {
        std::size_t count, per_row;
    };
    for (const Case c : {Case{10, 4}, Case{30, 5}, Case{2, 2}, Case{1, 1}}) {
        std::vector<std::string> keys;
        // Given in reverse key order: the grid follows the keys.
        for (std::size_t i = c.count; i-- > 0;) keys.push_back("public.t" + std::to_string(100 + i));
        const auto at = db::auto_layout(boxes_of(keys), {});
        const float xs[] = {0, 392, 784, 1168, 1560};
        for (std::size_t k = 0; k < c.count; ++k) {
            const std::size_t by_key = c.count - 1 - k;  // input k holds key number by_key
            EXPECT_EQ(at[k].x, xs[by_key % c.per_row]) << c.count << " box " << k;
            EXPECT_EQ(at[k].y, db::snap_to_grid(float(by_key / c.per_row) * 146)) << c.count << " box " << k;
        }
    }
}

TEST(DiagramLayout, TenUnlinkedTablesMakeRowsOfFourFourAndTwo) {
    std::vector<std::string> keys;
    for (int i = 0; i < 10; ++i) keys.push_back("public.t" + std::to_string(i));
    const auto at = db::auto_layout(boxes_of(keys), {});
    const std::vector<LayoutPoint> want{{0, 0},   {392, 0},   {784, 0},   {1168, 0}, {0, 144},
                                        {392, 144}, {784, 144}, {1168, 144}, {0, 296}, {392, 296}};
    EXPECT_EQ(at, want);
}

TEST(DiagramLayout, SelfLinksOutOfRangeLinksAndRepeatsAreIgnored) {
    const auto boxes = boxes_of({"public.a", "public.b", "public.c"});
    // A refers only to itself, B refers to a box that does not exist, and C
    // refers to B three times: only B and C are linked, with B as the root.
    const auto at = db::auto_layout(boxes, {{0, 0}, {1, 7}, {2, 1}, {2, 1}, {2, 1}});
    EXPECT_EQ(at[1], (LayoutPoint{0, 0}));
    EXPECT_EQ(at[2], (LayoutPoint{392, 0}));
    EXPECT_EQ(at[0], (LayoutPoint{0, 208}));  // the grid under the band of 106 and the gap of 100, snapped
}

TEST(DiagramLayout, RepeatedLinksCountOnceAsReferrers) {
    // X is referred to by A three times, Y by B and C once each: Y has more
    // distinct referrers and is laid out first, so its group is on top.
    const auto boxes = boxes_of({"public.x", "public.y", "public.a", "public.b", "public.c"});
    const auto at = db::auto_layout(boxes, {{2, 0}, {2, 0}, {2, 0}, {3, 1}, {4, 1}});
    EXPECT_LT(at[1].y, at[0].y);
    EXPECT_EQ(at[0].y, db::snap_to_grid(106 + 100));
}

TEST(DiagramLayout, EqualKeysAreOrderedByIndex) {
    // Two unlinked boxes with the same key keep their input order in the grid.
    const auto at = db::auto_layout(boxes_of({"public.same", "public.same"}), {});
    EXPECT_EQ(at[0], (LayoutPoint{0, 0}));
    EXPECT_EQ(at[1], (LayoutPoint{392, 0}));
}

TEST(DiagramLayout, ATallBoxCentresItsNeighboursInTheBand) {
    // A 45-column table is 766 high; the short table it refers to sits at
    // the middle of the band beside it.
    std::vector<LayoutBox> boxes{{"public.big", 240, 766}, {"public.small", 240, 106}};
    const auto at = db::auto_layout(boxes, {{0, 1}});
    EXPECT_EQ(at[1], (LayoutPoint{0, db::snap_to_grid((766 - 106) * 0.5f)}));
    EXPECT_EQ(at[0], (LayoutPoint{392, 0}));
    // The next group starts below the band and the group gap.
    boxes.push_back({"public.x", 240, 106});
    boxes.push_back({"public.y", 240, 106});
    const auto more = db::auto_layout(boxes, {{0, 1}, {2, 3}});
    EXPECT_EQ(more[3].y, db::snap_to_grid(766 + 100));
}

TEST(DiagramLayout, WidthsThatAreNotNumbersDoNotSetThePitch) {
    std::vector<LayoutBox> boxes{{"public.a", std::numeric_limits<float>::quiet_NaN(), 106},
                                 {"public.b", 300, 106}};
    const auto at = db::auto_layout(boxes, {});
    EXPECT_EQ(at[1].x, 448);  // 150 + 300, snapped
}

}  // namespace
