#include "ui/wheel.h"

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

constexpr double kMinStep = 0.001, kMaxStep = 0.05; // seconds between calls
constexpr float kFineDelta = 4;                     // pixels: smaller deltas are fine input
constexpr double kRepeatWindow = 0.1;               // seconds: quicker repeats are fine input
constexpr float kEaseTime = 0.02f;                  // time constant of the easing
constexpr float kVelocityTime = 0.03f;              // smoothing of the fine velocity
constexpr float kMomentumDecayTime = 0.7f;
constexpr double kMomentumDelay = 0.03;             // momentum starts to slow after this
constexpr double kMomentumEnd = 0.6;                // and stops this long after the last input
constexpr float kStill = 0.5f;                      // pixels per second that count as still
constexpr float kFlingStill = 0.3f;
constexpr float kSettled = 0.01f;                   // pixels of pending input applied whole

bool same_sign(float a, float b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }
float sign_of(float v) { return v < 0 ? -1.0f : 1.0f; }

void coarse_step(WheelSmoother& w, float delta) {
    float s = delta;
    if (same_sign(delta, w.momentum_applied))
        s = std::fabs(w.momentum_applied) < std::fabs(delta) ? delta - w.momentum_applied : 0.0f;
    w.momentum_applied = 0;
    if (s == 0) {
        // The momentum already covered this notch: carry the motion as a fling.
        if (std::fabs(w.velocity) > kStill) {
            w.fling_remaining = w.velocity / 6;
            w.fling_decay = 6;
            w.fling_active = true;
        } else {
            w.velocity = 0;
        }
        return;
    }
    float m = std::max(2 * std::fabs(s), same_sign(w.velocity, s) ? std::fabs(w.velocity) : 0.0f);
    w.velocity = sign_of(s) * m;
    w.fling_remaining = sign_of(s) * std::max(std::fabs(s), m / 6);
    w.fling_decay = std::clamp(m / std::fabs(w.fling_remaining), 1.0f, 6.0f);
    w.fling_active = true;
}

} // namespace

float smooth_wheel(WheelSmoother& w, double now, float delta) {
    auto dt = float(std::clamp(now - w.previous_call, kMinStep, kMaxStep));
    w.previous_call = now;
    w.last_delta = 0;

    if (delta != 0) {
        double since_input = now - w.last_input_time;
        w.last_input_time = now;
        if (std::fabs(delta) < kFineDelta || since_input <= kRepeatWindow) {
            w.last_delta = delta;
            w.pending += delta;
            w.last_fine_time = now;
            w.fling_active = false;
            w.momentum_applied = 0;
            w.fling_remaining = 0;
        } else {
            coarse_step(w, delta);
        }
    }

    float step = std::fabs(w.pending) < kSettled ? w.pending : (1 - std::exp(-dt / kEaseTime)) * w.pending;
    w.pending -= step;

    if (w.fling_active) {
        float left = w.fling_remaining - dt * w.velocity;
        if (std::fabs(w.velocity) >= kFlingStill && same_sign(left, w.fling_remaining)) {
            w.fling_remaining = left;
            float result = step + dt * w.velocity;
            w.velocity *= std::exp(-dt * w.fling_decay);
            return result;
        }
        float result = step + w.fling_remaining;
        w.fling_remaining = 0;
        w.velocity = 0;
        w.fling_active = false;
        return result;
    }

    if (w.last_delta != 0) {
        float k = std::exp(-dt / kVelocityTime);
        w.velocity = (w.last_delta / dt) * (1 - k) + k * w.velocity;
        return step;
    }
    double since_fine = now - w.last_fine_time;
    if (std::fabs(w.velocity) <= kStill || since_fine >= kMomentumEnd) {
        w.velocity = 0;
        return step;
    }
    float extra = dt * w.velocity - step;
    if (!same_sign(extra, w.velocity)) extra = 0;
    step += extra;
    w.momentum_applied += extra;
    if (since_fine >= kMomentumDelay) w.velocity *= std::exp(-dt / kMomentumDecayTime);
    return step;
}

} // namespace quorl
