/*
 * Checks the notch's geometry as plain numbers, with no window or fonts. notch_layout turns the
 * capsule count, mode, scale, work area and card size into sizes and places inside the window;
 * notch_position puts a window of a given size on the work area. Expected widths are written as
 * sums of the parts, so a changed part points to its term.
 */
#include "space/zen/notchlayout.h"
#include "space/zen/notchwindow.h"

#include <gtest/gtest.h>

namespace {

zen::NotchLayoutInput input(std::size_t capsules, bool zen_mode, float scale = 1) {
    zen::NotchLayoutInput in;
    in.capsules = capsules;
    in.per_page = zen_mode ? 5 : 6;
    in.zen = zen_mode;
    in.scale = scale;
    in.digit_width = 14;
    in.work_width = 1280;
    in.work_height = 760;
    return in;
}

}  // namespace

TEST(NotchLayout, widths_follow_the_parts_that_show) {
    struct Case {
        std::size_t capsules;
        bool zen;
        float scale;
        std::int32_t width;
    };
    // Face 10+24+10, plus 10+26 (Zen), chips 14+10+14+6+11 = 55 each at a
    // pitch of 61 less 6, then 10; chevron 10+26 past a page; close 10+26+10.
    const Case cases[] = {
        {0, false, 1, 44 + 46},
        {0, true, 1, 44 + 36 + 46},
        {1, false, 1, 44 + 55 + 10 + 46},
        {6, false, 1, 44 + 6 * 61 - 6 + 10 + 46},
        {7, false, 1, 44 + 6 * 61 - 6 + 10 + 36 + 46},
        {5, true, 1, 44 + 36 + 5 * 61 - 6 + 10 + 46},
        {6, true, 1, 44 + 36 + 5 * 61 - 6 + 10 + 36 + 46},
    };
    // The sixth capsule in Zen mode goes past its page of five: it adds no chip, only 36 for the
    // chevron, so 435 becomes 471.
    for (const Case& c : cases) {
        const zen::NotchLayout l = zen::notch_layout(input(c.capsules, c.zen, c.scale));
        EXPECT_EQ(l.capsule_width, c.width) << c.capsules << " " << c.zen;
        EXPECT_EQ(l.window_width, c.width + 16);
        EXPECT_EQ(l.window_height, 40);
        EXPECT_EQ(l.capsule_left, 8);
    }
    // With no capsules, the digit width, which input leaves at 14 for every scale, plays no part.
    const zen::NotchLayout twice = zen::notch_layout(input(0, false, 2));
    EXPECT_EQ(twice.capsule_height, 80);
    EXPECT_EQ(twice.capsule_width, 2 * (44 + 46));
}

TEST(NotchLayout, numbers_keep_two_digits_until_a_hundred) {
    EXPECT_EQ(zen::capsule_number_digits(0), 2);
    EXPECT_EQ(zen::capsule_number_digits(9), 2);
    EXPECT_EQ(zen::capsule_number_digits(99), 2);
    EXPECT_EQ(zen::capsule_number_digits(100), 3);
}

TEST(NotchLayout, the_card_is_at_most_a_hundred_columns_and_opens_away_from_the_edge) {
    zen::NotchLayoutInput in = input(3, true);
    in.card = zen::PreviewSize{300, 40, 12, 8, 16};
    in.eased_openness = 1;
    zen::NotchLayout l = zen::notch_layout(in);
    ASSERT_TRUE(l.card);
    EXPECT_EQ(l.preview_width, 768);  // 60 % of 1280 is less than 100 columns of 8
    in.work_width = 2000;
    l = zen::notch_layout(in);
    // 60 % of 2000 would be 1200, so now the limit of 100 columns of 8 decides.
    EXPECT_EQ(l.preview_width, 800);
    EXPECT_EQ(l.preview_lines, 12);
    EXPECT_EQ(l.card_height, 4 + 30 + 8 + 12 * 16 + 28 + 6);
    EXPECT_EQ(l.window_height, 40 + 8 + l.card_height);
    EXPECT_EQ(l.card_top, 48);
    EXPECT_EQ(l.capsule_top, 0);
    in.bottom = true;
    l = zen::notch_layout(in);
    EXPECT_EQ(l.card_top, 0);
    // The card is 268 high, so the window is 40 + 8 + 268 = 316 and the capsule starts at 276,
    // against the lower edge.
    EXPECT_EQ(l.capsule_top, l.window_height - 40);
    in.zen = false;  // outside Zen mode the bottom setting is ignored
    EXPECT_EQ(zen::notch_layout(in).capsule_top, 0);
    in.eased_openness = 0.001;  // below one step of opacity: no card
    EXPECT_FALSE(zen::notch_layout(in).card);
}

TEST(NotchLayout, the_window_is_centred_on_the_work_area_at_its_top_or_bottom) {
    EXPECT_EQ(zen::notch_position(0, 0, 1280, 760, 200, 40, false), (zen::NotchPoint{540, 0}));
    EXPECT_EQ(zen::notch_position(0, 0, 1280, 760, 200, 40, true), (zen::NotchPoint{540, 720}));
    // The third and fourth numbers are the right and bottom edges, not a size. The exact place,
    // 1920 + (1920 - 201) / 2 = 2779.5, must come out as 2780.
    EXPECT_EQ(zen::notch_position(1920, 30, 3840, 1080, 201, 40, false), (zen::NotchPoint{2780, 30}));
}
