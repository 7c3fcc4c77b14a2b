// Wheel scroll smoothing: turns each frame's raw wheel delta of one axis
// into the distance to scroll in that frame. Fine input (small or rapidly
// repeated deltas, as touchpads send) is eased in and carries on with
// momentum; a coarse notch after a pause starts a short fling that slows
// down smoothly. Stepped once per frame per axis, also without input.
#pragma once

namespace quorl {

struct WheelSmoother {
    // Long ago: a first notch, however early in the clock, is never taken
    // for a quick repeat of fine input.
    double last_fine_time = -1e9;  // seconds
    double last_input_time = -1e9;
    double previous_call = 0;
    float pending = 0;          // fine input not yet applied, in pixels
    float velocity = 0;         // pixels per second
    float momentum_applied = 0; // pixels added by momentum since the last fine input
    float fling_remaining = 0;  // pixels, signed
    float fling_decay = 0;      // per second
    float last_delta = 0;       // this call's fine delta, else 0
    bool fling_active = false;
};

// Distance in pixels to scroll this frame, with the delta's sign convention.
float smooth_wheel(WheelSmoother& smoother, double now, float delta);

} // namespace quorl
