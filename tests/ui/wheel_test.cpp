// Wheel smoothing: a notch after quiet is a fling that delivers exactly its
// distance, fine input is eased in and carries on, notches along or against
// the motion, and frame-time jumps.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/wheel.h"

namespace quorl {
namespace {

constexpr double kFrame = 0.016;

// Runs frames without input until nothing moves; returns the distance.
float run_out(WheelSmoother& w, double& now, int frames = 400) {
    float sum = 0;
    for (int i = 0; i < frames; ++i) sum += smooth_wheel(w, now += kFrame, 0);
    return sum;
}

TEST(Wheel, a_notch_after_quiet_flings_exactly_its_distance) {
    WheelSmoother w;
    double now = 1.0;
    smooth_wheel(w, now, 0);
    now += 1.0;
    float sum = smooth_wheel(w, now, 120);
    EXPECT_TRUE(w.fling_active);
    EXPECT_NEAR(w.fling_remaining, 120 - 12, 1e-3);
    // The first frame counts a dt of at most 0.05 s: the fling began at 240 px/s.
    EXPECT_NEAR(sum, 0.05f * 240, 1e-3);
    EXPECT_NEAR(w.fling_decay, 2, 1e-6);
    sum += run_out(w, now);
    EXPECT_NEAR(sum, 120, 1e-3);
    EXPECT_FALSE(w.fling_active);
    EXPECT_EQ(w.velocity, 0);

    // The opposite direction is symmetric.
    WheelSmoother up;
    double t = 5;
    float back = smooth_wheel(up, t, -120) + run_out(up, t);
    EXPECT_NEAR(back, -120, 1e-3);
}

TEST(Wheel, fine_input_is_eased_and_carries_momentum) {
    WheelSmoother w;
    double now = 1;
    smooth_wheel(w, now, 0);
    float first = smooth_wheel(w, now += kFrame, 2);
    EXPECT_NEAR(first, 2 * (1 - std::exp(-0.016 / 0.02)), 1e-4); // about 55 %
    float sum = first;
    for (int i = 0; i < 30; ++i) sum += smooth_wheel(w, now += kFrame, 2);
    EXPECT_FALSE(w.fling_active);
    EXPECT_GT(w.velocity, 50); // about 2 px per 16 ms
    double last_input = now;
    float after = 0;
    bool moving_at_half_second = false;
    for (int i = 0; i < 60; ++i) {
        float d = smooth_wheel(w, now += kFrame, 0);
        after += d;
        if (now - last_input > 0.45 && now - last_input < 0.55 && d > 0) moving_at_half_second = true;
    }
    EXPECT_TRUE(moving_at_half_second);
    EXPECT_GT(after, 2.0f * 0.99f); // the pending input plus momentum
    EXPECT_EQ(w.velocity, 0);       // stopped 0.6 s after the last input
    EXPECT_EQ(smooth_wheel(w, now += kFrame, 0), 0);
}

TEST(Wheel, notches_along_or_against_the_motion) {
    // Build momentum with fine input, let momentum run past 30 px, then a
    // notch of 20 along the motion: covered already, it becomes a fling.
    WheelSmoother w;
    double now = 1;
    for (int i = 0; i < 20; ++i) smooth_wheel(w, now += kFrame, 3.5f);
    for (int i = 0; i < 10; ++i) smooth_wheel(w, now += kFrame, 0);
    ASSERT_GT(w.momentum_applied, 20);
    float v = w.velocity;
    now += 0.2;
    smooth_wheel(w, now, 20);
    EXPECT_TRUE(w.fling_active);
    EXPECT_NEAR(w.fling_decay, 6, 1e-6);
    EXPECT_GT(w.velocity, 0);
    EXPECT_LE(w.velocity, v);

    // A notch against the motion starts a fling of its own direction.
    WheelSmoother x;
    now = 1;
    for (int i = 0; i < 20; ++i) smooth_wheel(x, now += kFrame, 3.5f);
    now += 0.2;
    smooth_wheel(x, now, -60);
    EXPECT_TRUE(x.fling_active);
    EXPECT_LT(x.velocity, 0);
    // 2 × 60 px/s, already slowed by one 0.05 s step at decay rate 2.
    EXPECT_NEAR(x.velocity, -120 * std::exp(-0.05f * 2), 1e-3);
    EXPECT_LT(x.fling_remaining, 0);
}

TEST(Wheel, a_frame_time_jump_counts_as_a_short_frame) {
    WheelSmoother a, b;
    smooth_wheel(a, 1, 120);
    smooth_wheel(b, 1, 120);
    EXPECT_EQ(smooth_wheel(a, 3, 0), smooth_wheel(b, 1.05, 0));
    EXPECT_EQ(a.fling_remaining, b.fling_remaining);
}

} // namespace
} // namespace quorl
