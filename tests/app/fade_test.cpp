/*
 * Checks the pure timing helpers behind fades: the easing curve, the tween that plays it over
 * time, and the exponential approach to a moving goal. Time is passed in as seconds, so no clock
 * or window is involved. A tween changes through advance and retarget, and tween_value reads where
 * it stands between the two.
 */
#include "app/fade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


TEST(EaseCurve, eases_in_and_out) {
    EXPECT_EQ(app::ease_in_out(-1), 0);
    EXPECT_EQ(app::ease_in_out(0), 0);
    // NaN fails every ordered comparison, so a clamp can let it through; here it has to come out
    // as 0.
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
}

TEST(Tween, a_new_target_starts_from_the_current_value_for_its_share_of_the_time) {
    app::Tween appear = app::fade_in();
    EXPECT_EQ(app::tween_value(appear), 0);
    app::advance(appear, 0.1f);
    EXPECT_NEAR(app::tween_value(appear), 0.5f, 1e-5f);
    app::advance(appear, 5);
    EXPECT_EQ(app::tween_value(appear), 1);
    EXPECT_FALSE(app::tween_running(appear));

    // Focus flipping at 0.3 of the way back to 1: 0.7 of a full fade remains.
    app::Tween focus{1, 1, 0, 0};  // at rest, fully focused
    // From 1 to 0 is the whole distance, so the fade gets its full 0.2 seconds.
    app::retarget(focus, 0);
    EXPECT_FLOAT_EQ(focus.duration, 0.2f);
    while (app::tween_value(focus) > 0.3f) app::advance(focus, 0.001f);
    // The loop stops at or just under 0.3, so the expected time is worked out from the value
    // really reached: about 0.2 * 0.7 = 0.14.
    const float at = app::tween_value(focus);
    app::retarget(focus, 1);
    EXPECT_FLOAT_EQ(focus.from, at);
    EXPECT_NEAR(focus.duration, 0.2f * (1 - at), 1e-6f);
    app::retarget(focus, 1);
    EXPECT_EQ(focus.elapsed, 0) << "the same target changes nothing";
    app::advance(focus, -1);
    EXPECT_EQ(focus.elapsed, 0) << "time never runs backwards";
}

TEST(Tween, approach_snaps_when_close_and_never_leaves_its_range) {
    EXPECT_EQ(app::approach(10.0f, 10.01f, 0.016f, 0, 100), 10.01f);
    EXPECT_EQ(app::approach(10.0f, 20.0f, 0, 0, 100), 10.0f) << "no time, no movement";
    const float step = app::approach(0.0f, 10.0f, 0.05f, 0, 100);
    // One step of 0.05 seconds covers 1 - 1/e of the gap, about 6.32 of 10.
    EXPECT_NEAR(step, 10 * (1 - std::exp(-1.0f)), 1e-4f);
    EXPECT_EQ(app::approach(5.0f, 500.0f, 10, 0, 100), 100);
}
