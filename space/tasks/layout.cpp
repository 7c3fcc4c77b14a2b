/*
 * Divides a canvas into the page's rectangles with whole-pixel arithmetic. page_layout cuts the
 * strip off the bottom, insets the rest by the gap, shares the width among the columns that are
 * shown, then stacks the cards inside each one. Sums are made in 64 bits and clamped at zero, so a
 * canvas too small for its cards gives empty rectangles rather than negative sizes. The name
 * helpers turn column kinds into text and back.
 */
#include "space/tasks/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tasks {

namespace {

// Nearest integer, saturating to the 32-bit range.
std::int32_t round_px(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::round(value);
    // The limits are compared as doubles before the cast, because converting a double outside the
    // 32-bit range is undefined behaviour. NaN fails every comparison and is caught above.
    if (r >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (r <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(r);
}

std::int32_t at_least_zero(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

constexpr double kWeights[3] = {0.55, 0.25, 0.20};  // by ColumnKind

}  // namespace

std::string_view column_name(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Workstation: return "workstation";
        case ColumnKind::Processes: return "processes";
        case ColumnKind::Git: return "git";
    }
    return "workstation";
}

std::optional<ColumnKind> column_kind_from_name(std::string_view name) {
    if (name == "workstation") return ColumnKind::Workstation;
    if (name == "processes") return ColumnKind::Processes;
    if (name == "git") return ColumnKind::Git;
    return std::nullopt;
}

std::string column_order_text(const ColumnOrder& order) {
    std::string text;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0) text += ',';
        text += column_name(order[i]);
    }
    return text;
}

// One pass is enough because each position is changed at most once: with a = Git and b =
// Processes, "workstation,processes,git" becomes "workstation,git,processes". Equal kinds leave
// the order as it was.
ColumnOrder swap_columns(ColumnOrder order, ColumnKind a, ColumnKind b) {
    for (ColumnKind& kind : order) {
        if (kind == a)
            kind = b;
        else if (kind == b)
            kind = a;
    }
    return order;
}

PageLayout page_layout(core::Rect canvas, float scale, bool full_page, const ColumnOrder& order, float side_height,
                       bool no_resources, const ColumnsFilled& filled) {
    const std::int64_t X = canvas.x, Y = canvas.y, W = canvas.w, H = canvas.h;
    const std::int32_t g = round_px(kPageGap * scale);
    const std::int64_t t = std::min<std::int64_t>(round_px(kStripHeight * scale), H);
    PageLayout layout;
    layout.order = order;
    layout.strip = {canvas.x, std::int32_t(Y + H - t), canvas.w, std::int32_t(t)};
    // The top gap gives way first when the strip leaves less height than one gap.
    const std::int64_t v = std::min<std::int64_t>(g, std::max<std::int64_t>(H - t, 0));
    const std::int32_t inner_x = std::int32_t(X + g), inner_y = std::int32_t(Y + v);
    const std::int32_t inner_w = at_least_zero(W - 2 * g);
    const std::int32_t inner_h = at_least_zero(H - t - v - g);
    const core::Rect corner{inner_x, inner_y, 0, 0};
    layout.origin = corner;
    layout.content = corner;
    // Every column starts as a zero-size corner, and that is what a hidden one keeps.
    layout.columns = {corner, corner, corner};
    if (full_page) {
        layout.content = {inner_x, inner_y, inner_w, inner_h};
        return layout;
    }

    // The limit grows with the scale while the canvas is in window pixels: at scale 1.5 the git
    // column needs 1500 pixels.
    const bool git_shown = filled[std::size_t(ColumnKind::Git)] && double(W) >= double(kGitColumnMinWidth) * scale;
    const bool processes_shown = filled[std::size_t(ColumnKind::Processes)];
    ColumnKind shown[3];
    std::size_t n = 0;
    for (ColumnKind kind : order)
        if ((kind != ColumnKind::Git || git_shown) && (kind != ColumnKind::Processes || processes_shown))
            shown[n++] = kind;
    // The workstation passes the filter whatever is filled, so an order that holds it gives n of
    // at least 1 and n - 1 cannot wrap around. Dividing by the sum of the shown weights lets the
    // remaining columns share a hidden one's width.
    const std::int64_t space = std::max<std::int64_t>(inner_w - std::int64_t(n - 1) * g, 0);
    double weight_sum = 0;
    for (std::size_t i = 0; i < n; ++i) weight_sum += kWeights[std::size_t(shown[i])];
    std::int64_t x = inner_x;
    for (std::size_t i = 0; i < n; ++i) {
        // The last column takes what is left, so rounding never leaves a seam at the right edge. A
        // canvas 1016 wide at scale 1 has 984 to share: 541, 246, and the remaining 197.
        std::int64_t w;
        if (i + 1 < n)
            w = std::max<std::int64_t>(round_px(kWeights[std::size_t(shown[i])] * double(space) / weight_sum), 0);
        else
            w = std::max<std::int64_t>(std::int64_t(inner_x) + inner_w - x, 0);
        layout.columns[std::size_t(shown[i])] = {std::int32_t(x), inner_y, std::int32_t(w), inner_h};
        x += w + g;
    }

    auto below_gap = [&](std::int32_t h) { return std::max<std::int64_t>(std::int64_t(h) - g, 0); };
    if (processes_shown) {
        const core::Rect c = layout.columns[std::size_t(ColumnKind::Processes)];
        std::int64_t r;
        if (!no_resources) {
            const std::int64_t F = std::min<std::int64_t>(round_px(kResourcesHeight * scale), below_gap(c.h));
            layout.res = core::Rect{c.x, std::int32_t(c.y + c.h - F), c.w, std::int32_t(F)};
            r = below_gap(c.h) - F;
        } else {
            r = c.h;
        }
        // `r` is the height left above the resources card. With a column 600 high at scale 1,
        // resources take 144 and r is 448; code then takes 54 starting at 394, and apps get 386,
        // which leaves a gap of 8 between them.
        const std::int64_t G = std::min<std::int64_t>(round_px(kCodeHeight * scale), std::max<std::int64_t>(r - g, 0));
        layout.code = core::Rect{c.x, std::int32_t(c.y + r - G), c.w, std::int32_t(G)};
        layout.apps = core::Rect{c.x, c.y, c.w, std::int32_t(std::max<std::int64_t>(r - g, 0) - G)};
    }
    if (git_shown) {
        const core::Rect c = layout.columns[std::size_t(ColumnKind::Git)];
        // The wanted height is capped at 45 percent of the column, so the upper card keeps the
        // larger part: 270 of 600 at most. A negative wish becomes zero.
        std::int64_t S = std::min<std::int64_t>({std::int64_t(round_px(double(side_height) * scale)),
                                                 std::int64_t(std::trunc(0.45 * c.h)), below_gap(c.h)});
        S = std::max<std::int64_t>(S, 0);
        layout.side = core::Rect{c.x, std::int32_t(c.y + c.h - S), c.w, std::int32_t(S)};
        layout.control = core::Rect{c.x, c.y, c.w, std::int32_t(below_gap(c.h) - S)};
    }
    {
        const core::Rect c = layout.columns[std::size_t(ColumnKind::Workstation)];
        // The prompt takes its height first and the station gets the rest, so in a short window
        // the station is the one that shrinks to nothing.
        const std::int64_t Q = std::min<std::int64_t>(round_px(kPromptHeight * scale), below_gap(c.h));
        layout.prompt = core::Rect{c.x, std::int32_t(c.y + c.h - Q), c.w, std::int32_t(Q)};
        layout.station = core::Rect{c.x, c.y, c.w, std::int32_t(below_gap(c.h) - Q)};
    }
    return layout;
}

}  // namespace tasks
