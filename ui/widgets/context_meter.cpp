#include "ui/widgets/context_meter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/widgets/chartfmt.h"
#include "ui/widgets/disclosure.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/sharebar.h"

namespace quorl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kCardWidth = 260;
constexpr float kCardDelay = 0.2f;
constexpr float kRingSize = 16;

Colour series_colour(const Ctx& ctx, std::size_t index) {
    return ctx.theme.palette[kSeries1 + index % 6];
}

} // namespace

Colour context_level_colour(const Ctx& ctx, float ratio) {
    const auto& p = ctx.theme.palette;
    if (ratio >= 0.95f) return p[kDanger];
    if (ratio >= 0.8f) return p[kWarning];
    return has_accent(ctx) ? p[kAccent] : p[kText];
}

std::string_view context_warning(float ratio) {
    if (ratio >= 0.95f) return "Nearly full: older messages will be summarized.";
    if (ratio >= 0.8f) return "Filling up: consider starting a new conversation.";
    return {};
}

std::string context_percent(float ratio) { return std::to_string(long(std::lround(ratio * 100))) + "%"; }

void context_meter(Ctx& ctx, std::string_view label, float used, float limit, const ContextMeterOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t id = id_from_label(ctx, label);
    float ratio = limit > 0 ? used / limit : 0.0f;
    HoverFade& shown = state<HoverFade>(ctx, id);
    approach(ctx, shown.value, ratio, 0.3f);
    float ring_value = shown.value;
    Colour level = context_level_colour(ctx, ratio);

    Response r = interact(ctx, id, kFocusable);
    std::int32_t chip = new_node(ctx, id);
    {
        Node& c = ctx.nodes[chip];
        c.direction = Direction::Row;
        c.align = Align::Center;
        c.gap = 6;
        set_padding(ctx, c, options.padding, {4, 8, 4, 8}, options.density);
        for (float& radius : c.radii) radius = 12;
        c.align_self = Align::Natural;
        c.background = r.hovered ? p[kHoverTint] : 0;
        c.flags |= kClick;
    }
    ctx.parent_stack.push_back(chip);
    std::int32_t ring = new_node(ctx, 0);
    ctx.nodes[ring].width = fixed(kRingSize);
    ctx.nodes[ring].height = fixed(kRingSize);
    Colour track = p[kTrack];
    set_paint(ctx, ring, [track, ring_value, level](Ctx& c, std::int32_t index) {
        const Node& n = c.nodes[std::size_t(index)];
        float cx = n.x + n.w / 2, cy = n.y + n.h / 2, radius = n.w / 2 - 1.5f;
        arc(c, cx, cy, radius, 0, 2 * kPi, 2.5f, track);
        if (ring_value > 0.001f)
            arc(c, cx, cy, radius, -kPi / 2, std::min(ring_value, 1.0f) * 2 * kPi - kPi / 2, 2.5f, level);
    });
    std::int32_t percent = text_node(ctx, context_percent(ratio), kFontMedium, text_size(ctx, kTextXs), p[kTextDim],
                                     false, 1.3f);
    ctx.nodes[percent].flags |= kTabular;
    end_container(ctx);
    if (r.focus_visible) {
        focus_ring(ctx, chip, 1.0f);
    }
    ctx.last_node = chip;
    ctx.last_interactive_id = id;

    HoverCardOptions card;
    card.width = kCardWidth;
    card.open_delay = kCardDelay;
    if (hover_card(ctx, label, card)) {
        Style header;
        header.width = fill();
        header.align = Align::End;
        row(ctx, header);
        std::int32_t title = text_node(ctx, "Context", kFontMedium, text_size(ctx, kTextSm), p[kText], false, 1.3f);
        ctx.nodes[title].width = fill();
        std::string counts = format_chart_value(used) + " / " + format_chart_value(limit) + " " + std::string(options.unit);
        std::int32_t t = text_node(ctx, counts, kFontRegular, text_size(ctx, kTextXs), p[kTextMuted], false, 1.3f);
        ctx.nodes[t].flags |= kTabular;
        end_container(ctx);
        if (!options.note.empty()) text_node(ctx, options.note, kFontRegular, text_size(ctx, kTextXs), p[kTextMuted], true, 1.4f);
        if (!options.categories.empty()) {
            std::vector<ShareItem> items;
            float sum = 0;
            for (std::size_t i = 0; i < options.categories.size(); ++i) {
                const ContextCategory& c = options.categories[i];
                items.push_back({c.name, c.amount, given_colour(ctx, c.colour, series_colour(ctx, i))});
                sum += c.amount;
            }
            items.push_back({"Free", std::max(0.0f, limit - sum), track});
            ShareBarOptions bar;
            bar.bar_height = 8;
            bar.hide_legend = true;
            share_bar(ctx, "ctx-bar", items, bar);
            float small = (ctx.theme.sizes[kTextXs] + 0.5f) * ctx.theme.text_scale;
            for (std::size_t i = 0; i < options.categories.size(); ++i) {
                Style line;
                line.width = fill();
                line.gap = 8;
                line.align = Align::Center;
                row(ctx, line);
                std::int32_t swatch = new_node(ctx, 0);
                ctx.nodes[swatch].width = fixed(8);
                ctx.nodes[swatch].height = fixed(8);
                for (float& radius : ctx.nodes[swatch].radii) radius = 2.5f;
                ctx.nodes[swatch].background = items[i].colour;
                std::int32_t name = text_node(ctx, options.categories[i].name, kFontRegular, small, p[kTextDim], false, 1.4f);
                ctx.nodes[name].width = fill();
                std::int32_t amount = text_node(ctx, format_chart_value(options.categories[i].amount), kFontMedium, small,
                                                p[kText], false, 1.4f);
                ctx.nodes[amount].flags |= kTabular;
                end_container(ctx);
            }
        }
        std::string_view warning = context_warning(ratio);
        if (!warning.empty())
            text_node(ctx, warning, kFontRegular, text_size(ctx, kTextXs), ratio >= 0.95f ? p[kDanger] : p[kWarning], true,
                      1.4f);
        end_popup(ctx);
    }
    ctx.last_node = chip;
    ctx.last_interactive_id = id;
}

} // namespace quorl
