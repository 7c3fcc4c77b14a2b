#include "app/fade.h"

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
    for (int i = 0; i < curve_halvings; ++i) {
        const double mid = (low + high) / 2;
        if (bezier(mid, 0.42, 0.58) < p) low = mid;
        else high = mid;
    }
    return static_cast<float>(bezier((low + high) / 2, 0, 1));
}

float card_fade(std::chrono::steady_clock::duration elapsed) {
    const double p = std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(card_fade_time);
    return ease_in_out(static_cast<float>(p));
}

}  // namespace app
