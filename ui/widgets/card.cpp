#include "ui/widgets/card.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/button.h"
#include "ui/widgets/labels.h"

namespace quorl {
namespace {

constexpr float kDefaultPadding = 24;
constexpr float kDefaultGap = 12;
constexpr float kLiftHeight = -2;
constexpr float kLiftPeriod = 0.4f;
constexpr float kMaxStep = 0.1f;
constexpr float kSubstep = 1.0f / 240.0f;
constexpr float kPi = 3.14159265358979f;
constexpr float kGlowWidth = 3;
constexpr float kGlowOutset = 3;
constexpr float kGlowAlpha = 0.12f;
constexpr float kDescriptionMaxWidth = 360;
constexpr std::string_view kActionIcon = "\xEE\x84\xBD"; // U+E13D

bool motion_off(const Ctx& ctx) { return ctx.theme.motion_scale <= 0 || ctx.frame <= 1; }

// A critically damped spring toward target, snapping at the card's own
// thresholds so it settles without overshoot.
void lift_step(Ctx& ctx, CardState& s, float target) {
    if (motion_off(ctx)) {
        s.lift = target;
        s.lift_velocity = 0;
        return;
    }
    float dt = std::clamp(ctx.dt, 0.0f, kMaxStep);
    int n = std::max(1, int(std::ceil(dt / kSubstep)));
    float h = dt / float(n);
    float omega = 2 * kPi / (kLiftPeriod * ctx.theme.motion_scale);
    for (int i = 0; i < n; ++i) {
        s.lift_velocity += h * (-omega * omega * (s.lift - target) - 2 * omega * s.lift_velocity);
        s.lift += h * s.lift_velocity;
    }
    bool raised = target != 0;
    float near = raised ? 0.003f : 0.002f, slow = raised ? 0.03f : 0.02f;
    if (std::fabs(s.lift - target) < near && std::fabs(s.lift_velocity) < slow) {
        s.lift = target;
        s.lift_velocity = 0;
    } else {
        ctx.repaint_requested = true;
    }
}

} // namespace

bool card(Ctx& ctx, const CardOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t id = options.id_label.empty() ? 0 : id_from_label(ctx, options.id_label);
    if (id == 0 && options.interactive)
        id = salted_hash(std::uint32_t(ctx.nodes.size()) * 0x9E3779B1u, std::string_view("card"));

    Response r;
    CardState look;
    if (options.interactive) {
        r = interact(ctx, id, kFocusable);
        CardState& s = state<CardState>(ctx, id);
        approach(ctx, s.hover, r.hovered ? 1.0f : 0.0f);
        if (!options.glow) lift_step(ctx, s, r.hovered ? kLiftHeight : 0.0f);
        look = s;
    }

    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[node];
    n.direction = options.direction == 1 ? Direction::Row : Direction::Column;
    n.align = options.align;
    n.gap = options.gap > 0 ? options.gap : kDefaultGap;
    if (auto w = size_from_kind(options.width, options.width_kind)) n.width = *w;
    if (auto h = size_from_kind(options.height, options.height_kind)) n.height = *h;
    if (options.min_width > 0) n.min_w = options.min_width;
    if (options.max_width > 0) n.max_w = options.max_width;
    if (options.wrap && options.direction == 1) n.flags |= kWrap;
    for (float& radius : n.radii) radius = ctx.theme.sizes[kRadiusLg];
    float all = options.padding > 0 ? options.padding : kDefaultPadding;
    float x = options.padding_x > 0 ? options.padding_x : all;
    float y = options.padding_y > 0 ? options.padding_y : all;
    set_padding(ctx, n, options.padding_sides, {y, x, y, x}, options.density);
    if (options.filled) {
        n.background = p[kSunken];
    } else {
        n.background = p[kSurface];
        n.border_width = 1;
        // The edge at rest reaches 3:1 against the page, so the card's box is seen.
        n.border_colour = options.selected ? p[kAccent] : mix(p[kBorderStrong], p[kTextMuted], look.hover);
    }
    if (options.interactive) {
        n.flags |= kClick;
        if (!options.glow) {
            n.elevation = 2;
            n.shadow_strength = look.hover;
            n.translate_y = look.lift;
        } else if (look.hover > 0.01f && kGlowAlpha * look.hover > 0.001f) {
            Colour ring = scale_alpha(p[kAccent], kGlowAlpha * look.hover);
            set_paint(ctx, node, [ring](Ctx& c, std::int32_t index) {
                const Node& m = c.nodes[std::size_t(index)];
                Radii radii{m.radii[0] + kGlowOutset, m.radii[1] + kGlowOutset, m.radii[2] + kGlowOutset,
                            m.radii[3] + kGlowOutset};
                bordered_rect(c, {m.x - kGlowOutset, m.y - kGlowOutset, m.w + 2 * kGlowOutset, m.h + 2 * kGlowOutset},
                              radii, 0, ring, kGlowWidth);
            });
            n.flags |= kPaintAfter;
        }
        hand_cursor_if(ctx, r.hovered);
        if (r.focus_visible) focus_ring(ctx, node, 1.0f);
    }
    ctx.parent_stack.push_back(node);
    ctx.last_node = node;
    if (id != 0) ctx.last_interactive_id = id;
    return options.interactive && r.clicked;
}

bool empty_state(Ctx& ctx, std::string_view title, const EmptyStateOptions& options) {
    const auto& p = ctx.theme.palette;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.width = fill();
    n.align = Align::Center;
    n.gap = 6;
    set_padding(ctx, n, options.padding, {40, 24, 40, 24}, options.density);
    ctx.parent_stack.push_back(node);

    if (!options.icon.empty()) {
        std::int32_t box = new_node(ctx, 0);
        Node& b = ctx.nodes[box];
        b.direction = Direction::Stack;
        b.align = Align::Center;
        b.justify = Justify::Center;
        b.width = fixed(32);
        b.height = fixed(32);
        ctx.parent_stack.push_back(box);
        icon_node(ctx, options.icon, 28, p[kTextMuted]);
        end_container(ctx);
        spacer(ctx, 8);
    }
    std::int32_t t = text_node(ctx, title, kFontMedium, text_size(ctx, kTextLg), p[kText], true, 1.45f);
    ctx.nodes[t].text_align = TextAlign::Centre;
    ctx.nodes[t].align_self = Align::Center;
    if (!options.description.empty()) {
        std::int32_t d = text_node(ctx, options.description, kFontRegular, text_size(ctx, kTextMd), p[kTextDim], true, 1.45f);
        ctx.nodes[d].text_align = TextAlign::Centre;
        ctx.nodes[d].align_self = Align::Center;
        ctx.nodes[d].max_w = kDescriptionMaxWidth;
    }
    bool clicked = false;
    if (!options.action.empty()) {
        spacer(ctx, 10);
        ButtonOptions b;
        b.icon = kActionIcon;
        b.variant = kButtonPrimary;
        clicked = label_button(ctx, options.action, b);
        ctx.nodes[ctx.last_node].align_self = Align::Center;
    }
    end_container(ctx);
    return clicked;
}

} // namespace quorl
