// Motion: springs kept per widget, exponential fades, the shimmer colour and
// the loading spinner. Anything still moving raises repaint_requested; the
// theme's motion scale stretches every duration, and 0 switches motion off.
#include <algorithm>
#include <cmath>

#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMaxSpringStep = 0.1f;
constexpr float kSubstep = 1.0f / 240.0f;
constexpr float kDefaultSpinnerSize = 24;

bool motion_off(const Ctx& ctx) { return ctx.theme.motion_scale <= 0 || ctx.frame <= 1; }

Colour alpha_to(Colour c, float a) { return with_alpha(c, std::uint8_t(std::clamp(a, 0.0f, 255.0f))); }

float fract(float v) { return std::clamp(v - std::floor(v), 0.0f, 1.0f); }

} // namespace

float spring_step(Ctx& ctx, float& value, float& velocity, float target, float duration, float bounce) {
    if (motion_off(ctx)) {
        value = target;
        velocity = 0;
        return target;
    }
    float dt = std::min(ctx.dt, kMaxSpringStep);
    float steps = std::ceil(dt / kSubstep);
    int n = steps == steps ? std::max(1, int(steps)) : 1;
    float h = dt / float(n);
    float omega = 2 * kPi / (duration * ctx.theme.motion_scale);
    float k = -omega * omega;
    float c = 2 * (1 - bounce) * omega;
    for (int i = 0; i < n; ++i) {
        velocity += (k * (value - target) - c * velocity) * h;
        value += velocity * h;
    }
    float epsilon = std::fabs(target) * 0.0005f + 0.002f;
    if (std::fabs(value - target) < epsilon && std::fabs(velocity) < 10 * epsilon) {
        value = target;
        velocity = 0;
        return target;
    }
    ctx.repaint_requested = true;
    return value;
}

float animate(Ctx& ctx, std::uint32_t id, float target, float duration, float bounce) {
    SpringState& s = state<SpringState>(ctx, id ^ kSpringKey);
    if (!s.initialised) {
        s.initialised = true;
        s.value = target;
        s.velocity = 0;
    }
    float value = s.value, velocity = s.velocity;
    float out = spring_step(ctx, value, velocity, target, duration, bounce);
    SpringState& again = state<SpringState>(ctx, id ^ kSpringKey);
    again.value = value;
    again.velocity = velocity;
    return out;
}

void fade_toward(Ctx& ctx, float& value, float target, float time_constant) {
    if (motion_off(ctx) || time_constant <= 0) {
        value = target;
        return;
    }
    value += (target - value) * (1 - std::exp(-4.6f * ctx.dt / (time_constant * ctx.theme.motion_scale)));
    if (std::fabs(value - target) < 0.002f)
        value = target;
    else
        ctx.repaint_requested = true;
}

Shimmer shimmer(std::int32_t node, float half_width, float phase, Colour highlight) {
    return {node, half_width, phase, highlight};
}

Colour Shimmer::at(const Ctx& ctx, float x, Colour base) const {
    const Node& n = ctx.nodes.at(std::size_t(node));
    float centre = n.x - half_width + (2 * half_width + n.w) * phase;
    float d = half_width > 0 ? (x - centre) / half_width : 0;
    return mix(base, highlight, std::exp(-2.2f * d * d));
}

std::int32_t spinner(Ctx& ctx, const SpinnerOptions& options) {
    float s0 = options.size > 0 ? options.size : kDefaultSpinnerSize;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.width = fixed(s0);
    n.height = fixed(options.style == 0 ? s0 / 2 : s0);
    Colour colour = options.colour;
    if (is_theme_marker(colour))
        colour = resolve_theme_colour(ctx, colour);
    else if (alpha_of(colour) == 0)
        colour = ctx.theme.palette[kTextDim];
    float time = float(std::fmod(ctx.time, 1000.0));
    std::uint8_t style = options.style;
    set_paint(ctx, node, [time, colour, style](Ctx& c, std::int32_t index) { draw_spinner(c, index, style, time, colour); });
    ctx.repaint_requested = true;
    return node;
}

void draw_spinner(Ctx& ctx, std::int32_t node, std::uint8_t style, float time, Colour colour) {
    const Node& n = ctx.nodes.at(std::size_t(node));
    float x = n.x, y = n.y, w = n.w, h = n.h;
    float cx = x + w / 2, cy = y + h / 2;
    float s = style == 0 ? std::min(w, 2 * h) : std::min(w, h);
    float phi = 2 * kPi * time;
    float A = float(alpha_of(colour));
    switch (style) {
    case 0: {
        float r = 0.1f * s;
        for (int k = 0; k < 3; ++k) {
            float b = std::max(0.0f, std::sin(1.2f * phi - 0.7f * float(k)));
            float dx = (float(k) - 1) * 0.3f * s;
            fill_circle(ctx, cx + dx, cy + r - 0.16f * s * b, r, alpha_to(colour, (0.55f * b + 0.45f) * A));
        }
        break;
    }
    case 1: {
        float bw = 0.12f * s, gap = 0.1f * s;
        float left = cx - (3 * gap + 4 * bw) / 2;
        for (int k = 0; k < 4; ++k) {
            float bh = ((0.5f * std::sin(1.1f * phi - 0.9f * float(k)) + 0.5f) * 0.5f + 0.32f) * s;
            fill_rect(ctx, {left + float(k) * (bw + gap), cy - bh / 2, bw, bh}, Radii::all(bw / 2), colour);
        }
        break;
    }
    case 2: {
        for (float q : {fract(0.9f * time), fract(0.9f * time + 0.5f)}) {
            float inv = 1 - q;
            float radius = std::max(1.0f, (1 - inv * inv * inv) * 0.5f * s);
            arc(ctx, cx, cy, radius, 0, 2 * kPi, 2, alpha_to(colour, inv * A * 0.9f));
        }
        fill_circle(ctx, cx, cy, 0.12f * s, colour);
        break;
    }
    case 3: {
        float R = 0.36f * s;
        arc(ctx, cx, cy, R, 0, 2 * kPi, 1.5f, alpha_to(colour, 0.15f * A + 0.5f));
        float theta = 0.9f * phi;
        fill_circle(ctx, cx + R * std::cos(theta), cy + R * std::sin(theta), 0.075f * s, colour);
        for (int k = 1; k <= 6; ++k) {
            float a = theta - 0.22f * float(k);
            fill_circle(ctx, cx + R * std::cos(a), cy + R * std::sin(a), 0.075f * s * (1 - 0.08f * float(k)),
                        alpha_to(colour, A * (1 - float(k) / 7)));
        }
        break;
    }
    default: {
        float cs = 0.24f * s, gap = 0.1f * s;
        float side = 3 * cs + 0.2f * s;
        float gx = cx - side / 2, gy = cy - side / 2;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                float v = 0.5f * std::sin(phi - 0.55f * float(i + j)) + 0.5f;
                float sq = (0.45f * v + 0.55f) * cs;
                float cell_x = gx + float(j) * (cs + gap), cell_y = gy + float(i) * (cs + gap);
                fill_rect(ctx, {cell_x + (cs - sq) / 2, cell_y + (cs - sq) / 2, sq, sq}, Radii::all(sq / 4),
                          alpha_to(colour, (0.7f * v + 0.3f) * A));
            }
        }
        break;
    }
    }
}

// Semi-implicit Euler in substeps of at most 1/240 s, with the frame time
// capped at 0.1 s; true once value and velocity have settled on the target.
// The motion scale must be above 0 (callers snap to the target otherwise).
bool step_spring(Ctx& ctx, float& value, float& velocity, float target, float period, float damping,
                 float value_eps, float velocity_eps) {
    float dt = std::min(ctx.dt, 0.1f);
    int n = std::max(1, int(std::ceil(dt * 240)));
    float h = dt / float(n);
    float omega = 2 * 3.14159265f / (period * ctx.theme.motion_scale);
    for (int i = 0; i < n; ++i) {
        velocity += (-omega * omega * (value - target) - damping * omega * velocity) * h;
        value += velocity * h;
    }
    if (std::fabs(value - target) < value_eps && std::fabs(velocity) < velocity_eps) {
        value = target;
        velocity = 0;
        return true;
    }
    ctx.repaint_requested = true;
    return false;
}

} // namespace quorl
