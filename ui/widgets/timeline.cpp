#include "ui/widgets/timeline.h"

#include <cmath>

#include "ui/widgets/labels.h"

namespace quorl {
namespace {

constexpr float kRailWidth = 28;
constexpr float kDotSize = 28;
constexpr float kConnectorMin = 12;
constexpr std::string_view kIconDot = "\xEE\x91\x8F"; // U+E44F
constexpr float kDefaultSweeps = 0.6f;

} // namespace

void timeline_entry(Ctx& ctx, std::string_view title, const TimelineEntryOptions& options) {
    const auto& p = ctx.theme.palette;
    bool neutral = options.tone == kToneNeutral || options.tone > kToneAccent;
    Colour tone = tone_colour(ctx, options.tone);

    std::int32_t entry = new_node(ctx, 0);
    ctx.nodes[entry].direction = Direction::Row;
    ctx.nodes[entry].align = Align::Stretch;
    ctx.nodes[entry].gap = 14;
    ctx.nodes[entry].width = fill();
    ctx.parent_stack.push_back(entry);

    std::int32_t rail = new_node(ctx, 0);
    {
        Node& r = ctx.nodes[rail];
        r.width = fixed(kRailWidth);
        r.align = Align::Center;
        r.gap = 4;
        r.padding[kBottom] = options.last ? 0 : side_padding(ctx, {}, kBottom, 4, options.density);
    }
    ctx.parent_stack.push_back(rail);
    std::int32_t dot = new_node(ctx, 0);
    {
        Node& d = ctx.nodes[dot];
        d.direction = Direction::Stack;
        d.align = Align::Center;
        d.justify = Justify::Center;
        d.width = fixed(kDotSize);
        d.height = fixed(kDotSize);
        for (float& r : d.radii) r = kDotSize / 2;
        d.border_width = 1;
        d.background = neutral ? p[kSunken] : mix(p[kSurface], tone, ctx.dark ? 0.22f : 0.12f);
        d.border_colour = neutral ? p[kBorder] : mix(p[kBorder], tone, 0.25f);
    }
    ctx.parent_stack.push_back(dot);
    icon_node(ctx, options.icon.empty() ? kIconDot : options.icon, 14, tone);
    end_container(ctx);
    if (!options.last) {
        std::int32_t line = new_node(ctx, 0);
        Node& l = ctx.nodes[line];
        l.width = fixed(1);
        l.height = fill();
        l.min_h = kConnectorMin;
        l.align_self = Align::Center;
        l.background = ctx.dark ? mix(p[kBorder], p[kBorderStrong], 0.45f) : p[kBorder];
    }
    end_container(ctx); // rail

    std::int32_t content = new_node(ctx, 0);
    ctx.nodes[content].width = fill();
    ctx.nodes[content].gap = 3;
    set_padding(ctx, ctx.nodes[content], options.padding, {4, 0, options.last ? 0.0f : 18.0f, 0}, options.density);
    ctx.parent_stack.push_back(content);
    std::int32_t heading_row = new_node(ctx, 0);
    ctx.nodes[heading_row].direction = Direction::Row;
    ctx.nodes[heading_row].gap = 8;
    ctx.nodes[heading_row].width = fill();
    ctx.parent_stack.push_back(heading_row);
    std::int32_t t = text_node(ctx, title, kFontMedium, text_size(ctx, kTextMd), p[kText], true, 1.4f);
    ctx.nodes[t].width = fill();
    if (!options.time.empty()) text_node(ctx, options.time, kFontRegular, text_size(ctx, kTextSm), p[kTextMuted], false, 1.6f);
    end_container(ctx);
    if (!options.body.empty()) quorl::text(ctx, options.body, kFontRegular, text_size(ctx, kTextMd), p[kTextDim], true);
    end_container(ctx); // content
    end_container(ctx); // entry
    ctx.last_node = entry;
}

std::int32_t shimmer_text(Ctx& ctx, std::string_view text, const ShimmerTextOptions& options) {
    const auto& p = ctx.theme.palette;
    Colour colour = given_colour(ctx, options.colour, p[kTextMuted]);
    float base = options.size > 0 ? options.size : ctx.theme.sizes[kTextMd];
    float size = base * ctx.theme.text_scale;
    std::int32_t font = std::int32_t(std::min<std::uint32_t>(options.style, kFontIcons));
    std::int32_t node = quorl::text(ctx, text, font, size, colour, !options.no_wrap);
    if (auto w = size_from_kind(options.width, options.width_kind)) ctx.nodes[node].width = *w;
    if (ctx.theme.motion_scale <= 0) {
        ctx.nodes[node].text_colour = mix(colour, p[kText], 0.35f);
        return node;
    }
    double period = 1.0 / double(options.speed > 0 ? options.speed : kDefaultSweeps);
    float phase = float(std::fmod(ctx.time, period) / period);
    Shimmer band = shimmer(node, 1.6f * size, phase, ctx.dark ? rgba(255, 255, 255) : p[kText]);
    set_text_paint(ctx, node, [band](Ctx& c, std::uint32_t, float x, float, float&, Colour glyph) {
        return band.at(c, x, glyph);
    });
    ctx.repaint_requested = true;
    return node;
}

void copy_to_clipboard(Ctx& ctx, std::string_view text) {
    if (ctx.clipboard_hook) ctx.clipboard_hook->set_clipboard_text(std::string(text));
}

} // namespace quorl
