#include "ui/widgets/controls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/internal.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/routines.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr float kEase = 0.14f;
constexpr float kPressPeriod = 0.26f;
constexpr float kPressDamping = 0.88f;
// A breadcrumb segment's inset around its text, so its focus ring lies clear.
constexpr float kCrumbPadX = 4, kCrumbPadY = 2;

Colour pal(const Ctx& ctx, PaletteIndex index) { return ctx.theme.palette[index]; }

Colour times_alpha(Colour c, float k) {
    float a = std::round(float(alpha_of(c)) * std::clamp(k, 0.0f, 1.0f));
    return with_alpha(c, std::uint8_t(a));
}

// A spring given as its period and damping ratio (1: no overshoot).
void spring_toward(Ctx& ctx, float& value, float& velocity, float target, float period, float damping) {
    spring_step(ctx, value, velocity, target, period, 1 - damping);
}

float body_size(const Ctx& ctx) { return ctx.theme.sizes[kTextMd] * ctx.theme.text_scale; }
float small_size(const Ctx& ctx) { return ctx.theme.sizes[kTextSm] * ctx.theme.text_scale; }
float caption_size(const Ctx& ctx) { return ctx.theme.sizes[kTextXs] * ctx.theme.text_scale; }

// The previous frame's rectangle of the id, when it had one.
std::optional<Rect> previous_rect(const Ctx& ctx, std::uint32_t id) {
    auto it = ctx.memory.find(id);
    if (it == ctx.memory.end() || !it->second.rect_valid) return std::nullopt;
    return Rect{it->second.x, it->second.y, it->second.width, it->second.height};
}

// interact() inside a disabled scope of the control's own: a disabled
// control gets an empty response and loses its focus.
Response interact_scoped(Ctx& ctx, std::uint32_t id, bool disabled) {
    std::size_t depth = ctx.disabled_scopes.size();
    begin_disabled(ctx, disabled);
    Response r = interact(ctx, id, kFocusable);
    if (ctx.disabled_scopes.size() > depth) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }
    return r;
}

float density_side(const Ctx& ctx, float base, std::uint8_t density) {
    return scale_for_density(base, effective_density(ctx, density));
}

void set_sides(Node& n, const PaddingOverrides& overrides, float top, float right, float bottom, float left) {
    const float bases[4] = {top, right, bottom, left};
    for (int side = 0; side < 4; ++side) n.padding[side] = overrides[std::size_t(side)].value_or(bases[side]);
}

void attach_focus_ring(Ctx& ctx, std::int32_t node) { focus_ring(ctx, node, 1.0f); }

// Attaches a ring whose alpha follows an eased focus amount.
void attach_fading_ring(Ctx& ctx, std::int32_t node, float focus) { focus_ring(ctx, node, focus); }

// ---- checkbox and switch ----------------------------------------------------

constexpr float kCheckboxSide = 18;
constexpr float kSwitchWidth = 36, kSwitchHeight = 20;

void toggle_motion(Ctx& ctx, ToggleAnim& a, std::int32_t kind, bool current, const Response& r) {
    float target = r.clicked ? (current ? 0.0f : 1.0f) : (current ? 1.0f : 0.0f);
    fade_toward(ctx, a.hover, r.hovered ? 1.0f : 0.0f, kEase);
    fade_toward(ctx, a.focus, r.focus_visible ? 1.0f : 0.0f, kEase);
    if (kind == kToggleSwitch) {
        a.period = 0.4f;
        a.damping = 1.0f;
    } else if (r.clicked) {
        // The parameters stay with the move until the next toggle, so a
        // pointer check keeps its overshoot across frames.
        a.period = r.key_activated ? 0.2f : 0.26f;
        a.damping = !r.key_activated && target > 0.5f ? 0.78f : 1.0f;
    }
    spring_toward(ctx, a.position, a.velocity, target, a.period, a.damping);
    spring_toward(ctx, a.press, a.press_velocity, r.held ? 1.0f : 0.0f, kPressPeriod, kPressDamping);
}

} // namespace

ToggleResult toggle_control(Ctx& ctx, std::uint32_t id, std::int32_t kind, bool current, std::string_view label,
                            const ToggleOptions& options) {
    ToggleResult result;
    result.disabled = options.disabled || ctx.disabled_depth > 0;
    result.response = interact_scoped(ctx, id, result.disabled);
    const Response& r = result.response;

    ToggleAnim& a = state<ToggleAnim>(ctx, id);
    if (!a.initialised) {
        a.position = current ? 1.0f : 0.0f;
        a.initialised = true;
    }
    toggle_motion(ctx, a, kind, current, r);
    TogglePaint paint{a.position, a.velocity, a.hover, a.press, a.focus, kind, options.mixed};

    std::string_view shown = visible_label(label);
    bool described = options.description.has_value() && !shown.empty();
    std::int32_t row_node = open_child(ctx, id);
    {
        Node& n = ctx.nodes[std::size_t(row_node)];
        n.direction = Direction::Row;
        n.gap = kind == kToggleSwitch ? 12.0f : 10.0f;
        n.align = described ? Align::Start : Align::Center;
        n.align_self = Align::Natural;
        if (result.disabled) n.flags |= kDisabledLook;
        n.flags |= kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);

    std::int32_t graphic = new_node(ctx, 0);
    {
        Node& g = ctx.nodes[std::size_t(graphic)];
        bool sw = kind == kToggleSwitch;
        g.width = fixed(sw ? kSwitchWidth : kCheckboxSide);
        g.height = fixed(sw ? kSwitchHeight : kCheckboxSide);
        if (described) g.align_self = Align::Start;
    }
    set_paint(ctx, graphic, [paint](Ctx& c, std::int32_t index) { paint_toggle(c, node_rect(c, index), paint); });

    if (!shown.empty()) {
        std::int32_t column_node = open_child(ctx, 0);
        ctx.nodes[std::size_t(column_node)].gap = 2;
        text_line(ctx, shown, kFontRegular, body_size(ctx), pal(ctx, kText), true, described ? 1.38f : 1.3f);
        if (described)
            text_line(ctx, *options.description, kFontRegular, small_size(ctx), pal(ctx, kTextDim), true, 1.4f);
        end_container(ctx);
    }
    end_container(ctx);
    ctx.last_interactive_id = id;
    ctx.last_node = row_node;
    return result;
}

void paint_toggle(Ctx& ctx, Rect r, const TogglePaint& p) {
    float e = std::clamp(p.position, 0.0f, 1.0f);
    if (p.kind == kToggleSwitch) {
        Radii track = Radii::all(r.height / 2);
        Colour fill = mix(mix(pal(ctx, kTrack), pal(ctx, kTrackHover), p.hover), pal(ctx, kSolid), e);
        fill_rect(ctx, r, track, fill);
        top_sheen(ctx, r, track, 0.5f * e);

        float c = r.height - 4;
        float d = 4 * p.press;
        float travel = r.width - 4 - c - d;
        float stretch = 1 + std::min(std::fabs(p.velocity) * travel / 900, 0.28f);
        float g = stretch * (c + d);
        float left = r.x + 2 + e * travel - (g - (c + d)) * e;
        left = std::clamp(left, r.x + 2, std::max(r.x + 2, r.x + r.width - 2 - g));
        float knob_h = c / stretch;
        Rect knob{left, r.y + 2 + (c - knob_h) / 2, g, knob_h};
        Radii round = Radii::all(c / 2);
        shadow_rect(ctx, knob, round, 2, 0, 0, 1, with_alpha(0, ctx.dark ? 0x5A : 0x24));
        shadow_rect(ctx, knob, round, 6, 0, 0, 2, with_alpha(0, ctx.dark ? 0x32 : 0x10));
        bordered_rect(ctx, knob, round, mix(pal(ctx, kKnob), pal(ctx, kKnobOn), e), with_alpha(0, 0x12), 0.5f);
        if (p.focus > 0.01f)
            bordered_rect(ctx, {r.x - 3, r.y - 3, r.width + 6, r.height + 6}, Radii::all(r.height / 2 + 3), 0,
                          times_alpha(pal(ctx, kFocusRing), p.focus), 2);
        return;
    }

    float s = (1 + 0.35f * std::max(p.position - 1, 0.0f)) * (1 - 0.06f * p.press);
    Rect box{r.x + r.width * (1 - s) / 2, r.y + r.height * (1 - s) / 2, r.width * s, r.height * s};
    Radii round = Radii::all(5);
    Colour base_border = mix(mix(pal(ctx, kBorderStrong), pal(ctx, kBorder), 0.5f), pal(ctx, kBorderStrong),
                             std::clamp(0.7f * p.hover, 0.0f, 1.0f));
    bordered_rect(ctx, box, round, mix(pal(ctx, kSurface), pal(ctx, kSolid), e),
                  mix(base_border, pal(ctx, kSolid), e), 1);
    top_sheen(ctx, box, round, 0.55f * e);
    if (p.mixed) {
        float cy = box.y + box.height / 2;
        fill_rect(ctx, {box.x + 4.5f, cy - 0.9f, box.width - 9, 1.8f}, Radii::all(0.9f),
                  times_alpha(pal(ctx, kOnSolid), e));
    } else {
        check_mark(ctx, box, e, 1.9f, pal(ctx, kOnSolid));
    }
    if (p.focus > 0.01f)
        bordered_rect(ctx, {box.x - 3, box.y - 3, box.width + 6, box.height + 6}, Radii::all(8), 0,
                      times_alpha(pal(ctx, kFocusRing), p.focus), 2);
}

namespace {

bool toggle_entry(Ctx& ctx, std::string_view label, bool& value, std::int32_t kind, std::uint32_t salt,
                  const ToggleOptions& options) {
    std::uint32_t id = id_from_label(ctx, label) ^ salt;
    ToggleResult r = toggle_control(ctx, id, kind, value, label, options);
    if (!r.response.clicked || r.disabled) return false;
    value = !value;
    return true;
}

} // namespace

bool checkbox(Ctx& ctx, std::string_view label, bool& value) {
    return toggle_entry(ctx, label, value, kToggleCheckbox, kCheckboxSalt, {});
}
bool checkbox_with(Ctx& ctx, std::string_view label, bool& value, const ToggleOptions& options) {
    return toggle_entry(ctx, label, value, kToggleCheckbox, kCheckboxSalt, options);
}
bool toggle_switch(Ctx& ctx, std::string_view label, bool& value) {
    return toggle_entry(ctx, label, value, kToggleSwitch, kSwitchSalt, {});
}
bool toggle_switch_with(Ctx& ctx, std::string_view label, bool& value, const ToggleOptions& options) {
    return toggle_entry(ctx, label, value, kToggleSwitch, kSwitchSalt, options);
}

// ---- option strip ---------------------------------------------------------------

namespace {

struct IndicatorPaint {
    Colour fill = 0, border = 0;
    float radius = 0;
    bool shadow = false, underline = false;
};

void paint_indicator(Ctx& ctx, Rect r, const IndicatorPaint& p) {
    if (p.underline) {
        fill_rect(ctx, {r.x, r.y + r.height - 2, r.width, 2}, Radii::all(1), p.fill);
        return;
    }
    Radii round = Radii::all(p.radius);
    if (p.shadow) shadow_rect(ctx, r, round, 3, 0, 0, 1, with_alpha(0, ctx.dark ? 0x46 : 0x14));
    bordered_rect(ctx, r, round, p.fill, p.border, alpha_of(p.border) ? 0.5f : 0.0f);
}

float strip_height(const Ctx& ctx, std::uint8_t size, std::uint8_t density) {
    SizeIndex index = size == 1 ? kHeightSm : size == 2 ? kHeightLg : kHeightMd;
    float h = ctx.theme.sizes[index];
    std::uint8_t d = effective_density(ctx, density);
    if (d == 2) return h + 4;
    if (d == 0) return h - (size == 2 ? 8.0f : 6.0f);
    return h;
}

std::string_view at(std::span<const std::string_view> list, std::size_t k) {
    return k < list.size() ? list[k] : std::string_view();
}

// Moves the two indicator edges toward [left, right]: the edge moving
// outward takes the fast spring so the indicator stretches, then catches up.
void indicator_springs(Ctx& ctx, OptionStripState& s, float left, float right) {
    if (!s.initialised) {
        s.left = left;
        s.right = right;
        s.left_velocity = s.right_velocity = 0;
        s.initialised = true;
    } else {
        bool left_fast = s.left - 0.5f > left;
        bool right_fast = right > s.right + 0.5f;
        spring_toward(ctx, s.left, s.left_velocity, left, left_fast ? 0.26f : 0.42f, left_fast ? 1.0f : 0.86f);
        spring_toward(ctx, s.right, s.right_velocity, right, right_fast ? 0.26f : 0.42f, right_fast ? 1.0f : 0.86f);
    }
    if (s.right - s.left < 4) s.right = s.left + 4;
    s.indicator_x = s.left;
    s.indicator_width = s.right - s.left;
}

} // namespace

std::uint32_t strip_item_id(std::uint32_t strip, std::uint32_t k) {
    std::uint32_t h = strip ^ 0x811C9DC5u;
    for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((k >> shift) & 0xFFu)) * 16777619u;
    h = finalise_hash(h);
    return h == 0 ? 1 : h;
}

bool option_strip(Ctx& ctx, std::string_view label, std::span<const std::string_view> items, std::int32_t& selected,
                  const OptionStripArgs& args) {
    if (items.empty()) return false;
    const std::int32_t n = std::int32_t(std::min<std::size_t>(items.size(), kMaxStripItems));
    const std::int32_t before = selected;
    std::uint32_t strip_id = id_from_label(ctx, label);
    std::int32_t choice = selected;

    std::array<Response, kMaxStripItems> responses{};
    for (std::int32_t k = 0; k < n; ++k) {
        responses[std::size_t(k)] = interact(ctx, strip_item_id(strip_id, std::uint32_t(k)), kFocusable);
        if (responses[std::size_t(k)].clicked) choice = k;
    }
    for (std::int32_t k = 0; k < n; ++k) {
        const Response& r = responses[std::size_t(k)];
        if (!r.focused || !r.focus_visible) continue;
        std::int32_t to = k;
        if (ctx.key_presses[kKeyRight]) to = std::min(k + 1, n - 1);
        if (ctx.key_presses[kKeyLeft]) to = std::max(k - 1, 0);
        if (to != k) {
            choice = to;
            ctx.focused_id = strip_item_id(strip_id, std::uint32_t(to));
        }
        break;
    }
    choice = std::clamp(choice, 0, n - 1);
    selected = choice;

    OptionStripState& s = state<OptionStripState>(ctx, strip_id);
    std::optional<Rect> strip_rect = previous_rect(ctx, strip_id);
    std::optional<Rect> item_rect = previous_rect(ctx, strip_item_id(strip_id, std::uint32_t(choice)));
    bool indicator = strip_rect && item_rect;
    if (indicator) {
        float left = item_rect->x - strip_rect->x, right = left + item_rect->width;
        if (args.style == StripStyle::Underline) {
            left += 10;
            right -= 10;
        }
        indicator_springs(ctx, s, left, right);
    }

    const float h = strip_height(ctx, args.size, args.density);
    const float r = ctx.theme.sizes[kRadiusMd];
    const float label_size = args.size == 1 ? small_size(ctx) : body_size(ctx);
    const std::uint8_t density = effective_density(ctx, args.density);
    float inner = h;

    std::int32_t strip = open_child(ctx, strip_id);
    {
        Node& node = ctx.nodes[std::size_t(strip)];
        node.direction = Direction::Row;
        node.align = Align::Center;
        if (args.fill) {
            node.width = fill(1);
            node.align_self = Align::Stretch;
        }
        if (args.style == StripStyle::Segmented) {
            float pad = density == 0 ? 2.0f : density == 2 ? 4.0f : 3.0f;
            for (float& p : node.padding) p = pad;
            for (float& radius : node.radii) radius = std::min(r, h / 2);
            node.background = times_alpha(pal(ctx, kText), 0.06f);
            inner = h - 6;
        } else {
            node.gap = 4;
            inner = args.style == StripStyle::Underline ? h : h - 4;
        }
    }

    if (indicator) {
        IndicatorPaint p;
        float y = 0, height = inner;
        if (args.style == StripStyle::Segmented) {
            y = 3;
            p.fill = ctx.dark ? mix(pal(ctx, kRaised), pal(ctx, kText), 0.17f) : pal(ctx, kRaised);
            p.border = ctx.dark ? with_alpha(0xFFFFFFu, 0x16) : with_alpha(0, 0x10);
            p.radius = std::min(r - 3, inner / 2);
            p.shadow = true;
        } else if (args.style == StripStyle::Underline) {
            height = h;
            p.fill = pal(ctx, kText);
            p.underline = true;
        } else {
            p.fill = pal(ctx, kPressTint);
            p.radius = std::min(r, inner / 2);
        }
        std::int32_t ind = absolute_box(ctx, 0, s.indicator_x, y, s.indicator_width, height);
        set_paint(ctx, ind, [p](Ctx& c, std::int32_t index) { paint_indicator(c, node_rect(c, index), p); });
    }

    const bool segmented = args.style == StripStyle::Segmented;
    const float item_h = args.style == StripStyle::Underline ? h : inner;
    const float item_radius = segmented ? std::min(r - 3, inner / 2) : std::min(r, inner / 2);
    const float side = scale_for_density(segmented ? 14.0f : 10.0f, density);
    for (std::int32_t k = 0; k < n; ++k) {
        const Response& resp = responses[std::size_t(k)];
        float& hover = s.hover[std::size_t(k)];
        fade_toward(ctx, hover, resp.hovered ? 1.0f : 0.0f, kEase);
        std::string_view icon = at(args.icons, std::size_t(k));
        std::string_view badge_text = at(args.badges, std::size_t(k));
        std::string_view shown = visible_label(items[std::size_t(k)]);
        bool chosen = k == choice;

        std::int32_t item = open_child(ctx, strip_item_id(strip_id, std::uint32_t(k)));
        {
            Node& node = ctx.nodes[std::size_t(item)];
            node.direction = Direction::Row;
            node.align = Align::Center;
            node.justify = Justify::Center;
            node.gap = 6;
            node.height = fixed(item_h);
            for (float& radius : node.radii) radius = item_radius;
            if (!icon.empty() && shown.empty()) {
                node.width = fixed(item_h);
            } else {
                set_sides(node, args.padding, 0, side, 0, side);
            }
            if (args.fill) node.width = fill(1);
            if (args.style == StripStyle::Pills && !chosen) node.background = times_alpha(pal(ctx, kHoverTint), hover);
            node.flags |= kClick;
        }
        if (resp.hovered) set_cursor(ctx, kCursorHand);
        Colour c = chosen ? pal(ctx, kText) : mix(pal(ctx, kTextDim), pal(ctx, kText), 0.7f * hover);
        if (!icon.empty()) icon_line(ctx, icon, 16, c);
        if (!shown.empty()) text_line(ctx, shown, kFontMedium, label_size, c, false, 1.3f);
        if (!badge_text.empty()) {
            float bh = args.size == 1 ? 16.0f : 18.0f;
            std::int32_t pill = open_child(ctx, 0);
            Node& b = ctx.nodes[std::size_t(pill)];
            b.direction = Direction::Row;
            b.align = Align::Center;
            b.justify = Justify::Center;
            b.height = fixed(bh);
            b.min_w = bh;
            b.padding[kLeft] = b.padding[kRight] = 5;
            for (float& radius : b.radii) radius = bh / 2;
            b.background = times_alpha(pal(ctx, kText), chosen ? 0.1f : 0.07f);
            text_line(ctx, badge_text, kFontMedium, caption_size(ctx), c, false, 1.0f);
            end_container(ctx);
        }
        end_container(ctx);
        if (resp.focused && resp.focus_visible) attach_focus_ring(ctx, item);
    }
    end_container(ctx);
    ctx.last_interactive_id = strip_id;
    ctx.last_node = strip;
    return selected != before;
}

bool tab_strip(Ctx& ctx, std::string_view label, std::span<const std::string_view> items, std::int32_t& selected,
               const TabStripOptions& options) {
    OptionStripArgs args;
    args.icons = options.icons;
    args.fill = options.fill;
    args.density = options.density;
    args.padding = options.padding;
    if (options.plain && options.fill) {
        args.style = StripStyle::Pills;
        return option_strip(ctx, label, items, selected, args);
    }
    std::uint32_t g = id_from_label(ctx, label);
    std::uint32_t area = g ^ 0x7AB5u;
    std::int32_t n = std::int32_t(std::min<std::size_t>(items.size(), kMaxStripItems));

    SingleValue& remembered = state<SingleValue>(ctx, g ^ 0x7AB4u);
    ScrollState& scroll = state<ScrollState>(ctx, area);
    std::int32_t s = selected;
    if (s >= 0 && s < n && std::uint32_t(s + 1) != remembered.v &&
        scroll.content_width - scroll.viewport_width > 0.5f) {
        std::optional<Rect> view = previous_rect(ctx, area);
        std::optional<Rect> item = previous_rect(ctx, strip_item_id(g, std::uint32_t(s)));
        if (view && item && view->width > 0 && item->width > 0) {
            float view_right = view->x + view->width, item_right = item->x + item->width;
            if (item->x < view->x)
                scroll.target_x -= view->x - item->x + 24;
            else if (item_right > view_right)
                scroll.target_x += item_right - view_right + 24;
        }
    }
    if (s >= 0) state<SingleValue>(ctx, g ^ 0x7AB4u).v = std::uint32_t(s + 1);

    // The edge fades blend into the nearest opaque background.
    Colour backdrop = pal(ctx, kBg);
    for (auto it = ctx.parent_stack.rbegin(); it != ctx.parent_stack.rend(); ++it) {
        Colour b = ctx.nodes[std::size_t(*it)].background;
        if (alpha_of(b) == 255) {
            backdrop = b;
            break;
        }
    }
    ScrollState& fades = state<ScrollState>(ctx, area);
    fades.fade_rgb = backdrop & 0x00FFFFFFu;
    fades.fade_alpha = 255;

    ScrollOptions so;
    so.scroll_x = true;
    so.width = options.plain ? fit() : fill();
    so.height = fit();
    scroll_area(ctx, area, so);
    if (!options.plain) {
        std::int32_t viewport = ctx.parent_stack.empty() ? -1 : ctx.parent_stack.back();
        if (viewport >= 0) {
            Node& v = ctx.nodes[std::size_t(viewport)];
            v.flags |= kPaintAfter;
            set_paint(ctx, viewport, bottom_rule_paint(pal(ctx, kBorder)));
        }
    }
    // Room for a tab's focus ring above and below, and at the ends while
    // nothing scrolls out there.
    if (!ctx.parent_stack.empty()) {
        Node& v = ctx.nodes[std::size_t(ctx.parent_stack.back())];
        v.clip_outset_y = kFocusRingReach;
        const ScrollState& now = state<ScrollState>(ctx, area);
        if (now.content_width - now.viewport_width <= 0.5f) v.clip_outset_x = kFocusRingReach;
    }
    args.style = options.plain ? StripStyle::Pills : StripStyle::Underline;
    bool changed = option_strip(ctx, label, items, selected, args);
    end_container(ctx);
    return changed;
}

// ---- navigation list -------------------------------------------------------------

bool nav_item(Ctx& ctx, std::string_view label, const NavItemOptions& options) {
    std::uint32_t list_id = id_from_label(ctx, options.list.value_or("#nav"));
    std::uint32_t id = id_from_label(ctx, label) ^ kNavItemSalt;
    Response r = interact(ctx, id, kFocusable);

    NavItemAnim& a = state<NavItemAnim>(ctx, id);
    if (a.scale == 0 && a.scale_velocity == 0) a.scale = 1;
    fade_toward(ctx, a.hover, r.hovered ? 1.0f : 0.0f, kEase);
    fade_toward(ctx, a.focus, r.focus_visible ? 1.0f : 0.0f, kEase);
    spring_toward(ctx, a.scale, a.scale_velocity, r.held ? 0.98f : 1.0f, kPressPeriod, kPressDamping);
    NavItemAnim anim = a;

    NavListState& list = state<NavListState>(ctx, list_id);
    bool first = list.frame_stamp != ctx.frame;
    if (first) {
        list.frame_stamp = ctx.frame;
        list.first_item = id;
    }
    if (options.selected) {
        std::optional<Rect> mine = previous_rect(ctx, id);
        std::optional<Rect> top = previous_rect(ctx, list.first_item);
        if (mine && top) {
            list.target_y = mine->y - top->y;
            list.target_height = mine->height;
            list.target_known = true;
        }
    }

    std::int32_t node = new_node(ctx, id);
    if (first) {
        list.first_node = node;
        if (list.target_known) {
            if (!list.initialised) {
                list.y = list.target_y;
                list.height = list.target_height;
                list.initialised = true;
            } else {
                spring_toward(ctx, list.y, list.y_velocity, list.target_y, 0.42f, 0.84f);
                spring_toward(ctx, list.height, list.height_velocity, list.target_height, 0.42f, 0.84f);
            }
        }
    }
    {
        Node& n = ctx.nodes[std::size_t(node)];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.gap = 10;
        n.height = fixed(32);
        n.width = fill(1);
        n.align_self = Align::Stretch;
        for (float& radius : n.radii) radius = std::max(6.0f, ctx.theme.sizes[kRadiusMd] - 6);
        float side = density_side(ctx, 10, options.density);
        set_sides(n, options.padding, 0, side, 0, side);
        n.scale = anim.scale;
        if (!options.selected) n.background = times_alpha(pal(ctx, kHoverTint), anim.hover);
        n.flags |= kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);

    if (first && list.initialised && !ctx.parent_stack.empty()) {
        std::int32_t highlight = absolute_box(ctx, 0, 0, list.y, 0, list.height);
        ctx.nodes[std::size_t(highlight)].anchor = node;
        Colour wash = pal(ctx, kPressTint);
        set_paint(ctx, highlight, [wash](Ctx& c, std::int32_t index) { paint_nav_indicator(c, index, wash); });
    }

    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
    if (options.image) {
        std::int32_t img = new_node(ctx, 0);
        Node& m = ctx.nodes[std::size_t(img)];
        m.width = fixed(16);
        m.height = fixed(16);
        std::uint64_t texture = *options.image;
        set_paint(ctx, img, [texture](Ctx& c, std::int32_t index) {
            image(c, texture, node_rect(c, index), {0, 0, 1, 1}, Radii::all(3), 0xFFFFFFFFu);
        });
    } else if (options.icon) {
        icon_line(ctx, *options.icon, 16, options.selected ? pal(ctx, kText) : pal(ctx, kTextDim));
    }
    Colour label_colour =
        options.selected ? pal(ctx, kText) : mix(pal(ctx, kTextDim), pal(ctx, kText), 0.6f * anim.hover);
    std::int32_t text_index = text_line(ctx, visible_label(label), options.selected ? kFontMedium : kFontRegular,
                                        body_size(ctx), label_colour, false, 1.3f);
    ctx.nodes[std::size_t(text_index)].width = fill(1);
    tooltip_when_cut(ctx, id, text_index, r.hovered);
    if (options.trailing) text_line(ctx, *options.trailing, kFontMedium, caption_size(ctx), pal(ctx, kTextDim), false, 1.2f);
    end_container(ctx);
    if (anim.focus > 0.01f) attach_fading_ring(ctx, node, anim.focus);

    ctx.last_interactive_id = id;
    ctx.last_node = node;
    return r.clicked;
}

// ---- chip, steps, breadcrumb --------------------------------------------------

bool chip(Ctx& ctx, std::string_view label, bool* value, const ChipOptions& options) {
    std::uint32_t id = id_from_label(ctx, label) ^ kChipSalt;
    bool disabled = options.disabled || ctx.disabled_depth > 0;
    Response r = interact_scoped(ctx, id, disabled);
    if (value && r.clicked) *value = !*value;
    bool on = value && *value;

    ChipAnim& a = state<ChipAnim>(ctx, id);
    if (a.scale == 0 && a.scale_velocity == 0) a.scale = 1;
    fade_toward(ctx, a.hover, r.hovered ? 1.0f : 0.0f, kEase);
    fade_toward(ctx, a.on, on ? 1.0f : 0.0f, 0.18f);
    spring_toward(ctx, a.scale, a.scale_velocity, r.held ? 0.97f : 1.0f, kPressPeriod, kPressDamping);

    float hv = std::clamp(a.hover, 0.0f, 1.0f), t = a.on;
    Colour background = mix(mix(0, pal(ctx, kHoverTint), a.hover), pal(ctx, kAccentSoft), t);
    Colour border = mix(mix(pal(ctx, kBorder), pal(ctx, kBorderStrong), 0.35f + 0.65f * hv),
                        mix(pal(ctx, kAccent), pal(ctx, kBg), 0.45f), t);
    Colour c = mix(pal(ctx, kText), pal(ctx, kAccentHover), t);

    std::int32_t node = open_child(ctx, id);
    {
        Node& n = ctx.nodes[std::size_t(node)];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.align_self = Align::Natural;
        n.gap = 6;
        n.height = fixed(30);
        float side = density_side(ctx, 12, options.density);
        set_sides(n, options.padding, 0, side, 0, side);
        for (float& radius : n.radii) radius = 15;
        n.background = background;
        n.border_colour = border;
        n.border_width = 1;
        n.scale = a.scale;
        if (disabled) n.flags |= kDisabledLook;
        n.flags |= kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);
    if (on)
        icon_line(ctx, "\xEE\x81\xAC", 14, c); // U+E06C, the check glyph
    else if (options.icon)
        icon_line(ctx, *options.icon, 14, pal(ctx, kTextDim));
    std::int32_t text = text_line(ctx, visible_label(label), kFontMedium,
                                  (ctx.theme.sizes[kTextSm] * ctx.theme.text_scale + 0.5f), c, false, 1.3f);
    tooltip_when_cut(ctx, id, text, r.hovered);
    end_container(ctx);
    if (r.focus_visible) attach_focus_ring(ctx, node);
    ctx.last_interactive_id = id;
    ctx.last_node = node;
    return r.clicked;
}

void steps(Ctx& ctx, std::span<const std::string_view> labels, std::int32_t current) {
    std::int32_t outer = open_child(ctx, 0);
    {
        Node& n = ctx.nodes[std::size_t(outer)];
        n.direction = Direction::Row;
        n.gap = 10;
        n.width = fill(1);
        n.align_self = Align::Stretch;
        n.align = Align::Center;
    }
    const std::int32_t count = std::int32_t(labels.size());
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t step_row = open_child(ctx, 0);
        ctx.nodes[std::size_t(step_row)].direction = Direction::Row;
        ctx.nodes[std::size_t(step_row)].gap = 8;
        ctx.nodes[std::size_t(step_row)].align = Align::Center;

        std::int32_t step_state = i < current ? kStepDone : i == current ? kStepCurrent : kStepUpcoming;
        std::int32_t circle = open_child(ctx, 0);
        {
            Node& n = ctx.nodes[std::size_t(circle)];
            n.width = fixed(24);
            n.height = fixed(24);
            n.direction = Direction::Stack;
            n.align = Align::Center;
            n.justify = Justify::Center;
        }
        set_paint(ctx, circle, [step_state](Ctx& c, std::int32_t index) {
            paint_step_circle(c, node_rect(c, index), step_state);
        });
        if (i >= current) {
            std::int32_t number = text_line(ctx, std::to_string(i + 1), kFontMedium, small_size(ctx),
                                            pal(ctx, i == current ? kText : kTextMuted), false, 1.0f);
            ctx.nodes[std::size_t(number)].text_align = TextAlign::Centre;
        }
        end_container(ctx);
        text_line(ctx, visible_label(labels[std::size_t(i)]), i == current ? kFontMedium : kFontRegular,
                  body_size(ctx), pal(ctx, i <= current ? kText : kTextDim), false, 1.3f);
        end_container(ctx);

        if (i < count - 1) {
            std::int32_t connector = new_node(ctx, 0);
            Node& n = ctx.nodes[std::size_t(connector)];
            n.width = fill(1);
            n.min_w = 16;
            n.height = fixed(1);
            n.background = pal(ctx, i < current ? kSolid : kBorder);
        }
    }
    end_container(ctx);
}

std::int32_t breadcrumb(Ctx& ctx, std::span<const std::string_view> segments) {
    std::int32_t outer = open_child(ctx, 0);
    {
        Node& n = ctx.nodes[std::size_t(outer)];
        n.direction = Direction::Row;
        n.gap = 6;
        n.align = Align::Center;
        n.align_self = Align::Natural;
    }
    std::int32_t result = -1;
    if (segments.empty()) {
        end_container(ctx);
        return result;
    }
    float s = body_size(ctx);
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        std::uint32_t id = id_from_label(ctx, segments[i]);
        Response r = interact(ctx, id, kFocusable);
        BreadcrumbHover& hover = state<BreadcrumbHover>(ctx, id);
        fade_toward(ctx, hover.value, r.hovered ? 1.0f : 0.0f, kEase);
        // The segment's box keeps the focus ring clear of the glyphs.
        std::int32_t box = open_child(ctx, id);
        {
            Node& n = ctx.nodes[std::size_t(box)];
            n.direction = Direction::Row;
            n.align = Align::Center;
            n.align_self = Align::Natural;
            n.padding[kTop] = n.padding[kBottom] = kCrumbPadY;
            n.padding[kLeft] = n.padding[kRight] = kCrumbPadX;
            n.flags |= kClick;
            for (float& radius : n.radii) radius = 4;
        }
        text_line(ctx, visible_label(segments[i]), kFontRegular, s, mix(pal(ctx, kTextDim), pal(ctx, kText), hover.value),
                  false, 1.3f);
        end_container(ctx);
        if (r.focus_visible) attach_focus_ring(ctx, box);
        if (r.hovered) set_cursor(ctx, kCursorHand);
        icon_line(ctx, "\xEE\x81\xAF", 14, pal(ctx, kTextMuted)); // U+E06F, a chevron
        if (r.clicked) result = std::int32_t(i);
    }
    text_line(ctx, visible_label(segments.back()), kFontMedium, s, pal(ctx, kText), false, 1.3f);
    end_container(ctx);
    return result;
}

} // namespace quorl
