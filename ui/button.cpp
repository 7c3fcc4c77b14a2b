#include "ui/button.h"

#include <algorithm>

#include "ui/overlay.h"
#include "ui/spacing.h"

namespace quorl {
namespace {

constexpr float kIconSize = 14;
constexpr float kDensityStep = 4; // height lost (compact) or gained (comfortable)

float button_height(const Ctx& ctx, std::uint8_t size, std::uint8_t density) {
    SizeIndex index = size == 1 ? kHeightSm : size == 2 ? kHeightLg : kHeightMd;
    float h = ctx.theme.sizes[index];
    if (density == 0) return h - kDensityStep;
    if (density >= 2) return h + kDensityStep;
    return h;
}

} // namespace

ButtonColours button_colours(const Ctx& ctx, std::uint8_t variant, bool selected) {
    const auto& p = ctx.theme.palette;
    ButtonColours c;
    switch (variant) {
    case kButtonPrimary:
        c = {p[kAccent], p[kAccentHover], mix(p[kAccent], p[kBg], 0.1f), p[kOnAccent], 0};
        break;
    case kButtonGhost:
        c = {0, p[kHoverTint], p[kPressTint], p[kText], 0};
        break;
    case kButtonOutline:
        c = {0, p[kHoverTint], p[kPressTint], p[kText], p[kBorderStrong]};
        break;
    case kButtonDanger:
        c = {p[kDanger], mix(p[kDanger], p[kBg], 0.12f), mix(p[kDanger], p[kBg], 0.05f),
             ctx.dark ? hex(0x1a0a0c) : hex(0xffffff), 0};
        break;
    default:
        c = {p[kSurface], mix(p[kSurface], p[kText], 0.06f), mix(p[kSurface], p[kText], 0.1f), p[kText], p[kBorder]};
        break;
    }
    if (selected) c.background = c.pressed;
    return c;
}

ButtonResult button(Ctx& ctx, std::optional<std::string_view> label, std::optional<std::string_view> icon,
                    const ButtonOptions& options) {
    ButtonResult result;
    std::string_view id_source = label ? *label : options.tooltip ? *options.tooltip : icon ? *icon : "button";
    result.id = id_from_label(ctx, id_source);
    std::uint8_t density = effective_density(ctx, options.density);
    std::uint8_t variant = options.variant == kButtonDefault ? std::uint8_t(kButtonSecondary) : options.variant;

    std::size_t scopes = ctx.disabled_scopes.size();
    if (options.disabled) begin_disabled(ctx, true);
    bool disabled = ctx.disabled_depth > 0;
    result.response = interact(ctx, result.id, kFocusable);
    const Response& r = result.response;

    ButtonColours colours = button_colours(ctx, variant, options.selected);
    Colour fill_colour = r.held ? colours.pressed : r.hovered ? colours.hovered : colours.background;

    std::int32_t node = new_node(ctx, result.id);
    Node& n = ctx.nodes[node];
    n.direction = Direction::Row;
    n.align = Align::Center;
    n.justify = Justify::Center;
    n.gap = 6;
    n.height = fixed(button_height(ctx, options.size, density));
    float side = options.size == 1 ? 8.0f : options.size == 2 ? 16.0f : 12.0f;
    if (!label) side = 6;
    n.padding[kLeft] = widget_padding(ctx, side, kSlotButton, kLeft, {}, options.density);
    n.padding[kRight] = widget_padding(ctx, side, kSlotButton, kRight, {}, options.density);
    for (float& radius : n.radii) radius = ctx.theme.sizes[kRadiusMd];
    n.background = fill_colour;
    n.border_colour = colours.border;
    n.border_width = alpha_of(colours.border) > 0 ? 1.0f : 0.0f;
    n.flags |= kClick;
    if (disabled) n.opacity = 0.45f;
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);

    Colour icon_colour = options.icon_colour ? *options.icon_colour : colours.content;
    if (is_theme_marker(icon_colour)) icon_colour = resolve_theme_colour(ctx, icon_colour);
    float text_size = ctx.theme.sizes[kTextMd] * ctx.theme.size_scale;
    if (options.leading_icon) text(ctx, *options.leading_icon, kFontIcons, kIconSize, icon_colour, false);
    if (label) text(ctx, visible_label(*label), kFontMedium, text_size, colours.content, false);
    else if (icon) text(ctx, *icon, kFontIcons, kIconSize, icon_colour, false);
    if (options.trailing_icon) text(ctx, *options.trailing_icon, kFontIcons, kIconSize, icon_colour, false);
    end_container(ctx);

    if (ctx.disabled_scopes.size() > scopes) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }
    ctx.last_node = node;
    ctx.last_interactive_id = result.id;
    if (r.hovered && !disabled) set_cursor(ctx, kCursorHand);
    if (options.tooltip) tooltip(ctx, *options.tooltip);
    result.clicked = r.clicked && !disabled;
    result.node = node;
    return result;
}

} // namespace quorl
