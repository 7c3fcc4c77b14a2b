#include "ui/widgets/button.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/spacing.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr float kPressedScale = 0.97f;
constexpr float kPressPeriod = 0.26f;  // seconds, before the motion scale
constexpr float kPressBounce = 0.12f;  // damping 1.76 ω
constexpr float kHoverTimeConstant = 0.14f;
constexpr float kFadeTimeConstant = 0.2f;
constexpr float kShadowStrength = 0.55f;
constexpr float kPressedShadowStrength = 0.2f;
constexpr float kGap = 6;
constexpr float kLinkPadding = 2;

struct SizeRow {
    SizeIndex height;
    SizeIndex text;
    float text_adjust; // added to the text size
    float icon;
    float padding;     // left and right, before the density factor
    float compact;     // height term of the Compact density
};

SizeRow size_row(std::uint8_t size) {
    switch (size) {
    case kSizeSmall: return {kHeightSm, kTextSm, 0, 14, 11, -6};
    case kSizeLarge: return {kHeightLg, kTextLg, -1, 18, 18, -8};
    default: return {kHeightMd, kTextMd, 0, 16, 14, -6};
    }
}

std::uint8_t resolved_density(const Ctx& ctx, std::uint8_t density) {
    return density == 255 ? ctx.theme.density : density;
}

} // namespace

ButtonColours button_colours(const Ctx& ctx, std::uint8_t variant, bool selected) {
    const auto& p = ctx.theme.palette;
    ButtonColours c;
    switch (variant) {
    case kButtonPrimary: {
        bool accent = has_accent(ctx);
        c.background = accent ? p[kAccent] : p[kSolid];
        c.background_hover = mix(c.background, p[kBg], 0.14f);
        c.background_pressed = mix(c.background, p[kBg], 0.06f);
        c.text = accent ? p[kOnAccent] : p[kOnSolid];
        break;
    }
    case kButtonOutline:
        c.background_hover = p[kHoverTint];
        c.background_pressed = p[kPressTint];
        c.text = p[kText];
        c.border = mix(p[kBorder], p[kBorderStrong], 0.35f);
        c.border_hover = p[kBorderStrong];
        break;
    case kButtonGhost:
        c.background = selected ? p[kPressTint] : 0;
        c.background_hover = selected ? p[kPressTint] : p[kHoverTint];
        c.background_pressed = p[kPressTint];
        c.text = p[kText];
        break;
    case kButtonDanger:
        c.background = p[kDanger];
        c.background_hover = mix(c.background, p[kBg], 0.12f);
        c.background_pressed = mix(c.background, p[kBg], 0.05f);
        c.text = ctx.dark ? rgba(26, 10, 12) : rgba(255, 255, 255);
        break;
    case kButtonLink:
        c.text = accent_text_colour(ctx);
        break;
    default: // Secondary, and Auto where no caller resolved it
        c.background = selected ? mix(p[kPressTint], p[kText], 0.1f) : scale_alpha(p[kText], 0.065f);
        c.background_hover = scale_alpha(p[kText], 0.1f);
        c.background_pressed = scale_alpha(p[kText], 0.13f);
        c.text = p[kText];
        break;
    }
    return c;
}

std::uint32_t icon_button_id(const Ctx& ctx, std::string_view icon, std::optional<std::string_view> tooltip) {
    if (!tooltip) return id_from_label(ctx, icon);
    return salted_hash(id_from_label(ctx, *tooltip), icon);
}

void focus_ring(Ctx& ctx, std::int32_t node, float amount, bool inside) {
    if (amount <= 0.01f) return;
    // A node that paints after its children already keeps that paint; the
    // ring follows it.
    PaintFn earlier;
    const Node& target = ctx.nodes[std::size_t(node)];
    if (target.paint_callback >= 0 && (target.flags & kPaintAfter)) earlier = ctx.paint_callbacks[target.paint_callback];
    set_paint(ctx, node, [amount, earlier, inside](Ctx& c, std::int32_t index) {
        if (earlier) earlier(c, index);
        const Node& n = c.nodes[std::size_t(index)];
        const Radii radii{n.radii[0], n.radii[1], n.radii[2], n.radii[3]};
        if (inside)
            paint_focus_ring_inside(c, node_rect(c, index), radii, amount);
        else
            paint_focus_ring(c, node_rect(c, index), radii, amount);
    });
    ctx.nodes[std::size_t(node)].flags |= kPaintAfter;
}

float take_focus_ring(Ctx& ctx, std::int32_t node, std::uint32_t id) {
    const float amount = state<ButtonState>(ctx, id).focus_ring;
    Node& n = ctx.nodes[std::size_t(node)];
    if (amount > 0.01f && (n.flags & kPaintAfter)) {
        n.flags &= ~kPaintAfter;
        n.paint_callback = -1;
    }
    return amount;
}

void cross_fade_icon(Ctx& ctx, std::uint32_t id, std::string_view icon, float size, Colour colour) {
    IconFadeState& s = state<IconFadeState>(ctx, id ^ kIconFadeKey);
    std::string cut = truncate_text(icon, kMaxFadeIcon);
    if (!s.has_current || s.current != cut) {
        if (s.has_current) {
            s.previous = s.current;
            s.progress = 0;
        } else {
            s.progress = 1;
        }
        s.current = std::move(cut);
        s.has_current = true;
    }
    fade_toward(ctx, s.progress, 1.0f, kFadeTimeConstant);
    const float p = s.progress;
    const std::string current = s.current, previous = s.previous;

    if (p >= 1.0f || previous.empty()) {
        icon_node(ctx, current, size, colour);
        return;
    }
    std::int32_t box = new_node(ctx, 0);
    {
        Node& b = ctx.nodes[std::size_t(box)];
        b.direction = Direction::Stack;
        b.align = Align::Center;
        b.justify = Justify::Center;
        b.width = fixed(size);
        b.height = fixed(size);
    }
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(box);
    std::int32_t out = icon_node(ctx, previous, size, colour);
    ctx.nodes[std::size_t(out)].opacity = std::max(0.001f, 1 - 1.6f * p);
    ctx.nodes[std::size_t(out)].scale = 1 - 0.45f * p;
    std::int32_t in = icon_node(ctx, current, size, colour);
    ctx.nodes[std::size_t(in)].opacity = std::max(0.001f, p);
    ctx.nodes[std::size_t(in)].scale = 0.55f + 0.45f * p;
    end_container(ctx);
}

bool button(Ctx& ctx, std::optional<std::string_view> label, std::optional<std::string_view> icon,
            const ButtonOptions& o) {
    const bool icon_only = !label && icon;
    const std::uint32_t id = icon_only ? icon_button_id(ctx, *icon, o.tooltip) : id_from_label(ctx, label.value_or(""));

    // The button's own disabled flag joins the stack only around interact.
    const bool disabled = o.disabled || ctx.disabled_depth > 0;
    const std::size_t scopes = ctx.disabled_scopes.size();
    begin_disabled(ctx, disabled);
    const Response r = interact(ctx, id, kFocusable);
    if (ctx.disabled_scopes.size() > scopes) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }

    std::uint8_t variant = o.variant;
    if (variant == kButtonAuto) variant = icon_only || ctx.toolbar_depth > 0 ? kButtonGhost : kButtonSecondary;
    ButtonColours look = button_colours(ctx, variant, o.selected);
    if (o.text_colour != 0) look.text = is_theme_marker(o.text_colour) ? resolve_theme_colour(ctx, o.text_colour) : o.text_colour;

    ButtonState motion;
    {
        ButtonState& s = state<ButtonState>(ctx, id);
        if (s.scale == 0) s.scale = 1;
        fade_toward(ctx, s.hover, r.hovered ? 1.0f : 0.0f, kHoverTimeConstant);
        fade_toward(ctx, s.focus_ring, r.focus_visible ? 1.0f : 0.0f, kHoverTimeConstant);
        spring_step(ctx, s.scale, s.scale_velocity, r.held ? kPressedScale : 1.0f, kPressPeriod, kPressBounce);
        motion = s;
    }

    const SizeRow row = size_row(o.size);
    const std::uint8_t density = resolved_density(ctx, o.density);
    float height = o.height;
    if (height <= 0) {
        height = ctx.theme.sizes[row.height];
        if (density == 0) height += row.compact;
        else if (density >= 2) height += 4;
    }
    const float label_size = (ctx.theme.sizes[row.text] + row.text_adjust) * ctx.theme.text_scale;
    // A square icon button is as wide as it is high: side padding would only
    // push the glyph off the middle, so it has none unless one is given.
    const float side = icon_only ? 0.0f : variant == kButtonLink ? kLinkPadding : row.padding;

    const std::int32_t node = new_node(ctx, id);
    {
        Node& n = ctx.nodes[std::size_t(node)];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.justify = Justify::Center;
        n.gap = kGap;
        n.height = fixed(height);
        if (icon_only) n.width = fixed(height);
        if (o.full_width) {
            n.width = fill(1);
            n.align_self = Align::Stretch;
        } else if (auto width = size_from_kind(o.width, o.width_kind)) {
            n.width = *width;
        } else {
            n.align_self = Align::Natural;
        }
        const std::array<float, 4> bases = {0, side, 0, side};
        const SideOverrides given = {o.padding_top, o.padding_right, o.padding_bottom, o.padding_left};
        for (int s = 0; s < 4; ++s)
            n.padding[s] = widget_padding(ctx, bases[std::size_t(s)], kSlotButton, s, given, density);
        for (float& radius : n.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], height / 2);
        n.background = r.held ? look.background_pressed : mix(look.background, look.background_hover, motion.hover);
        if (alpha_of(look.border) > 0) {
            n.border_colour = mix(look.border, look.border_hover, motion.hover);
            n.border_width = 1;
        }
        if (disabled) n.flags |= kDisabledLook;
        n.scale = motion.scale;
        if ((variant == kButtonPrimary || variant == kButtonDanger) && !disabled) {
            n.elevation = 1;
            n.shadow_strength = r.held ? kPressedShadowStrength : kShadowStrength;
        }
        n.flags |= kClick;
    }

    if (r.hovered) set_cursor(ctx, kCursorHand);
    else if (disabled && ctx.hovered_id == id) set_cursor(ctx, kCursorNotAllowed);

    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
    std::optional<std::string_view> leading = icon_only ? icon : o.icon ? o.icon : icon;
    if (o.loading) spinner(ctx, row.icon - 2, look.text);
    else if (leading) cross_fade_icon(ctx, id, *leading, row.icon, look.text);
    if (!icon_only) {
        std::int32_t text = text_node(ctx, visible_label(label.value_or("")), kFontMedium, label_size, look.text, false, 1.3f);
        if (!o.tooltip) tooltip_when_cut(ctx, id, text, r.hovered);
        if (o.trailing_icon) icon_node(ctx, *o.trailing_icon, row.icon, look.text);
    }
    end_container(ctx);

    // A link's underline shows hover; keyboard focus still needs its ring.
    if (variant == kButtonLink) underline_on_hover(ctx, node, motion.hover, look.text);
    focus_ring(ctx, node, motion.focus_ring);

    ctx.last_node = node;
    ctx.last_interactive_id = id;
    if (o.tooltip) {
        // The tooltip also names the button's id, whose "##" part is not shown.
        const std::string_view shown = visible_label(*o.tooltip);
        if (o.shortcut) tooltip(ctx, std::string(shown) + std::string(kShortcutSeparator) + std::string(*o.shortcut));
        else tooltip(ctx, shown);
    }
    ctx.last_node = node;
    ctx.last_interactive_id = id;
    return r.clicked && !o.loading && !disabled;
}

bool label_button(Ctx& ctx, std::string_view label, const ButtonOptions& options) {
    return button(ctx, label, std::nullopt, options);
}

bool icon_button(Ctx& ctx, std::string_view icon, const ButtonOptions& options) {
    return button(ctx, std::nullopt, icon, options);
}

void begin_toolbar(Ctx& ctx) { ++ctx.toolbar_depth; }

void end_toolbar(Ctx& ctx) {
    if (ctx.toolbar_depth > 0) --ctx.toolbar_depth;
}

} // namespace quorl
