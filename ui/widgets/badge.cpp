#include "ui/widgets/badge.h"

#include <algorithm>

#include "ui/internal.h"
#include "ui/widgets/numtext.h"
#include "ui/widgets/routines.h"

namespace quorl {
namespace {

constexpr float kBadgeHeights[3] = {22, 20, 26}; // medium, small, large
constexpr float kBadgeIconSize = 12;
constexpr float kBadgeDot = 6;
constexpr float kDefaultAvatarSize = 32;
constexpr float kMinStatusDot = 8;
constexpr std::uint32_t kAvatarBasis = 0x811C9DC2u;
constexpr std::uint32_t kFnvPrime = 0x01000193u;

Colour oklab_with(Colour c, float lightness, float chroma_scale) {
    OkLab lab = to_oklab(c);
    lab.l = lightness;
    lab.a *= chroma_scale;
    lab.b *= chroma_scale;
    return from_oklab(lab, float(alpha_of(c)) / 255.0f);
}

Colour status_colour(const Ctx& ctx, std::string_view status) {
    const auto& p = ctx.theme.palette;
    if (status == "busy") return p[kDanger];
    if (status == "away") return p[kWarning];
    if (status == "online") return p[kSuccess];
    return p[kTextMuted];
}

} // namespace

BadgeColours badge_colours(const Ctx& ctx, std::uint8_t tone, bool solid) {
    const auto& p = ctx.theme.palette;
    if (tone == kToneNeutral || tone > kToneAccent) {
        if (solid) return {p[kText], p[kBg], p[kBg]};
        return {p[kPressTint], p[kTextDim], p[kTextMuted]};
    }
    Colour t = tone_colour(ctx, tone);
    if (solid) {
        Colour content = ctx.dark ? rgba(20, 20, 22) : rgba(255, 255, 255);
        return {t, content, content};
    }
    Colour background = mix(p[kSurface], t, ctx.dark ? 0.18f : 0.12f);
    Colour content = ensure_contrast(mix(p[kText], t, ctx.dark ? 0.8f : 0.88f), background, 4.5f);
    return {background, content, t};
}

std::int32_t badge(Ctx& ctx, std::string_view text, const BadgeOptions& options) {
    BadgeColours colours = badge_colours(ctx, options.tone, options.solid);
    std::uint8_t size = options.size <= 2 ? options.size : 0;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.direction = Direction::Row;
    n.align = Align::Center;
    n.gap = 5;
    n.height = fixed(kBadgeHeights[size]);
    n.align_self = Align::Natural;
    float side = size == 1 ? 7.0f : 8.0f;
    set_padding(ctx, n, options.padding, {0, side, 0, side}, options.density);
    for (float& radius : n.radii) radius = size == 1 ? 5.0f : 6.0f;
    n.background = colours.background;
    ctx.parent_stack.push_back(node);
    if (options.dot) {
        std::int32_t dot = new_node(ctx, 0);
        Node& d = ctx.nodes[dot];
        d.width = fixed(kBadgeDot);
        d.height = fixed(kBadgeDot);
        for (float& radius : d.radii) radius = kBadgeDot / 2;
        d.background = colours.dot;
    }
    if (!options.icon.empty()) icon_node(ctx, options.icon, kBadgeIconSize, colours.content);
    text_node(ctx, text, kFontMedium, text_size(ctx, kTextSm), colours.content, false, 1.2f);
    end_container(ctx);
    ctx.last_node = node;
    return node;
}

std::uint32_t avatar_colour_index(std::string_view name) {
    std::uint32_t h = kAvatarBasis;
    for (char c : name) h = (h ^ std::uint8_t(c)) * kFnvPrime;
    if (h == 0) return 1;
    return finalise_hash(h) % 7;
}

Colour avatar_colour(const Ctx& ctx, std::string_view name) {
    const auto& p = ctx.theme.palette;
    switch (avatar_colour_index(name)) {
    case 0: return p[kHueBlue];
    case 1: return indigo_colour(ctx);
    case 2: return p[kHueTeal];
    case 3: return ctx.dark ? mix(p[kHueBlue], indigo_colour(ctx), 0.5f) : p[kHueAmber];
    case 4: return p[kHueRose];
    case 5: return p[kHueGreen];
    default: return p[kHueViolet];
    }
}

std::int32_t avatar(Ctx& ctx, std::string_view name, const AvatarOptions& options) {
    const auto& p = ctx.theme.palette;
    float size = options.size > 0 ? options.size : kDefaultAvatarSize;
    Colour h = avatar_colour(ctx, name);
    std::int32_t node = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[node];
        n.direction = Direction::Stack;
        n.align = Align::Center;
        n.justify = Justify::Center;
        n.width = fixed(size);
        n.height = fixed(size);
        n.align_self = Align::Center;
        for (float& radius : n.radii) radius = (options.square ? 0.28f : 0.5f) * size;
        if (options.image != 0) {
            set_paint(ctx, node, image_paint(options.image, 0));
        } else {
            Node& m = ctx.nodes[node];
            m.border_width = 1;
            if (ctx.dark) {
                m.background = oklab_with(h, 0.35f, 0.6f);
                m.border_colour = oklab_with(h, 0.45f, 0.6f);
            } else {
                m.background = mix(p[kSurface], h, 0.16f);
                m.border_colour = scale_alpha(h, 0.28f);
            }
        }
    }
    ctx.parent_stack.push_back(node);
    if (options.image == 0) {
        Colour ink = ctx.dark ? oklab_with(h, 0.88f, 0.7f) : mix(p[kText], h, 0.78f);
        text_node(ctx, initials(name), kFontMedium, 0.38f * size, ink, false, 1.0f);
    }
    if (!options.status.empty()) {
        float d = std::max(kMinStatusDot, 0.28f * size);
        std::int32_t dot = absolute_box(ctx, 0, size - d + 1, size - d + 1, d, d);
        Node& s = ctx.nodes[dot];
        for (float& radius : s.radii) radius = d / 2;
        s.background = status_colour(ctx, options.status);
        s.border_colour = p[kSurface];
        s.border_width = 2;
    }
    end_container(ctx);
    ctx.last_node = node;
    return node;
}

} // namespace quorl
