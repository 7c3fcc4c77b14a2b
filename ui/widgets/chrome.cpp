#include "ui/widgets/chrome.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ui/internal.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr std::string_view kIconMoon = "\xEE\x84\x9e";    // U+E11E
constexpr std::string_view kIconSun = "\xEE\x85\xB8";     // U+E178
constexpr std::string_view kIconMinus = "\xEE\x84\x9C";   // U+E11C
constexpr std::string_view kIconRestore = "\xEE\x84\x9B"; // U+E11B
constexpr std::string_view kIconSquare = "\xEE\x85\xA7";  // U+E167
constexpr Colour kCloseHover = hex(0xc42b1c);
constexpr std::uint32_t kProgressSalt = 0x57A7;

void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

void fade(Ctx& ctx, float& value, float target) {
    if (ctx.theme.motion_scale <= 0 || ctx.frame <= 2) {
        value = target;
        return;
    }
    value += (target - value) * (1 - std::exp(-4.6f * ctx.dt / (0.14f * ctx.theme.motion_scale)));
    if (std::fabs(value - target) < 0.002f)
        value = target;
    else
        ctx.repaint_requested = true;
}

// A clickable, draggable box that paints itself.
struct Area {
    Response response;
    std::int32_t node = -1;
    std::uint32_t id = 0;
};

Area canvas_area(Ctx& ctx, std::string_view label, Size width, Size height, PaintFn paint) {
    Area a;
    a.id = id_from_label(ctx, label);
    a.response = interact(ctx, a.id, kDrag);
    a.node = new_node(ctx, a.id);
    Node& n = ctx.nodes[a.node];
    n.width = width;
    n.height = height;
    n.flags |= kClick;
    if (paint) set_paint(ctx, a.node, std::move(paint));
    ctx.last_interactive_id = a.id;
    return a;
}

struct WindowButtonPaint {
    bool hovered = false;
    std::string glyph;
    bool close_style = false;
};

Colour tone_colour(const Ctx& ctx, std::uint8_t tone, Colour neutral) {
    const auto& p = ctx.theme.palette;
    switch (tone) {
    case kStatusBlue: return p[kHueBlue];
    case kStatusSuccess: return p[kSuccess];
    case kStatusWarning: return p[kWarning];
    case kStatusDanger: return p[kDanger];
    case kStatusViolet: return p[kHueViolet];
    case kStatusTeal: return p[kHueTeal];
    case kStatusMagenta: return p[kHueMagenta];
    case kStatusAccent: return p[kAccent];
    default: return neutral;
    }
}

void status_label(Ctx& ctx, std::string_view label, Colour colour) {
    std::int32_t t = text(ctx, visible_label(label), kFontRegular, ctx.theme.sizes[kTextSm] * ctx.theme.text_scale,
                          colour, false);
    ctx.nodes[t].line_height = 1.3f;
    ctx.nodes[t].flags |= kTabular;
}

std::int32_t status_row(Ctx& ctx, std::uint32_t id, float gap) {
    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[node];
    n.direction = Direction::Row;
    n.align = Align::Center;
    n.gap = gap;
    n.height = fixed(kStatusRowHeight);
    n.padding[kRight] = widget_padding(ctx, 6, kSlotStatusItem, kRight, {}, 255);
    n.padding[kLeft] = widget_padding(ctx, 6, kSlotStatusItem, kLeft, {}, 255);
    for (float& r : n.radii) r = 6;
    n.align_self = Align::Natural;
    return node;
}

std::uint32_t positional_id(const Ctx& ctx, std::uint32_t salt) {
    std::uint32_t h = salt ^ 0x811C9DC5u;
    std::uint32_t container = 0, children = 0;
    if (!ctx.parent_stack.empty()) {
        const Node& parent = ctx.nodes[ctx.parent_stack.back()];
        container = parent.id;
        children = parent.child_count;
    }
    for (std::uint32_t v : {container, children})
        for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
    if (h == 0) return 1;
    return finalise_hash(h);
}

} // namespace

void window_command(Ctx& ctx, std::uint8_t code) {
    if (ctx.clipboard_hook) ctx.clipboard_hook->window_command(code);
}

bool is_window_maximized(Ctx& ctx) { return ctx.clipboard_hook && ctx.clipboard_hook->is_maximized(); }

bool window_button(Ctx& ctx, std::string_view label, std::string_view glyph, bool close_style) {
    auto paint = std::make_shared<WindowButtonPaint>();
    paint->glyph = glyph;
    paint->close_style = close_style;
    Area a = canvas_area(ctx, label, fixed(32), fixed(26), [paint](Ctx& c, std::int32_t index) {
        const Node& n = c.nodes[std::size_t(index)];
        const auto& pal = c.theme.palette;
        if (paint->hovered)
            fill_rect(c, {n.x, n.y, n.w, n.h}, Radii::all(6), paint->close_style ? kCloseHover : pal[kHoverTint]);
        Colour ink = !paint->hovered ? pal[kTextDim] : paint->close_style ? hex(0xffffff) : pal[kText];
        draw_text(c, kFontIcons, 13, n.x + (n.w - 13) / 2, n.y + (n.h - 13) / 2, ink, paint->glyph, false);
    });
    paint->hovered = a.response.hovered;
    if (a.response.hovered) set_cursor(ctx, kCursorHand);
    return a.response.clicked;
}

void title_bar(Ctx& ctx, TitleBarDrag& drag, const TitleBarOptions& o) {
    const auto& pal = ctx.theme.palette;
    Colour background = o.background ? *o.background : ctx.dark ? pal[kBg] : pal[kSunken];
    std::int32_t outer = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[outer];
        n.direction = Direction::Stack;
        n.width = fill(1);
        n.height = fixed(kTitleBarHeight);
        n.background = background;
    }
    enter(ctx, outer);

    Area area = canvas_area(ctx, "titlebar-drag", fill(1), fill(1), nullptr);
    Rect where = rect_of(ctx, area.id);
    const Response& r = area.response;
    if (r.double_clicked) {
        window_command(ctx, kWindowMaximise);
        drag.armed = false;
    } else if (r.held && ctx.buttons_pressed[0]) {
        drag.armed = true;
        drag.x = ctx.mouse_x - where.x;
        drag.y = ctx.mouse_y - where.y;
    } else if (!r.held) {
        drag.armed = false;
    }
    if (drag.armed) {
        float dx = ctx.mouse_x - where.x - drag.x, dy = ctx.mouse_y - where.y - drag.y;
        if (dx * dx + dy * dy >= kDragStartDistance * kDragStartDistance) {
            drag.armed = false;
            window_command(ctx, kWindowMove);
        }
    }

    std::uint8_t density = effective_density(ctx, o.density);
    const float right_default = density == 0 ? 5.5f : density == 2 ? 10.0f : 8.0f;
    const float left_default = density == 0 ? 10.5f : density == 2 ? 20.0f : 16.0f;
    std::int32_t bar = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[bar];
        n.direction = Direction::Row;
        n.width = fill(1);
        n.height = fill(1);
        n.align = Align::Center;
        n.gap = 2;
        // Already scaled for density: the padding rule's scaling is not applied again.
        n.padding[kRight] = widget_padding(ctx, right_default, kSlotTitleBar, kRight, o.padding_overrides, 1);
        n.padding[kLeft] = widget_padding(ctx, left_default, kSlotTitleBar, kLeft, o.padding_overrides, 1);
    }
    enter(ctx, bar);
    Style heading;
    heading.gap = 7;
    heading.align = Align::Center;
    row(ctx, heading);
    if (o.dot) {
        std::int32_t dot = new_node(ctx, 0);
        Node& n = ctx.nodes[dot];
        n.width = fixed(7);
        n.height = fixed(7);
        n.background = *o.dot;
        for (float& radius : n.radii) radius = 3.5f;
    }
    if (!o.title.empty()) text(ctx, o.title, kFontRegular, 12 * ctx.theme.text_scale, pal[kTextDim], false);
    end_container(ctx);
    fill_spacer(ctx);
    if (o.theme_switch) {
        if (window_button(ctx, "win-theme", ctx.dark ? kIconSun : kIconMoon, false)) set_dark(ctx, !ctx.dark);
        spacer(ctx, 6);
    }
    if (window_button(ctx, "win-min", kIconMinus, false)) window_command(ctx, kWindowMinimise);
    if (window_button(ctx, "win-max", is_window_maximized(ctx) ? kIconRestore : kIconSquare, false))
        window_command(ctx, kWindowMaximise);
    if (window_button(ctx, "win-close", kIconClose, true)) window_command(ctx, kWindowClose);
    end_container(ctx);
    end_container(ctx);
}

void attach_edge_line(Ctx& ctx, std::int32_t node, bool top) {
    Colour line = ctx.theme.palette[kBorder];
    ctx.nodes[node].flags |= kPaintAfter;
    set_paint(ctx, node, [line, top](Ctx& c, std::int32_t index) {
        const Node& n = c.nodes[std::size_t(index)];
        fill_rect(c, {n.x, top ? n.y : n.y + n.h - 1, n.w, 1}, Radii{}, line);
    });
}

void status_bar(Ctx& ctx, std::string_view label, const StatusBarOptions& o) {
    std::uint32_t id = id_from_label(ctx, label);
    std::int32_t node = new_node(ctx, id);
    {
        Node& n = ctx.nodes[node];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.gap = 4;
        n.width = fill(1);
        n.align_self = Align::Stretch;
        n.flags |= kClip;
        const float defaults[4] = {3, 6, 3, 6};
        for (int side = 0; side < 4; ++side)
            n.padding[side] = widget_padding(ctx, defaults[side], kSlotStatusBar, side, o.padding_overrides, o.density);
    }
    if (!o.no_top_line) attach_edge_line(ctx, node, true);
    enter(ctx, node);
    push_label_id(ctx, label);
}

bool status_item(Ctx& ctx, std::string_view label, const StatusItemOptions& o) {
    std::string_view source = !label.empty() ? label : o.tooltip && !o.tooltip->empty() ? *o.tooltip : "#status-item";
    std::uint32_t id = id_from_label(ctx, source);
    bool disabled = o.disabled || ctx.disabled_depth > 0;
    std::size_t scopes = ctx.disabled_scopes.size();
    begin_disabled(ctx, disabled);
    Response r = interact(ctx, id, kFocusable);
    if (ctx.disabled_scopes.size() > scopes) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }
    struct Fades {
        float hover = 0, focus = 0;
    };
    {
        Fades& f = state<Fades>(ctx, id);
        fade(ctx, f.hover, r.hovered ? 1.0f : 0.0f);
        fade(ctx, f.focus, r.focus_visible ? 1.0f : 0.0f);
    }
    const Fades f = state<Fades>(ctx, id);
    const auto& pal = ctx.theme.palette;
    std::int32_t node = status_row(ctx, id, 6);
    {
        Node& n = ctx.nodes[node];
        Colour tint = pal[kHoverTint];
        n.background = r.held ? pal[kPressTint]
                              : with_alpha(tint, std::uint8_t(std::clamp(float(alpha_of(tint)) * f.hover, 0.0f, 255.0f)));
        if (disabled) n.flags |= kDisabledLook;
        // A crowded bar cuts its texts, never the labels of what can be pressed.
        n.flags |= kClick | kNoShrinkW;
    }
    if (r.hovered && !disabled) set_cursor(ctx, kCursorHand);
    enter(ctx, node);
    Colour ink = mix(pal[kTextDim], pal[kText], f.hover);
    if (o.icon) {
        std::int32_t glyph = text(ctx, *o.icon, kFontIcons, 12, tone_colour(ctx, o.tone, ink), false);
        ctx.nodes[glyph].line_height = 1;
        ctx.nodes[glyph].align_self = Align::Center;
    }
    if (!visible_label(label).empty()) status_label(ctx, label, ink);
    end_container(ctx);
    if (f.focus > 0.01f) {
        Colour ring = pal[kFocusRing];
        ring = with_alpha(ring, std::uint8_t(std::clamp(float(alpha_of(ring)) * f.focus, 0.0f, 255.0f)));
        ctx.nodes[node].flags |= kPaintAfter;
        set_paint(ctx, node, [ring](Ctx& c, std::int32_t index) {
            const Node& n = c.nodes[std::size_t(index)];
            bordered_rect(c, {n.x - 2, n.y - 2, n.w + 4, n.h + 4}, Radii::all(8), 0, ring, 2);
        });
    }
    ctx.last_interactive_id = id;
    ctx.last_node = node;
    if (o.tooltip) tooltip(ctx, *o.tooltip);
    return r.clicked && !disabled;
}

void status_text(Ctx& ctx, std::string_view label, const StatusItemOptions& o) {
    const auto& pal = ctx.theme.palette;
    std::int32_t node = status_row(ctx, 0, 6);
    enter(ctx, node);
    if (o.icon) {
        std::int32_t glyph = text(ctx, *o.icon, kFontIcons, 12, tone_colour(ctx, o.tone, pal[kTextDim]), false);
        ctx.nodes[glyph].line_height = 1;
        ctx.nodes[glyph].align_self = Align::Center;
    }
    status_label(ctx, label, pal[kTextDim]);
    end_container(ctx);
    ctx.last_node = node;
}

void status_progress(Ctx& ctx, float fraction, const StatusProgressOptions& o) {
    const auto& pal = ctx.theme.palette;
    std::int32_t node = status_row(ctx, 0, 8);
    enter(ctx, node);
    if (o.label) status_label(ctx, *o.label, pal[kTextDim]);
    float f = std::clamp(fraction, 0.0f, 1.0f);
    if (!(f == f)) f = 0;
    std::uint32_t key = positional_id(ctx, kProgressSalt);
    float shown = animate(ctx, key, f, 0.4f, 0);
    std::int32_t bar = new_node(ctx, 0);
    ctx.nodes[bar].width = fixed(o.bar_width > 0 ? o.bar_width : 64);
    ctx.nodes[bar].height = fixed(4);
    ctx.nodes[bar].align_self = Align::Center;
    Colour track = pal[kTrack], solid = pal[kSolid];
    float motion = ctx.theme.motion_scale;
    double time = ctx.time;
    bool indeterminate = o.indeterminate;
    if (indeterminate && motion > 0) ctx.repaint_requested = true;
    set_paint(ctx, bar, [=](Ctx& c, std::int32_t index) {
        const Node& n = c.nodes[std::size_t(index)];
        Radii round = Radii::all(n.h / 2);
        fill_rect(c, {n.x, n.y, n.w, n.h}, round, track);
        if (indeterminate) {
            float s = 0.4f * n.w, x;
            if (motion > 0) {
                double phase = time * 0.75 / motion;
                auto r = float(phase - std::floor(phase));
                float e = (3 - 2 * r) * r * r;
                x = n.x - s + e * (n.w + s);
            } else {
                x = n.x + (n.w - s) / 2;
            }
            push_clip(c, {n.x, n.y, n.w, n.h});
            fill_rect(c, {x, n.y, s, n.h}, round, solid);
            pop_clip(c);
        } else if (shown > 0) {
            fill_rect(c, {n.x, n.y, std::max(n.h, n.w * shown), n.h}, round, solid);
        }
    });
    end_container(ctx);
    ctx.last_node = node;
}

void status_spacer(Ctx& ctx) { fill_spacer(ctx); }

} // namespace quorl
