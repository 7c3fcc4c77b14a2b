/*
 * Computes eased values over time. A Tween holds its two ends and its clock: advance moves the
 * clock on, tween_value reads the eased value from it, and retarget restarts from that value, so a
 * change of direction midway does not jump.
 */
#include "app/fade.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int curve_halvings = 24;  // t to about 6e-8, far below a pixel's worth

double bezier(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

float ease_in_out(float p) {
    if (!(p > 0)) return 0;  // NaN too
    if (p >= 1) return 1;
    double low = 0, high = 1;
    // Bisects for the t whose x is p: x rises with t, so each halving keeps it between low and
    // high.
    for (int i = 0; i < curve_halvings; ++i) {
        const double mid = (low + high) / 2;
        if (bezier(mid, 0.42, 0.58) < p) low = mid;
        else high = mid;
    }
    return static_cast<float>(bezier((low + high) / 2, 0, 1));
}

Tween fade_in() { return Tween{0, 1, 0, full_fade_seconds}; }

float tween_value(const Tween& tween) {
    // Negated so that a zero duration returns the end before the division.
    if (!(tween.elapsed < tween.duration)) return tween.to;
    return tween.from + ease_in_out(tween.elapsed / tween.duration) * (tween.to - tween.from);
}

bool tween_running(const Tween& tween) { return tween.elapsed < tween.duration; }

void retarget(Tween& tween, float target) {
    if (target == tween.to) return;
    const float current = tween_value(tween);
    // Reversing a fade at 0.25 takes 0.2 * 0.25 = 0.05 s.
    tween = Tween{current, target, 0, full_fade_seconds * std::fabs(target - current)};
}

void advance(Tween& tween, float dt) {
    if (dt > 0) tween.elapsed = std::min(tween.elapsed + dt, tween.duration);
}

float approach(float current, float target, float dt, float low, float high) {
    float next = target;
    if (std::fabs(target - current) >= 0.02f && dt >= 0)
        next = current + (1 - std::exp(-dt / 0.05f)) * (target - current);
    if (!(next == next)) next = low;  // NaN
    return std::clamp(next, low, high);
}

}  // namespace app
