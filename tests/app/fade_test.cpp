#include "app/fade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

TEST(CardFade, eases_in_and_out_over_the_fade_time) {
    EXPECT_EQ(app::ease_in_out(-1), 0);
    EXPECT_EQ(app::ease_in_out(0), 0);
    EXPECT_EQ(app::ease_in_out(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(app::ease_in_out(1), 1);
    EXPECT_EQ(app::ease_in_out(7), 1);
    EXPECT_NEAR(app::ease_in_out(0.5f), 0.5f, 1e-5f) << "symmetric about the middle";
    EXPECT_NEAR(app::ease_in_out(0.25f) + app::ease_in_out(0.75f), 1, 1e-5f);
    EXPECT_LT(app::ease_in_out(0.1f), 0.1f) << "slow start";
    float last = 0;
    for (int i = 1; i <= 20; ++i) {
        const float v = app::ease_in_out(static_cast<float>(i) / 20);
        EXPECT_GE(v, last);
        last = v;
    }
    EXPECT_EQ(app::card_fade(0ms), 0);
    EXPECT_NEAR(app::card_fade(100ms), 0.5f, 1e-5f);
    EXPECT_EQ(app::card_fade(200ms), 1);
    EXPECT_EQ(app::card_fade(-5ms), 0);
}
