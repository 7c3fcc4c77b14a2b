#include "ui/widgets/sharebar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ui/widgets/chartfmt.h"
#include "ui/widgets/chartvalues.h"
#include "ui/widgets/hovercard.h"

namespace quorl {
namespace {

constexpr float kLegendTop = 14;     // below the bar
constexpr float kLegendSwatch = 14;  // swatch and its space before the label
constexpr float kLegendInner = 8;    // between label and value
constexpr float kLegendSpacing = 22; // between entries on a line
constexpr float kLegendLine = 26;
constexpr float kLegendEntryHeight = 20;
constexpr float kUnknownWidth = 400;

struct LegendEntry {
    float x = 0, y = 0, width = 0, label_width = 0;
    std::string value_text;
};

struct ShareBarPaint {
    std::vector<ShareItem> items;
    std::vector<std::string> labels; // owned copies of the items' labels
    std::vector<Colour> colours;
    float total = 0;
    std::optional<std::string> pattern;
    bool hide_legend = false;
    float bar_height = kShareBarHeight;
    float grow = 1;
    std::int32_t tooltip_item = -1;
    HoverCard card;  // its area is the bar's own rectangle, known when painted
    float hover = 0;
};

Colour item_colour(const Ctx& ctx, const ShareItem& item, std::size_t position) {
    if (is_theme_marker(item.colour)) return resolve_theme_colour(ctx, item.colour);
    if (alpha_of(item.colour) != 0) return item.colour;
    return ctx.theme.palette[std::size_t(kSeries1) + position % 6];
}

float small_size(const Ctx& ctx) { return ctx.theme.sizes[kTextSm] * ctx.theme.text_scale; }

std::vector<LegendEntry> legend_layout(Ctx& ctx, std::span<const ShareItem> items, float total,
                                       std::optional<std::string_view> pattern, float x, float y, float w) {
    std::vector<LegendEntry> out;
    float cx = x, cy = y;
    const float size = small_size(ctx);
    for (const ShareItem& item : items) {
        LegendEntry e;
        e.value_text = format_chart_value(item.value, pattern) + "  " + share_text(item.value, total);
        e.label_width = text_width(ctx, kFontMedium, size, item.label, false);
        e.width = e.label_width + kLegendSwatch + kLegendInner + text_width(ctx, kFontRegular, size, e.value_text, false);
        if (cx > x && cx + e.width > x + w) {
            cx = x;
            cy += kLegendLine;
        }
        e.x = cx;
        e.y = cy;
        cx += e.width + kLegendSpacing;
        out.push_back(std::move(e));
    }
    return out;
}

float legend_height(Ctx& ctx, std::span<const ShareItem> items, float total, std::optional<std::string_view> pattern,
                    float w) {
    if (items.empty()) return 0;
    std::vector<LegendEntry> entries = legend_layout(ctx, items, total, pattern, 0, 0, w);
    return entries.back().y + kLegendEntryHeight;
}

void paint_share_bar(Ctx& ctx, Rect r, const ShareBarPaint& p) {
    std::vector<Rect> segments = share_segments(r.x, r.y, r.width, p.items, p.total, p.bar_height, p.grow);
    fill_rect(ctx, {r.x, r.y, r.width, p.bar_height}, Radii::all(p.bar_height / 2), ctx.theme.palette[kTrack]);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (p.items[i].value <= 0 || segments[i].width <= 0) continue;
        Colour c = p.colours[i];
        if (std::int32_t(i) == p.tooltip_item) c = mix(c, ctx.theme.palette[kText], 0.15f * p.hover);
        fill_rect(ctx, segments[i], Radii::all(std::min(p.bar_height / 2, segments[i].width / 2)), c);
    }
    if (!p.hide_legend) {
        std::optional<std::string_view> pattern;
        if (p.pattern) pattern = *p.pattern;
        auto entries = legend_layout(ctx, p.items, p.total, pattern, r.x, r.y + p.bar_height + kLegendTop, r.width);
        const float size = small_size(ctx);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const LegendEntry& e = entries[i];
            fill_circle(ctx, e.x + 4, e.y + kLegendEntryHeight / 2, 4, p.colours[i]);
            draw_text(ctx, kFontMedium, size, e.x + kLegendSwatch, e.y + 2, ctx.theme.palette[kText], p.labels[i], false);
            draw_text(ctx, kFontRegular, size, e.x + kLegendSwatch + e.label_width + kLegendInner, e.y + 2,
                      ctx.theme.palette[kTextDim], e.value_text, false);
        }
    }
    if (p.tooltip_item >= 0) {
        HoverCard card = p.card;
        card.area = r;
        paint_hover_card(ctx, card);
    }
}

} // namespace

std::string share_text(float value, float total) {
    if (!(total > 0)) return "0%";
    double percent = double(value) / double(total) * 100;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", percent);
    std::string text = buffer;
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    return text + "%";
}

std::vector<Rect> share_segments(float x, float y, float w, std::span<const ShareItem> items, float total,
                                 float bar_height, float scale) {
    std::ptrdiff_t positive = std::count_if(items.begin(), items.end(), [](const ShareItem& i) { return i.value > 0; });
    float gaps = float(std::max<std::ptrdiff_t>(positive - 1, 0));
    float gap = 2 * scale;
    float usable = w - 2 * gaps;
    std::vector<Rect> out;
    float cursor = x;
    for (const ShareItem& item : items) {
        float width = total > 0 && item.value > 0 ? item.value / total * usable * scale : 0;
        out.push_back({cursor, y, width, bar_height});
        if (item.value > 0) cursor += width + gap;
    }
    return out;
}

std::int32_t share_bar(Ctx& ctx, std::string_view label, std::span<const ShareItem> given, const ShareBarOptions& o) {
    // The working list the bar lays out and paints: owned labels, and values
    // below 0 taking no space and no share of the whole.
    std::vector<ChartPoint> points;
    points.reserve(given.size());
    for (const ShareItem& item : given) points.push_back({item.label, item.value, 0});
    const std::vector<ChartEntry> working = chart_values(points);
    std::vector<ShareItem> items(given.begin(), given.end());
    for (std::size_t i = 0; i < items.size(); ++i) items[i].value = working[i].value;

    const std::uint32_t id = id_from_label(ctx, label);
    const float bar_h = o.bar_height > 0 ? o.bar_height : kShareBarHeight;
    ShareBarState& st = state<ShareBarState>(ctx, id);
    spring_step(ctx, st.grow, st.grow_velocity, 1, 0.7f, 0);

    Response r = interact(ctx, id, 0);
    Rect last = rect_of(ctx, id);
    float total = 0;
    for (const ShareItem& item : items) total += item.value;

    std::int32_t hovered = -1;
    if (r.hovered && last.width > 0) {
        float px = ctx.mouse_x, py = ctx.mouse_y;
        if (py < last.y + bar_h + 6) {
            std::vector<Rect> segments = share_segments(last.x, last.y, last.width, items, total, bar_h, 1);
            for (std::size_t i = 0; i < segments.size(); ++i)
                if (items[i].value > 0 && px >= segments[i].x - 1 && px < segments[i].x + segments[i].width + 1)
                    hovered = std::int32_t(i);
        } else if (!o.hide_legend) {
            auto entries = legend_layout(ctx, items, total, o.pattern, last.x, last.y + bar_h + kLegendTop, last.width);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const LegendEntry& e = entries[i];
                if (px >= e.x && px < e.x + e.width && py >= e.y && py < e.y + kLegendEntryHeight) hovered = std::int32_t(i);
            }
        }
    }
    if (hovered >= 0) st.last_hovered = hovered;
    fade_toward(ctx, st.hover, hovered >= 0 ? 1.0f : 0.0f, 0.14f);
    st.hovered = hovered;

    float height = bar_h;
    if (!o.hide_legend) height += legend_height(ctx, items, total, o.pattern, last.width > 0 ? last.width : kUnknownWidth) + kLegendTop;

    auto paint = std::make_shared<ShareBarPaint>();
    for (std::size_t i = 0; i < items.size(); ++i) {
        paint->labels.push_back(working[i].label.value_or(std::string()));
        paint->colours.push_back(item_colour(ctx, items[i], i));
    }
    paint->items.assign(items.begin(), items.end());
    for (std::size_t i = 0; i < items.size(); ++i) paint->items[i].label = paint->labels[i];
    paint->total = total;
    if (o.pattern) paint->pattern = std::string(*o.pattern);
    paint->hide_legend = o.hide_legend;
    paint->bar_height = bar_h;
    paint->grow = st.grow;
    paint->hover = st.hover;
    std::int32_t tip = st.hover > 0.01f && st.last_hovered >= 0 && std::size_t(st.last_hovered) < items.size() ? st.last_hovered : -1;
    paint->tooltip_item = tip;
    if (tip >= 0) {
        const ShareItem& item = items[std::size_t(tip)];
        HoverCard& card = paint->card;
        if (!item.label.empty()) card.title = std::string(item.label);
        card.rows.push_back({"Value", format_chart_value(item.value, o.pattern), paint->colours[std::size_t(tip)]});
        card.rows.push_back({"Share", share_text(item.value, total), 0});
        if (card.rows.size() > kMaxTooltipRows) card.rows.resize(kMaxTooltipRows);
        card.visibility = st.hover;
        card.anchor_x = ctx.mouse_x;
        card.anchor_y = ctx.mouse_y;
    }

    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[std::size_t(node)];
    if (o.width_kind <= 1) {
        n.width = fill(o.width_kind == 1 && o.width > 0 ? o.width : 1);
        n.align_self = Align::Stretch;
    } else {
        n.width = Size{o.width, SizeKind(std::min<std::uint8_t>(o.width_kind - 1, 3))};
    }
    n.height = fixed(height);
    n.flags |= kClick;
    if (hovered >= 0) n.flags |= kPaintAfter | kOnTop;
    set_paint(ctx, node, [paint](Ctx& c, std::int32_t index) {
        const Node& m = c.nodes[std::size_t(index)];
        paint_share_bar(c, {m.x, m.y, m.w, m.h}, *paint);
    });
    ctx.last_interactive_id = id;
    ctx.last_node = node;
    return r.clicked ? hovered : -1;
}

} // namespace quorl
