#include "ui/widgets/painters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorl {
namespace {

constexpr float kRingOutset = 3;
constexpr float kRingWidth = 2;
constexpr float kNavRadius = 10;
constexpr std::uint8_t kSheenAlpha = 0x30;

Colour palette(const Ctx& ctx, PaletteIndex index) { return ctx.theme.palette[index]; }

Colour times_alpha(Colour c, float k) {
    float a = std::round(float(alpha_of(c)) * std::clamp(k, 0.0f, 1.0f));
    return with_alpha(c, std::uint8_t(a));
}

Rect grown(Rect r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

Radii grown(Radii r, float by) {
    return {r.top_left + by, r.top_right + by, r.bottom_right + by, r.bottom_left + by};
}

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string month_name(int month) {
    if (month < 1 || month > 12) return std::to_string(month);
    return kMonths[std::size_t(month - 1)];
}

} // namespace

Rect node_rect(const Ctx& ctx, std::int32_t node) {
    const Node& n = ctx.nodes[std::size_t(node)];
    return {n.x, n.y, n.w, n.h};
}

void paint_focus_ring(Ctx& ctx, Rect rect, Radii radii, float amount) {
    bordered_rect(ctx, grown(rect, kRingOutset), grown(radii, kRingOutset), 0,
                  times_alpha(palette(ctx, kFocusRing), amount), kRingWidth);
}

void paint_focus_ring_inside(Ctx& ctx, Rect rect, Radii radii, float amount) {
    bordered_rect(ctx, rect, radii, 0, times_alpha(palette(ctx, kFocusRing), amount), kRingWidth);
}

Rect scrollbar_thumb(Rect r, const ScrollbarPaint& bar) {
    if (!bar.scrollable) return {};
    float t = bar.horizontal ? r.height : r.width;
    float length = (bar.horizontal ? r.width : r.height) - 4;
    float k = std::max(std::min(bar.min_thumb, length), std::clamp(bar.visible_fraction, 0.0f, 1.0f) * length);
    float o = (length - k) * std::clamp(bar.position, 0.0f, 1.0f) + 2;
    if (bar.horizontal) return {r.x + o, r.y + 2, k, t - 4};
    return {r.x + 2, r.y + o, t - 4, k};
}

void paint_scrollbar(Ctx& ctx, Rect r, const ScrollbarPaint& bar) {
    float t = bar.horizontal ? r.height : r.width;
    fill_rect(ctx, r, Radii::all(t / 2), times_alpha(palette(ctx, kTrack), 0.55f + 0.45f * bar.hover));
    if (!bar.scrollable) return;
    Rect thumb = scrollbar_thumb(r, bar);
    fill_rect(ctx, thumb, Radii::all((t - 4) / 2),
              times_alpha(palette(ctx, kText), 0.3f + 0.12f * bar.hover + 0.18f * bar.drag));
}

void paint_day_cell(Ctx& ctx, Rect r, const DayCellPaint& cell) {
    if (cell.in_range) {
        float round = (r.height - 2) / 2;
        Radii radii{cell.range_starts ? round : 0, cell.range_ends ? round : 0, cell.range_ends ? round : 0,
                    cell.range_starts ? round : 0};
        fill_rect(ctx, {r.x, r.y + 1, r.width, r.height - 2}, radii, cell.range);
    }
    float s = std::min(r.width, r.height);
    Rect disc{r.x + (r.width - s) / 2 + 1, r.y + (r.height - s) / 2 + 1, std::max(0.0f, s - 2),
              std::max(0.0f, s - 2)};
    Radii round = Radii::all(s / 2 - 1);
    if (cell.selected) {
        fill_rect(ctx, disc, round, cell.selected_colour);
        return;
    }
    if (cell.hover > 0.01f) fill_rect(ctx, disc, round, times_alpha(cell.hover_colour, cell.hover));
    if (cell.today) bordered_rect(ctx, disc, round, 0, cell.today_colour, 1);
}

std::string date_range_label(const DateRange& d) {
    if (d.start_year == 0) return {};
    std::string start = month_name(d.start_month) + " " + std::to_string(d.start_day);
    std::string end = month_name(d.end_month) + " " + std::to_string(d.end_day);
    if (d.end_year == 0) return start + ", " + std::to_string(d.start_year);
    if (d.start_year == d.end_year) return start + " \u2013 " + end + ", " + std::to_string(d.end_year);
    return start + ", " + std::to_string(d.start_year) + " \u2013 " + end + ", " + std::to_string(d.end_year);
}

void paint_step_circle(Ctx& ctx, Rect r, std::int32_t step_state) {
    Radii round = Radii::all(r.width / 2);
    if (step_state == kStepDone) {
        fill_rect(ctx, r, round, palette(ctx, kSolid));
        check_mark(ctx, grown(r, -3), 1, 1.8f, palette(ctx, kOnSolid));
    } else if (step_state == kStepCurrent) {
        bordered_rect(ctx, r, round, palette(ctx, kSurface), palette(ctx, kSolid), 1.5f);
    } else {
        bordered_rect(ctx, r, round, palette(ctx, kSurface), palette(ctx, kBorderStrong), 1);
    }
}

void paint_nav_indicator(Ctx& ctx, std::int32_t node, Colour colour) {
    const Node& n = ctx.nodes[std::size_t(node)];
    if (n.anchor < 0) return;
    float width = ctx.nodes[std::size_t(n.anchor)].w;
    fill_rect(ctx, {n.x, n.y, width, n.h}, Radii::all(kNavRadius), resolve_theme_colour(ctx, colour));
}

void paint_grid_check(Ctx& ctx, Rect r, float check, float mixed) {
    Rect box{r.x, r.y, 16, 16};
    float amount = std::clamp(std::max(check, mixed), 0.0f, 1.0f);
    bordered_rect(ctx, box, Radii::all(5), mix(palette(ctx, kSurface), palette(ctx, kSolid), amount),
                  mix(palette(ctx, kBorderStrong), palette(ctx, kSolid), amount), 1);
    if (check < 0.5f && mixed > 0.01f) {
        fill_rect(ctx, {box.x + 4, box.y + 7.25f, 8, 1.5f}, Radii::all(0.75f), times_alpha(palette(ctx, kOnSolid), mixed));
    } else if (check > 0.02f) {
        check_mark(ctx, grown(box, -3.5f), check, 1.6f, palette(ctx, kOnSolid));
    }
}

void top_sheen(Ctx& ctx, Rect r, Radii radii, float strength) {
    if (strength <= 0.01f || r.height < 2) return;
    Colour top = with_alpha(0xFFFFFFu, std::uint8_t(std::round(float(kSheenAlpha) * std::min(strength, 1.0f))));
    push_clip(ctx, {r.x, r.y, r.width, r.height / 2});
    gradient_rect(ctx, r, radii, top, with_alpha(0xFFFFFFu, 0));
    pop_clip(ctx);
}

} // namespace quorl
