#pragma once
// Eased transitions of the main window: the standard ease-in-out curve, the
// tween that moves a value along it, and the exponential approach that
// smooth scrolling uses.

namespace app {

// The cubic Bezier ease-in-out curve (control points (0.42, 0), (0.58, 1)):
// 0 at p <= 0, 1 at p >= 1.
float ease_in_out(float p);

// A full change from 0 to 1 (or back) takes this long; shorter changes take
// their share of it.
inline constexpr float full_fade_seconds = 0.2f;

struct Tween {
    float from = 0, to = 0;
    float elapsed = 0, duration = 0;  // seconds
};

// A tween that starts at 0 and rises to 1 over a full fade.
Tween fade_in();

// The end value once elapsed reaches the duration, else the eased value between.
float tween_value(const Tween& tween);
bool tween_running(const Tween& tween);
// A target other than the end value (a NaN counts as other) starts a new
// transition from the current value, taking full_fade_seconds times the
// distance.
void retarget(Tween& tween, float target);
void advance(Tween& tween, float dt);

// Moves `current` towards `target` by 1 - e^(-dt / 0.05) of the way, or onto
// it once they are within 0.02; the result is kept inside [low, high].
float approach(float current, float target, float dt, float low, float high);

}  // namespace app
