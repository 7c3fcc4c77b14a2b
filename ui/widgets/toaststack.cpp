// The toast stack that the frame end draws in the bottom-right corner: cards
// stacked like a deck that fan out into a list under the pointer, time out
// by themselves, carry an action and a close button and swipe away.
#include <algorithm>
#include <cmath>

#include "ui/widgets/button.h"
#include "ui/internal.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/spacing.h"
#include "ui/widgets/toasts.h"

namespace quorl {
namespace {

constexpr std::uint32_t kStackLayer = kToastQueueKey; // 0x70A57
constexpr std::uint32_t kStackOrder = 0x7FFFFF00;
constexpr float kEdgeMargin = 16;
constexpr float kExpandedGap = 8;
constexpr float kPeek = 10;
constexpr float kEnterRise = 24;
constexpr float kSwipeOutThreshold = 0.35f; // of the width
constexpr float kFlickSpeed = 600;
constexpr float kNarrowestBeside = 220; // a toast narrower than this beside a sheet reads badly

struct StackState {
    float expanded = 0;
};

std::uint32_t card_id(std::uint32_t toast_id) {
    std::uint32_t h = 0x811C9DC5u ^ kStackLayer;
    for (int i = 0; i < 4; ++i) h = (h ^ ((toast_id >> (8 * i)) & 0xFF)) * 16777619u;
    h = finalise_hash(h);
    return h == 0 ? 1 : h;
}

bool motion_off(const Ctx& ctx) { return ctx.theme.motion_scale <= 0 || ctx.frame < 2; }

void set_opacity_of_children(Ctx& ctx, std::int32_t node, float opacity) {
    for (std::int32_t c = ctx.nodes[node].first_child; c >= 0; c = ctx.nodes[c].next_sibling)
        ctx.nodes[c].opacity = opacity;
}

struct KindLook {
    std::string_view icon;
    PaletteIndex colour;
};

KindLook kind_look(std::uint8_t kind) {
    switch (kind) {
    case kToastInfo: return {"\xEE\x83\xB9", kHueBlue};   // U+E0F9
    case kToastSuccess: return {"\xEE\x88\xA6", kSuccess}; // U+E226
    case kToastWarning: return {"\xEE\x86\x93", kWarning}; // U+E193
    case kToastDanger: return {"\xEE\x81\xB7", kDanger};   // U+E077
    default: return {{}, kText};
    }
}

} // namespace

void finish_toasts(Ctx& ctx) {
    ToastQueue& queue = toast_queue(ctx);
    if (queue.toasts.empty()) return;
    const float W = ctx.window_width, H = ctx.window_height, dt = ctx.dt;
    const auto& pal = ctx.theme.palette;

    bool hovered = ctx.hovered_layer == kStackLayer;
    float expanded = state<StackState>(ctx, kStackLayer).expanded;
    {
        float target = hovered ? 1.0f : 0.0f;
        if (motion_off(ctx)) {
            expanded = target;
        } else {
            expanded += (target - expanded) * (1 - std::exp(-4.6f * dt / (0.14f * ctx.theme.motion_scale)));
            if (std::fabs(expanded - target) < 0.002f)
                expanded = target;
            else
                ctx.repaint_requested = true;
        }
        state<StackState>(ctx, kStackLayer).expanded = expanded;
    }
    float w = toast_width(W);
    // Beside an open sheet, never over it: the stack narrows to the room on
    // its right or its left, and with no room there it goes to the top.
    bool at_top = false;
    float left_x = W - w - kEdgeMargin;
    if (const SheetClear& clear = state<SheetClear>(ctx, kSheetClearKey);
        clear.frame == ctx.frame && clear.panel.width > 0 && left_x < clear.panel.x + clear.panel.width) {
        const float right_room = W - (clear.panel.x + clear.panel.width) - 2 * kEdgeMargin;
        const float left_room = clear.panel.x - 2 * kEdgeMargin;
        if (right_room >= kNarrowestBeside) {
            w = std::min(w, right_room);
            left_x = W - w - kEdgeMargin;
        } else if (left_room >= kNarrowestBeside) {
            w = std::min(w, left_room);
            left_x = kEdgeMargin;
        } else {
            at_top = true;
        }
    }

    // Each card takes its content's height; the stack is placed with the
    // heights of the previous frame.
    for (Toast& t : queue.toasts) {
        Rect last = rect_of(ctx, card_id(t.id));
        if (last.height > 0) t.height = last.height;
    }
    for (Toast& t : queue.toasts) {
        if (!hovered && t.duration > 0 && !t.dismissed) {
            t.elapsed += dt;
            if (t.elapsed >= t.duration)
                t.dismissed = true;
            else
                lower_repaint_delay(ctx, std::max(0.0f, t.duration - t.elapsed + 0.01f));
        }
        spring_step(ctx, t.enter, t.enter_velocity, t.dismissed ? 0.0f : 1.0f, t.dismissed ? 0.22f : 0.38f, 0);
    }
    expire_toasts(queue, w);
    if (queue.toasts.empty()) return;

    int k = 0;
    float expanded_height = 0;
    for (const Toast& t : queue.toasts) {
        if (t.dismissed) continue;
        ++k;
        expanded_height += t.height;
    }
    if (k > 0) expanded_height += kExpandedGap * float(k - 1);
    float collapsed_height = queue.toasts.back().height + kPeek * float(std::min(k - 1, 2));
    const float L = expanded > 0.5f ? expanded_height : collapsed_height;

    std::int32_t layer = open_layer(ctx, kStackLayer, kStackOrder, 0, kAtPosition, 0);
    {
        Node& n = ctx.nodes[layer];
        n.abs_x = left_x;
        n.abs_y = at_top ? kEdgeMargin : H - L - kEdgeMargin;
        n.width = fixed(w);
        n.height = fixed(L);
        n.flags |= kHoverArea;
    }

    const std::size_t count = queue.toasts.size();
    std::vector<float> scales(count, 1), visibility(count, 1);
    std::vector<int> indices(count, 0);
    {
        int v = 0;
        float B = L;
        for (std::size_t i = count; i-- > 0;) {
            Toast& t = queue.toasts[i];
            float collapsed_y = L - t.height - kPeek * float(std::min(v, 3));
            float expanded_y = B - t.height;
            float target = collapsed_y + (expanded_y - collapsed_y) * expanded;
            if (t.y == 0 && t.y_velocity == 0) t.y = target;
            spring_step(ctx, t.y, t.y_velocity, target, 0.4f, 0);
            float s = 1 - 0.05f * float(std::min(v, 3));
            scales[i] = s + (1 - s) * expanded;
            visibility[i] = expanded > 0.5f ? 1.0f : v < 3 ? 1.0f : 0.0f;
            indices[i] = v;
            if (!t.dismissed) {
                ++v;
                B -= t.height + kExpandedGap;
            }
        }
    }

    for (std::size_t i = 0; i < count; ++i) {
        Toast& t = queue.toasts[i];
        const std::uint32_t cid = card_id(t.id);
        if (!t.dismissed) {
            Response r = interact(ctx, cid, kDrag);
            if (r.held && ctx.buttons_pressed[0] && !t.dragging) {
                t.dragging = true;
                t.drag_anchor = ctx.mouse_x - t.offset;
                t.drag_velocity = 0;
            }
            if (t.dragging && ctx.buttons_down[0]) {
                float d = ctx.mouse_x - t.drag_anchor;
                float next = d >= 0 ? d : w * d * 0.55f / (w - 0.55f * d) * 0.35f;
                if (dt > 0) t.drag_velocity += ((next - t.offset) / dt - t.drag_velocity) * 0.5f;
                t.offset = next;
                t.offset_velocity = 0;
                if (std::fabs(d) > 3) set_cursor(ctx, kCursorMove);
                ctx.repaint_requested = true;
            } else if (t.dragging) {
                t.dragging = false;
                if (t.offset > kSwipeOutThreshold * w || t.drag_velocity > kFlickSpeed) {
                    t.dismissed = true;
                    t.offset_velocity = std::clamp(t.drag_velocity, 900.0f, 2400.0f);
                } else {
                    t.offset_velocity = std::max(-1500.0f, t.drag_velocity);
                }
            }
        }
        if (!t.dragging) {
            if (t.dismissed && t.offset > 0.5f)
                spring_step(ctx, t.offset, t.offset_velocity, w + 48, 0.3f, 0);
            else
                spring_step(ctx, t.offset, t.offset_velocity, 0, 0.42f, 0.2f);
        }
        float fade = 1 - 0.7f * std::clamp(t.offset / w, 0.0f, 1.0f);
        float enter = std::clamp(t.enter, 0.0f, 1.0f);
        float y = t.y + (t.offset > 0.5f ? 0.0f : (1 - enter) * kEnterRise);

        std::int32_t card = absolute_box(ctx, cid, t.offset, y, w, t.height);
        {
            Node& c = ctx.nodes[card];
            c.height = fit();
            c.flags |= kClick;
            c.direction = Direction::Row;
            c.align = Align::Start;
            c.gap = 12;
            const float defaults[4] = {14, 12, 14, 16};
            for (int side = 0; side < 4; ++side)
                c.padding[side] = widget_padding(ctx, defaults[side], kSlotToast, side, {}, 255);
            c.background = pal[kRaised];
            c.border_width = 1;
            c.border_colour = ctx.theme.panel_outline ? *ctx.theme.panel_outline
                                                      : ctx.dark ? pal[kBorder] : rgba(0, 0, 0, 18);
            for (float& radius : c.radii) radius = ctx.theme.sizes[kRadiusSm];
            c.elevation = 3;
            c.shadow_strength = 0.8f;
            float shown = t.dismissed && t.offset > 0.5f ? 1.0f : enter;
            c.opacity = fade * visibility[i] * shown;
            c.scale = scales[i];
        }
        if (t.has_action && t.duration > 0) {
            float left = std::clamp(1 - t.elapsed / t.duration, 0.0f, 1.0f);
            Colour bar = ctx.accent_preset != 0 ? pal[kAccent] : pal[kTextMuted];
            ctx.nodes[card].flags |= kPaintAfter;
            set_paint(ctx, card, [left, bar](Ctx& c, std::int32_t node) {
                const Node& n = c.nodes[std::size_t(node)];
                float inset = n.radii[0];
                float inner = std::max(0.0f, n.w - 2 * inset);
                fill_rect(c, {n.x + inset, n.y + n.h - 3 - 2, inner * left, 2}, Radii::all(1), bar);
            });
            if (!hovered && !t.dismissed) ctx.repaint_requested = true;
        }
        push_id(ctx, t.id);
        if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(card);

        KindLook look = kind_look(t.kind);
        if (!look.icon.empty()) {
            std::int32_t holder = new_node(ctx, 0);
            ctx.nodes[holder].padding[kTop] = 1;
            ctx.nodes[holder].align_self = Align::Center;
            if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(holder);
            std::int32_t glyph = text(ctx, look.icon, kFontIcons, 16, pal[look.colour], false);
            ctx.nodes[glyph].line_height = 1;
            end_container(ctx);
        }
        Style content;
        content.width = fill(1);
        content.gap = 2;
        column(ctx, content);
        std::int32_t title = text(ctx, t.title, kFontMedium, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, pal[kText], true);
        ctx.nodes[title].line_height = 1.4f;
        if (!t.body.empty())
            text(ctx, t.body, kFontRegular, (ctx.theme.sizes[kTextMd] - 0.5f) * ctx.theme.text_scale, pal[kTextDim], true);
        end_container(ctx);
        if (!t.action_label.empty()) {
            if (label_button(ctx, t.action_label)) {
                t.dismissed = true;
                t.action_clicked = true;
            }
        }
        ButtonOptions close;
        close.variant = kButtonGhost;
        close.text_colour = pal[kTextMuted];
        bool closed = icon_button(ctx, kIconClose, close);
        ctx.nodes[ctx.last_node].width = fixed(24);
        ctx.nodes[ctx.last_node].height = fixed(24);
        ctx.nodes[ctx.last_node].opacity = 0.35f + 0.65f * expanded;
        if (closed) t.dismissed = true;

        pop_id(ctx);
        end_container(ctx);
        if (indices[i] > 0) set_opacity_of_children(ctx, card, std::max(expanded, 0.001f));
    }

    end_container(ctx);
    if (!ctx.layer_id_stack.empty()) {
        ctx.current_layer = ctx.layer_id_stack.back();
        ctx.layer_id_stack.pop_back();
    }
}

} // namespace quorl
