#include "term/slot.h"

#include <gtest/gtest.h>

namespace term {
namespace {

SlotLayout one_move(double started) {
    SlotLayout layout;
    layout.slots = {Slot{}, Slot{}};
    layout.rects = {SlotRect{0, 0, 10, 10}, SlotRect{100, 50, 20, 40}};
    layout.moves = {SlotMove{Slot::by_index, 0, 1, SlotRect{0, 10, 10, 20}, started, started}};
    return layout;
}

TEST(Slot, item_without_move_has_no_eased_rect) {
    EXPECT_FALSE(eased_slot_rect(one_move(1.0), 0, 1.2));
}

TEST(Slot, eases_from_start_to_target) {
    const SlotLayout layout = one_move(1.0);
    EXPECT_EQ(eased_slot_rect(layout, 1, 1.0), (SlotRect{0, 10, 10, 20}));
    EXPECT_EQ(eased_slot_rect(layout, 1, 0.5), (SlotRect{0, 10, 10, 20}));  // before the start
    EXPECT_EQ(eased_slot_rect(layout, 1, 1.225), (SlotRect{50, 30, 15, 30}));
    EXPECT_EQ(eased_slot_rect(layout, 1, 1.45), (SlotRect{100, 50, 20, 40}));
    EXPECT_EQ(eased_slot_rect(layout, 1, 9.0), (SlotRect{100, 50, 20, 40}));
    auto early = eased_slot_rect(layout, 1, 1.1);
    ASSERT_TRUE(early);
    EXPECT_GT(early->x, 0);
    EXPECT_LT(early->x, 50);
}

TEST(Slot, unplaced_or_missing_target_gives_nothing) {
    SlotLayout layout = one_move(1.0);
    layout.rects[1].w = 0;
    EXPECT_FALSE(eased_slot_rect(layout, 1, 1.2));
    layout.rects.resize(1);
    EXPECT_FALSE(eased_slot_rect(layout, 1, 1.2));

    SlotLayout keyed = one_move(1.0);
    keyed.moves[0].kind = Slot::by_key;
    keyed.moves[0].key = 7;
    EXPECT_FALSE(eased_slot_rect(keyed, 1, 1.2));  // no keyed map
    keyed.keyed_rects.emplace();
    EXPECT_FALSE(eased_slot_rect(keyed, 1, 1.2));
    (*keyed.keyed_rects)[SlotKey{7, 1}] = SlotRect{8, 8, 8, 8};
    EXPECT_EQ(eased_slot_rect(keyed, 1, 2.0), (SlotRect{8, 8, 8, 8}));
}

}  // namespace
}  // namespace term
