#include "ui/widgets/confirm.h"

#include <algorithm>
#include <cmath>

#include "ui/internal.h"

namespace quorl {
namespace {

constexpr std::string_view kIconWarning = "\xEE\x86\x93"; // U+E193

struct ScrollbarPaint {
    float fraction = 0, ratio = 1, min_thumb = kMinThumb, hover = 0, drag = 0;
    bool horizontal = false, scrollable = false;
};

void paint_scrollbar(Ctx& ctx, std::int32_t index, const ScrollbarPaint& p) {
    const Node& n = ctx.nodes[std::size_t(index)];
    const auto& pal = ctx.theme.palette;
    float thickness = p.horizontal ? n.h : n.w, length = p.horizontal ? n.w : n.h;
    Colour track = pal[kTrack];
    track = with_alpha(track, std::uint8_t(std::clamp(float(alpha_of(track)) * (0.55f + 0.45f * p.hover), 0.0f, 255.0f)));
    fill_rect(ctx, {n.x, n.y, n.w, n.h}, Radii::all(thickness / 2), track);
    if (!p.scrollable) return;
    float t = length - 4;
    float thumb = std::max(std::min(p.min_thumb, t), p.ratio * t);
    float at = 2 + (t - thumb) * p.fraction;
    float across = thickness - 4;
    Colour ink = pal[kText];
    ink = with_alpha(ink, std::uint8_t(std::clamp(float(alpha_of(ink)) * (0.3f + 0.12f * p.hover + 0.18f * p.drag), 0.0f, 255.0f)));
    Rect r = p.horizontal ? Rect{n.x + at, n.y + 2, thumb, across} : Rect{n.x + 2, n.y + at, across, thumb};
    fill_rect(ctx, r, Radii::all(across / 2), ink);
}

} // namespace

bool confirm_button(Ctx& ctx, std::string_view label, const ConfirmOptions& o) {
    const std::uint32_t id = id_from_label(ctx, label);
    const double T = o.timeout > 0 ? o.timeout : kConfirmDefaultSeconds;
    const bool disabled = ctx.disabled_depth > 0;
    Response r = interact(ctx, id, kFocusable);
    ConfirmState& st = state<ConfirmState>(ctx, id ^ kConfirmKey);
    const double now = ctx.time;

    if (st.armed) {
        bool esc = ctx.key_presses[kKeyEscape] && (r.focused || ctx.hovered_id == id);
        bool pressed = ctx.buttons_pressed[0] || ctx.buttons_pressed[1];
        bool expired = T < now - st.armed_at;
        if (pressed ? (expired || ctx.hovered_id != id) : expired) {
            st.armed = false;
        } else if (esc) {
            st.armed = false;
        }
        if (esc && !st.armed) ctx.key_presses[kKeyEscape] = 0;
        if (st.armed && !(ctx.repaint_delay >= 0 && ctx.repaint_delay <= 0.05f)) ctx.repaint_delay = 0.05f;
    }
    bool confirmed = false;
    if (!disabled && r.clicked) {
        if (st.armed) {
            st.armed = false;
            confirmed = true;
        } else {
            st.armed = true;
            st.armed_at = now;
        }
    }
    float target = st.armed ? 1.0f : 0.0f;
    if (ctx.theme.motion_scale <= 0 || ctx.frame <= 1 || !st.paint.initialised) {
        st.anim = target;
        st.velocity = 0;
    } else {
        spring_step(ctx, st.anim, st.velocity, target, 0.3f, 0);
    }
    const float countdown = st.armed ? float(1 - (now - st.armed_at) / T) : -1.0f;
    const float blend = std::clamp(st.anim, 0.0f, 1.0f);

    std::uint8_t variant = o.variant == 0 ? std::uint8_t(kButtonSecondary) : o.variant;
    ButtonColours normal_colours = button_colours(ctx, variant, false);
    ButtonColours armed_colours = button_colours(ctx, kButtonDanger, false);
    ActionFace normal{o.icon.empty() ? std::nullopt : std::optional<std::string_view>(o.icon), label,
                      normal_colours.background, normal_colours.background_hover, normal_colours.background_pressed,
                      normal_colours.text, normal_colours.border};
    ActionFace armed{kIconWarning, o.message.value_or("Click to confirm"), armed_colours.background,
                     armed_colours.background_hover, armed_colours.background_pressed, armed_colours.text, 0};
    ActionButtonState paint = st.paint;
    bool is_armed = st.armed;
    action_button(ctx, id, paint, r, normal, armed, blend, is_armed, o.size, countdown);
    state<ConfirmState>(ctx, id ^ kConfirmKey).paint = paint;
    if (disabled) ctx.nodes[ctx.last_node].flags |= kDisabledLook;
    return confirmed;
}

bool scrollbar(Ctx& ctx, std::string_view label, float& offset, float content, float viewport,
               const ScrollbarOptions& o) {
    const std::uint32_t id = id_from_label(ctx, label);
    const bool disabled = o.disabled || ctx.disabled_depth > 0;
    std::size_t scopes = ctx.disabled_scopes.size();
    if (o.disabled) begin_disabled(ctx, true);
    Response r = interact(ctx, id, kDrag);
    if (ctx.disabled_scopes.size() > scopes) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }
    const float before = offset;
    const float max = std::max(0.0f, content - viewport);
    float o_value = std::clamp(offset, 0.0f, max);
    if (!(o_value == o_value)) o_value = 0;
    Rect rect = rect_of(ctx, id);
    float p = o.horizontal ? ctx.mouse_x - rect.x : ctx.mouse_y - rect.y;
    float L = o.horizontal ? rect.width : rect.height;
    ScrollbarState& st = state<ScrollbarState>(ctx, id);
    const float t = L - 4;
    float ratio = content > 0 ? std::clamp(viewport / content, 0.0f, 1.0f) : 1.0f;
    if (max > 0 && content > 0 && t > 1) {
        float thumb = std::max(std::min(kMinThumb, t), ratio * t);
        float travel = std::max(1.0f, t - thumb);
        float s = o_value / max * travel + 2;
        if (ctx.buttons_pressed[0] && r.held) {
            if (p >= s && p <= s + thumb) {
                st.dragging = true;
                st.grab = p - s;
            } else {
                st.dragging = false;
                o_value += p < s ? -viewport : viewport;
            }
        }
        if (st.dragging && ctx.buttons_down[0]) o_value = (p - 2 - st.grab) / travel * max;
        if (!ctx.buttons_down[0]) st.dragging = false;
    } else if (!ctx.buttons_down[0]) {
        st.dragging = false;
    }
    o_value = std::clamp(o_value, 0.0f, max);
    offset = o_value;
    fade_toward(ctx, st.hover, r.hovered || st.dragging ? 1.0f : 0.0f, 0.14f);
    fade_toward(ctx, st.drag_anim, st.dragging ? 1.0f : 0.0f, 0.18f);

    ScrollbarPaint paint;
    paint.fraction = max > 0 ? o_value / max : 0;
    paint.ratio = ratio;
    paint.hover = st.hover;
    paint.drag = st.drag_anim;
    paint.horizontal = o.horizontal;
    paint.scrollable = max > 0;
    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[node];
    Size along = o.length_kind == SizeKind::Fit ? fill(1) : Size{o.length, o.length_kind};
    Size across = fixed(o.thickness > 0 ? o.thickness : 12);
    n.width = o.horizontal ? along : across;
    n.height = o.horizontal ? across : along;
    n.flags |= kClick;
    if (disabled) n.flags |= kDisabledLook;
    set_paint(ctx, node, [paint](Ctx& c, std::int32_t index) { paint_scrollbar(c, index, paint); });
    ctx.last_interactive_id = id;
    ctx.last_node = node;
    return offset != before;
}

} // namespace quorl
