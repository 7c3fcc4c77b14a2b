// The layout solver: three walks over one tree of nodes. Widths are measured
// bottom-up; then widths are assigned top-down and heights measured on the
// way back up (so wrapped text knows its width); then heights and positions
// are given top-down, with scroll clamping, content sizes and per-id
// rectangles. All sizes are logical units.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/rounding.h"
#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

constexpr int kFillIterations = 6;
constexpr int kShrinkIterations = 3;
constexpr float kWrapSlack = 0.01f;
constexpr float kTextWrapSlack = 0.5f;
constexpr float kUnfittedTextFactor = 2.5f; // a non-wrapping text shrinks to 2.5 x its size

// Minimum wins over maximum.
float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

float inner_width(const Node& n) { return std::max(0.0f, n.w - n.padding[kLeft] - n.padding[kRight]); }
float inner_height(const Node& n) { return std::max(0.0f, n.h - n.padding[kTop] - n.padding[kBottom]); }

// Line feeds in a text, found by the library's search, which passes over
// many bytes at a time: most texts have none.
std::uint32_t line_feeds(std::string_view t) {
    std::uint32_t count = 0;
    for (std::size_t at = t.find('\n'); at != std::string_view::npos; at = t.find('\n', at + 1)) ++count;
    return count;
}

std::string_view node_text(const Ctx& ctx, const Node& n) {
    return std::string_view(ctx.text_arena).substr(n.text_start, n.text_length);
}

// Cross-axis alignment of a child: its own align_self wins unless Auto or
// Natural; Natural under Stretch places it at the start.
Align resolve_align(const Node& container, const Node& child, Align direction_default) {
    if (child.align_self != Align::Auto && child.align_self != Align::Natural) return child.align_self;
    Align a = container.align != Align::Auto ? container.align : direction_default;
    if (child.align_self == Align::Natural && a == Align::Stretch) return Align::Start;
    return a;
}

Align cross_default(Direction d) {
    switch (d) {
    case Direction::Row: return Align::Center;
    case Direction::Stack: return Align::Start;
    default: return Align::Stretch;
    }
}

bool has_wrapped_lines(const Ctx& ctx, const Node& n) {
    if (n.direction != Direction::Row || !(n.flags & kWrap) || n.first_child < 0) return false;
    for (std::int32_t c = ctx.nodes[n.first_child].next_sibling; c >= 0; c = ctx.nodes[c].next_sibling)
        if (ctx.nodes[c].flags & kLineStart) return true;
    return false;
}

std::uint32_t grid_k(const Node& n) {
    std::uint32_t k = n.computed_columns ? n.computed_columns : n.grid_columns;
    return std::max<std::uint32_t>(1, k);
}

float fixed_or_preferred_height(const Node& c) {
    return c.height.kind == SizeKind::Fixed ? c.height.value : c.pref_h;
}

// The widest word of a wrapping text: words are split at space, tab and
// line feed and measured without tabular digits.
float widest_word(Ctx& ctx, const Node& n, std::string_view text) {
    float widest = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
            if (i > start)
                widest = std::max(widest, text_width(ctx, n.font, n.font_size, text.substr(start, i - start), false));
            start = i + 1;
        }
    }
    return widest;
}

void distribute(Ctx& ctx, const Node& container, std::int32_t first, std::uint32_t count,
                float available, bool horizontal, bool allow_shrink) {
    if (count == 0) return;
    auto size_of = [&](Node& c) -> Size& { return horizontal ? c.width : c.height; };
    auto minimum_of = [&](const Node& c) { return horizontal ? c.min_w : c.min_h; };
    auto maximum_of = [&](const Node& c) { return horizontal ? c.max_w : c.max_h; };
    auto measured_min = [&](const Node& c) { return horizontal ? c.measured_min_w : c.measured_min_h; };
    auto preferred = [&](const Node& c) { return horizontal ? c.pref_w : c.pref_h; };

    // Children of a run, in sibling order; sizes kept beside them.
    thread_local std::vector<std::int32_t> run;
    thread_local std::vector<float> sizes;
    thread_local std::vector<char> frozen;
    run.clear();
    for (std::int32_t c = first; c >= 0 && run.size() < count; c = ctx.nodes[c].next_sibling) run.push_back(c);
    sizes.assign(run.size(), 0);
    frozen.assign(run.size(), 0);

    float t = available - float(run.size() - 1) * container.gap;
    float weight_sum = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        Node& c = ctx.nodes[run[i]];
        Size s = size_of(c);
        switch (s.kind) {
        case SizeKind::Fill: weight_sum += s.value > 0 ? s.value : 1; break;
        case SizeKind::Percent: sizes[i] = clampf(s.value * available / 100, minimum_of(c), maximum_of(c)); break;
        case SizeKind::Fixed: sizes[i] = clampf(s.value, minimum_of(c), maximum_of(c)); break;
        case SizeKind::Fit: sizes[i] = clampf(preferred(c), minimum_of(c), maximum_of(c)); break;
        }
    }
    auto free_space = [&] {
        float sum = 0;
        for (float s : sizes) sum += s;
        return t - sum;
    };
    float free = free_space();

    if (weight_sum > 0) {
        free = std::max(free, 0.0f);
        for (int iteration = 0; iteration < kFillIterations && weight_sum > 0; ++iteration) {
            float per = free / weight_sum;
            bool froze = false;
            for (std::size_t i = 0; i < run.size(); ++i) {
                Node& c = ctx.nodes[run[i]];
                Size s = size_of(c);
                if (s.kind != SizeKind::Fill || frozen[i]) continue;
                float weight = s.value > 0 ? s.value : 1;
                float share = per * weight;
                float lower = std::max(measured_min(c), minimum_of(c));
                float bound = share > maximum_of(c) ? maximum_of(c) : share < lower ? lower : share;
                sizes[i] = bound;
                if (bound != share) {
                    frozen[i] = 1;
                    froze = true;
                    free -= bound;
                    weight_sum -= weight;
                }
            }
            if (!froze) break;
            free = std::max(free, 0.0f);
        }
        free = free_space();
    }

    if (allow_shrink) {
        for (int iteration = 0; iteration < kShrinkIterations && free < -0.01f; ++iteration) {
            float slack = 0;
            for (std::size_t i = 0; i < run.size(); ++i) {
                Node& c = ctx.nodes[run[i]];
                SizeKind k = size_of(c).kind;
                if (k != SizeKind::Fit && k != SizeKind::Fill) continue;
                slack += std::max(0.0f, sizes[i] - std::max(measured_min(c), minimum_of(c)));
            }
            if (slack <= 0) break;
            float f = std::min(1.0f, -free / slack);
            for (std::size_t i = 0; i < run.size(); ++i) {
                Node& c = ctx.nodes[run[i]];
                SizeKind k = size_of(c).kind;
                if (k != SizeKind::Fit && k != SizeKind::Fill) continue;
                float floor = std::max(measured_min(c), minimum_of(c));
                if (sizes[i] <= floor) continue;
                float cut = (sizes[i] - floor) * f;
                sizes[i] -= cut;
                free += cut;
            }
        }
    }

    for (std::size_t i = 0; i < run.size(); ++i) (horizontal ? ctx.nodes[run[i]].w : ctx.nodes[run[i]].h) = sizes[i];
}

// Sums and maxima of children's preferred and minimum sizes along one axis.
struct ChildSizes {
    float sum_p = 0, sum_m = 0, max_p = 0, max_m = 0;
    std::uint32_t count = 0;

    void add(float p, float m) {
        sum_p += p;
        sum_m += m;
        max_p = std::max(max_p, p);
        max_m = std::max(max_m, m);
        ++count;
    }
};

void add_width(ChildSizes& sizes, const Node& ch) {
    float p, m;
    if (ch.width.kind == SizeKind::Fixed) {
        p = m = ch.width.value;
    } else {
        p = ch.width.kind == SizeKind::Percent ? 0 : ch.pref_w;
        m = ch.measured_min_w;
    }
    sizes.add(clampf(p, ch.min_w, ch.max_w), clampf(m, ch.min_w, ch.max_w));
}

void add_height(ChildSizes& sizes, const Node& ch) {
    float p, m;
    if (ch.height.kind == SizeKind::Fixed) {
        p = m = ch.height.value;
    } else if (ch.height.kind == SizeKind::Percent) {
        p = 0;
        m = ch.min_h;
    } else {
        p = ch.pref_h;
        m = ch.measured_min_h;
    }
    sizes.add(clampf(p, ch.min_h, ch.max_h), clampf(m, ch.min_h, ch.max_h));
}

void measure_height_of(Ctx& ctx, std::int32_t index, const ChildSizes& sizes);

// Columns and stacks give each child its width in the walk that goes down
// into it: the child is in the cache once, not twice.
bool widths_while_walking(const Node& n) {
    return n.direction == Direction::Column || n.direction == Direction::Stack;
}

// A leaf whose height does not depend on its width.
bool height_needs_no_width(const Node& n) {
    return n.first_child < 0 && n.first_absolute < 0 && n.direction != Direction::Grid && !(n.flags & kWrapText);
}

} // namespace

// ---- pass 1 ------------------------------------------------------------------------

void measure_widths(Ctx& ctx, std::int32_t index) {
    // Each child is added in while it is still in the cache from its own
    // measuring: a list of thousands of rows is walked once, not twice.
    // The heights of a column's or stack's leaves are measured here too when
    // none needs its width, and so is the container's: the width walk then
    // passes over them (a list of thousands of rows is walked once less).
    ChildSizes sizes, heights;
    bool heights_here = widths_while_walking(ctx.nodes[index]) && !(ctx.nodes[index].flags & kTextNode) &&
                        ctx.nodes[index].first_child >= 0;
    for (std::int32_t c = ctx.nodes[index].first_child; c >= 0; c = ctx.nodes[c].next_sibling) {
        measure_widths(ctx, c);
        add_width(sizes, ctx.nodes[c]);
        if (heights_here && height_needs_no_width(ctx.nodes[c])) {
            measure_height_of(ctx, c, ChildSizes{});
            add_height(heights, ctx.nodes[c]);
        } else {
            heights_here = false;
        }
    }
    for (std::int32_t c = ctx.nodes[index].first_absolute; c >= 0; c = ctx.nodes[c].next_sibling) measure_widths(ctx, c);
    Node& n = ctx.nodes[index];

    float d = 0, c = 0;
    if (n.flags & kTextNode) {
        std::string_view t = node_text(ctx, n);
        float r = node_text_width(ctx, index);
        float u = (n.flags & kWrapText) ? widest_word(ctx, n, t) : std::min(kUnfittedTextFactor * n.font_size, r);
        d = core::ceil_float(4 * r) / 4;
        c = core::ceil_float(4 * u) / 4;
    } else {
        const float sum_p = sizes.sum_p, sum_m = sizes.sum_m, max_p = sizes.max_p, max_m = sizes.max_m;
        const std::uint32_t count = sizes.count;
        float gaps = count >= 2 ? float(count - 1) * n.gap : 0;
        switch (n.direction) {
        case Direction::Row:
            d = sum_p + gaps;
            c = (n.flags & kWrap) ? max_m : sum_m + gaps;
            break;
        case Direction::Grid:
            if (n.grid_cell_width > 0) {
                float k = float(std::max<std::uint32_t>(1, n.grid_columns ? n.grid_columns : count));
                d = k * std::max(max_p, n.grid_cell_width) + (k - 1) * n.gap;
                c = max_m;
            } else {
                float k = float(std::max<std::uint32_t>(1, n.grid_columns));
                d = k >= 2 ? k * max_p + (k - 1) * n.gap : max_p;
                c = k >= 2 ? k * max_m + (k - 1) * n.gap : max_m;
            }
            break;
        default:
            d = max_p;
            c = max_m;
            break;
        }
        float pad = n.padding[kLeft] + n.padding[kRight];
        d += pad;
        c = pad + ((n.flags & (kScrollX | kNoMinContent)) ? 0 : c);
    }

    float e, g;
    if (n.width_hint > 0 && n.width.kind == SizeKind::Fit) {
        e = n.width_hint;
        g = (c < n.width_hint && !(n.flags & kNoShrinkW)) ? c : n.width_hint;
    } else if (n.width.kind == SizeKind::Fixed) {
        e = g = n.width.value;
    } else {
        e = d;
        g = (n.flags & kNoShrinkW) ? d : c;
    }
    n.pref_w = clampf(e, n.min_w, n.max_w);
    n.measured_min_w = clampf(std::min(g, n.pref_w), n.min_w, n.max_w);
    if (heights_here) {
        measure_height_of(ctx, index, heights);
        ctx.nodes[index].solver_marks |= kWidthsWhilePlacing;
    }
}

// ---- pass 2: widths top-down, heights measured on the way back up ------------------

namespace {

// A child of a column or stack takes its width on its own, from the
// container's inner width W.
void assign_stacked_width(const Node& n, float W, Node& ch) {
    bool scroll_x = (n.flags & kScrollX) != 0;
    Align fallback = n.direction == Direction::Stack ? Align::Start : Align::Stretch;
    bool stretched = resolve_align(n, ch, fallback) == Align::Stretch;
    float w;
    switch (ch.width.kind) {
    case SizeKind::Fit:
        if (!stretched) {
            w = scroll_x ? ch.pref_w : std::max(ch.measured_min_w, std::min(ch.pref_w, W));
            break;
        }
        [[fallthrough]];
    case SizeKind::Fill: w = scroll_x && ch.pref_w >= W ? ch.pref_w : W; break;
    case SizeKind::Percent: w = ch.width.value * W / 100; break;
    default: w = ch.width.value; break;
    }
    ch.w = clampf(w, ch.min_w, ch.max_w);
}

// Gives the children of a node their widths (a column's or stack's are left
// to the walk when `widths_while_walking` says so).
void assign_child_widths(Ctx& ctx, std::int32_t index) {
    Node& n = ctx.nodes[index];
    float W = inner_width(n);
    if (n.direction == Direction::Row && (n.flags & kWrap)) {
        std::int32_t line_first = -1;
        std::uint32_t line_count = 0;
        float line_total = 0;
        for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
            Node& ch = ctx.nodes[ci];
            float s;
            switch (ch.width.kind) {
            case SizeKind::Fill: s = std::max(ch.measured_min_w, ch.min_w); break;
            case SizeKind::Fixed: s = ch.width.value; break;
            case SizeKind::Percent: s = ch.width.value * W / 100; break;
            default: s = ch.pref_w; break;
            }
            s = clampf(s, ch.min_w, ch.max_w);
            ch.flags &= ~kLineStart;
            if (line_count > 0 && line_total + n.gap + s > W + kWrapSlack) {
                distribute(ctx, n, line_first, line_count, W, true, true);
                line_count = 0;
            }
            if (line_count == 0) {
                line_first = ci;
                line_total = s;
                ch.flags |= kLineStart;
            } else {
                line_total += n.gap + s;
            }
            ++line_count;
        }
        if (line_count > 0) distribute(ctx, n, line_first, line_count, W, true, true);
    } else if (n.direction == Direction::Row) {
        distribute(ctx, n, n.first_child, n.child_count, W, true, !(n.flags & kScrollX));
    } else if (n.direction == Direction::Grid) {
        std::uint32_t k;
        if (n.grid_cell_width > 0) {
            float fit = std::floor((n.gap + W) / (n.grid_cell_width + n.gap));
            std::uint32_t limit = std::max<std::uint32_t>(1, n.grid_columns ? n.grid_columns : n.child_count);
            k = std::uint32_t(std::clamp(fit, 1.0f, float(limit)));
        } else {
            k = std::max<std::uint32_t>(1, n.grid_columns);
        }
        n.computed_columns = k;
        float cw = std::max(0.0f, (W - n.gap * float(k - 1)) / float(k));
        for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
            Node& ch = ctx.nodes[ci];
            if (ch.width.kind == SizeKind::Fixed)
                ch.w = ch.width.value;
            else if (ch.width_hint > 0)
                ch.w = std::max(ch.measured_min_w, std::min(ch.pref_w, cw));
            else
                ch.w = cw;
        }
    } else if (!widths_while_walking(n)) {
        for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling)
            assign_stacked_width(n, W, ctx.nodes[ci]);
    }
    for (std::int32_t ci = n.first_absolute; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
        Node& ch = ctx.nodes[ci];
        ch.w = ch.width.kind == SizeKind::Fixed ? ch.width.value : ch.pref_w;
    }
}

// A node's preferred and minimum heights, from its own width (wrapped text)
// and its children's heights.
void measure_height_of(Ctx& ctx, std::int32_t index, const ChildSizes& sizes) {
    Node& n = ctx.nodes[index];

    float preferred = 0, minimum = 0;
    if (n.flags & kTextNode) {
        std::string_view t = node_text(ctx, n);
        std::uint32_t lines;
        if (n.flags & kWrapText) {
            std::vector<WrappedLine> wrapped = wrap_text_pretty(ctx, n.font, n.font_size, t, n.w + kTextWrapSlack);
            Node& m = ctx.nodes[index]; // wrap_text_pretty does not add nodes, but stay safe
            m.lines_first = std::uint32_t(ctx.wrapped_lines.size());
            m.lines_count = std::uint32_t(wrapped.size());
            ctx.wrapped_lines.insert(ctx.wrapped_lines.end(), wrapped.begin(), wrapped.end());
            lines = std::max<std::uint32_t>(1, m.lines_count);
        } else {
            lines = 1 + line_feeds(t);
        }
        Node& m = ctx.nodes[index];
        m.line_count = lines;
        preferred = minimum = float(lines) * m.font_size * m.line_height;
    } else {
        if (n.direction == Direction::Grid || has_wrapped_lines(ctx, n)) {
            bool grid = n.direction == Direction::Grid;
            std::uint32_t k = grid_k(n), in_row = 0, rows = 0;
            float row_height = 0, total = 0;
            for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
                const Node& ch = ctx.nodes[ci];
                bool starts = grid ? in_row == k || in_row == 0 : (ch.flags & kLineStart) != 0 || in_row == 0;
                if (starts && in_row > 0) {
                    total += row_height;
                    ++rows;
                    row_height = 0;
                    in_row = 0;
                }
                row_height = std::max(row_height, fixed_or_preferred_height(ch));
                ++in_row;
            }
            if (in_row > 0) {
                total += row_height;
                ++rows;
            }
            preferred = minimum = total + (rows > 1 ? float(rows - 1) * n.gap : 0.0f);
        } else {
            const float sum_p = sizes.sum_p, sum_m = sizes.sum_m, max_p = sizes.max_p, max_m = sizes.max_m;
            const std::uint32_t count = sizes.count;
            float gaps = count >= 2 ? float(count - 1) * n.gap : 0;
            if (n.direction == Direction::Column) {
                preferred = sum_p + gaps;
                minimum = sum_m + gaps;
            } else {
                preferred = max_p;
                minimum = max_m;
            }
        }
        float pad = n.padding[kTop] + n.padding[kBottom];
        preferred += pad;
        minimum = pad + ((n.flags & (kScrollY | kNoMinContent)) ? 0 : minimum);
    }
    Node& m = ctx.nodes[index];
    if (m.height.kind == SizeKind::Fixed) preferred = minimum = m.height.value;
    m.pref_h = clampf(preferred, m.min_h, m.max_h);
    m.measured_min_h = clampf(std::min(minimum, m.pref_h), m.min_h, m.max_h);
}

} // namespace

// A node's height needs only its own width and its children's heights, so it
// is measured as the width walk comes back up: one walk over the nodes where
// there were two, with the wrapped lines added in the same order.
void assign_widths(Ctx& ctx, std::int32_t index) {
    // A leaf (most are rows of text) has no children to size: only its own
    // height is measured. A grid still records its column count.
    if (const Node& leaf = ctx.nodes[index];
        leaf.first_child < 0 && leaf.first_absolute < 0 && leaf.direction != Direction::Grid) {
        measure_height_of(ctx, index, ChildSizes{});
        return;
    }
    assign_child_widths(ctx, index);
    const Node& n = ctx.nodes[index];
    if (n.solver_marks & kWidthsWhilePlacing) {
        for (std::int32_t ci = n.first_absolute; ci >= 0; ci = ctx.nodes[ci].next_sibling) assign_widths(ctx, ci);
        return;
    }
    const bool widths_here = widths_while_walking(n);
    const float W = inner_width(n);
    ChildSizes heights;
    for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
        if (widths_here) assign_stacked_width(ctx.nodes[index], W, ctx.nodes[ci]);
        assign_widths(ctx, ci);
        add_height(heights, ctx.nodes[ci]);
    }
    for (std::int32_t ci = ctx.nodes[index].first_absolute; ci >= 0; ci = ctx.nodes[ci].next_sibling) assign_widths(ctx, ci);
    measure_height_of(ctx, index, heights);
}

// ---- pass 3: heights and positions top-down --------------------------------------

namespace {

// Gives the children of a node their heights.
// A child of a scrolling column takes its height on its own.
void assign_scrolled_height(const Node& column, float H, Node& ch) {
    float h = fixed_or_preferred_height(ch);
    if (ch.height.kind == SizeKind::Fill && column.child_count == 1) h = std::max(ch.pref_h, H);
    ch.h = clampf(h, ch.min_h, ch.max_h);
}

// Heights of a scrolling column's children can be given in the walk that
// places them, when no free space is shared out (which needs them all first).
bool heights_while_placing(const Node& n) {
    return n.direction == Direction::Column && (n.flags & kScrollY) && n.justify == Justify::Start;
}

// Gives the children of a node their heights (a scrolling column's are left
// to the placing walk when `heights_while_placing` says so).
void assign_child_heights(Ctx& ctx, std::int32_t index) {
    Node& n = ctx.nodes[index];
    float H = inner_height(n);
    bool scroll_y = (n.flags & kScrollY) != 0;
    if (n.direction == Direction::Column && !scroll_y) {
        distribute(ctx, n, n.first_child, n.child_count, H, false, true);
    } else if (n.direction == Direction::Column) {
        if (!heights_while_placing(n))
            for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling)
                assign_scrolled_height(n, H, ctx.nodes[ci]);
    } else if (n.direction == Direction::Grid || has_wrapped_lines(ctx, n)) {
        bool grid = n.direction == Direction::Grid;
        std::uint32_t k = grid_k(n);
        // Walk row by row: find a row's extent, then size its members.
        std::int32_t row_first = n.first_child;
        while (row_first >= 0) {
            std::int32_t end = row_first;
            std::uint32_t in_row = 0;
            float L = 0;
            for (std::int32_t ci = row_first; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
                const Node& ch = ctx.nodes[ci];
                if (in_row > 0 && (grid ? in_row == k : (ch.flags & kLineStart) != 0)) break;
                L = std::max(L, fixed_or_preferred_height(ch));
                ++in_row;
                end = ch.next_sibling;
            }
            for (std::int32_t ci = row_first; ci != end; ci = ctx.nodes[ci].next_sibling) {
                Node& ch = ctx.nodes[ci];
                if (grid) {
                    ch.h = ch.height.kind == SizeKind::Fixed ? ch.height.value : L;
                    continue;
                }
                bool stretched = resolve_align(n, ch, Align::Center) == Align::Stretch;
                float h;
                switch (ch.height.kind) {
                case SizeKind::Fit: h = stretched ? L : ch.pref_h; break;
                case SizeKind::Fill: h = L; break;
                case SizeKind::Percent: h = ch.height.value * L / 100; break;
                default: h = ch.height.value; break;
                }
                ch.h = clampf(h, ch.min_h, ch.max_h);
            }
            row_first = end;
        }
    } else {
        bool stack = n.direction == Direction::Stack;
        for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
            Node& ch = ctx.nodes[ci];
            bool stretched = stack ? ch.align_self == Align::Stretch
                                   : resolve_align(n, ch, Align::Center) == Align::Stretch;
            float h;
            switch (ch.height.kind) {
            case SizeKind::Fill: h = scroll_y ? std::max(H, ch.pref_h) : H; break;
            case SizeKind::Fixed: h = ch.height.value; break;
            case SizeKind::Percent: h = ch.height.value * H / 100; break;
            default: h = (!stretched || scroll_y) ? ch.pref_h : H; break;
            }
            ch.h = clampf(h, ch.min_h, ch.max_h);
        }
    }
    for (std::int32_t ci = n.first_absolute; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
        Node& ch = ctx.nodes[ci];
        ch.h = ch.height.kind == SizeKind::Fixed ? ch.height.value : ch.pref_h;
    }
}

// Places the children of a node, whose own rectangle is known, and clamps
// its scroll offsets to its content. True when every child is a leaf with
// nothing left to place: no children, no scrolling, no id.
bool place_children(Ctx& ctx, std::int32_t index) {
    {
        Node& n = ctx.nodes[index];
        if (n.id != 0) {
            StateEntry& e = state_entry(ctx, n.id);
            e.x = n.x;
            e.y = n.y;
            e.width = n.w;
            e.height = n.h;
            e.rect_valid = true;
        }
    }
    Node& n = ctx.nodes[index];
    float ox = n.x + n.padding[kLeft] - n.scroll_x;
    float oy = n.y + n.padding[kTop] - n.scroll_y;
    float W = inner_width(n), H = inner_height(n);
    // The extent of the children, found while a row or column places them.
    float extent_x = 0, extent_y = 0;
    bool extent_known = false;
    bool plain_leaves = false;

    if (has_wrapped_lines(ctx, n)) {
        float line_y = oy;
        std::int32_t line_first = n.first_child;
        while (line_first >= 0) {
            std::int32_t end = -1;
            std::uint32_t i = 0;
            float widths = 0, L = 0;
            for (std::int32_t ci = line_first; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
                const Node& ch = ctx.nodes[ci];
                if (i > 0 && (ch.flags & kLineStart)) {
                    end = ci;
                    break;
                }
                widths += ch.w;
                L = std::max(L, ch.h);
                ++i;
            }
            float f = W - (widths + float(i - 1) * n.gap);
            float start = 0, extra = 0;
            if (i == 1) {
                switch (n.justify) {
                case Justify::SpaceAround:
                case Justify::Center: start = f / 2; break;
                case Justify::End: start = f; break;
                default: break;
                }
            } else if (f > 0) {
                switch (n.justify) {
                case Justify::Center: start = f / 2; break;
                case Justify::End: start = f; break;
                case Justify::SpaceBetween: extra = f / float(i - 1); break;
                case Justify::SpaceAround:
                    extra = f / float(i);
                    start = f / (2 * float(i));
                    break;
                default: break;
                }
            }
            float main = start;
            for (std::int32_t ci = line_first; ci != end; ci = ctx.nodes[ci].next_sibling) {
                Node& ch = ctx.nodes[ci];
                Align a = resolve_align(n, ch, Align::Center);
                float cross = a == Align::End ? L - ch.h : a == Align::Center ? (L - ch.h) / 2 : 0;
                ch.x = ox + main;
                ch.y = line_y + cross;
                main += ch.w + n.gap + extra;
            }
            line_y += L + n.gap;
            line_first = end;
        }
    } else if (n.direction == Direction::Row || n.direction == Direction::Column) {
        bool row_dir = n.direction == Direction::Row;
        const bool heights_here = heights_while_placing(n);
        const bool widths_here = (n.solver_marks & kWidthsWhilePlacing) != 0;
        float gap = n.gap, start = 0;
        // Free space moves children only when it is shared out.
        if (n.justify != Justify::Start) {
            float sum = 0;
            std::uint32_t count = 0;
            for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
                sum += row_dir ? ctx.nodes[ci].w : ctx.nodes[ci].h;
                ++count;
            }
            float free = (row_dir ? W : H) - (float(count > 0 ? count - 1 : 0) * gap + sum);
            if (free > 0) {
                switch (n.justify) {
                case Justify::Center: start = free / 2; break;
                case Justify::End: start = free; break;
                case Justify::SpaceBetween:
                    if (count > 1) gap += free / float(count - 1);
                    break;
                case Justify::SpaceAround:
                    if (count > 0) {
                        gap += free / float(count);
                        start = free / (2 * float(count));
                    }
                    break;
                default: break;
                }
            }
        }
        float cross_size = row_dir ? H : W;
        float main = start;
        bool in_order = !row_dir && gap >= 0;
        plain_leaves = true;
        for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
            Node& ch = ctx.nodes[ci];
            if (widths_here) assign_stacked_width(n, W, ch);
            if (heights_here) assign_scrolled_height(n, H, ch);
            in_order = in_order && ch.w > 0 && ch.h > 0 && !(ch.flags & kOnTop);
            plain_leaves = plain_leaves && ch.first_child < 0 && ch.first_absolute < 0 && ch.id == 0 &&
                           !(ch.flags & (kScrollX | kScrollY));
            Align a = resolve_align(n, ch, cross_default(n.direction));
            float child_cross = row_dir ? ch.h : ch.w;
            float cross = a == Align::Center ? (cross_size - child_cross) / 2
                          : a == Align::End  ? cross_size - child_cross
                                             : 0;
            if (row_dir) {
                ch.x = ox + main;
                ch.y = oy + cross;
                main += ch.w + gap;
            } else {
                ch.x = ox + cross;
                ch.y = oy + main;
                main += ch.h + gap;
            }
            extent_x = std::max(extent_x, ch.x + ch.w - ox);
            extent_y = std::max(extent_y, ch.y + ch.h - oy);
        }
        extent_known = true;
        n.solver_marks = in_order ? std::uint8_t(n.solver_marks | kOrderedChildren)
                                  : std::uint8_t(n.solver_marks & ~kOrderedChildren);
    } else if (n.direction == Direction::Stack) {
        const bool widths_here = (n.solver_marks & kWidthsWhilePlacing) != 0;
        for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
            Node& ch = ctx.nodes[ci];
            if (widths_here) assign_stacked_width(n, W, ch);
            Align a = (ch.align_self != Align::Auto && ch.align_self != Align::Natural) ? ch.align_self : n.align;
            ch.x = a == Align::End ? ox + W - ch.w : a == Align::Center ? ox + (W - ch.w) / 2 : ox;
            ch.y = n.justify == Justify::End      ? oy + H - ch.h
                   : n.justify == Justify::Center ? oy + (H - ch.h) / 2
                                                  : oy;
        }
    } else {
        std::uint32_t k = grid_k(n), i = 0;
        float pitch = (W - float(k - 1) * n.gap) / float(k) + n.gap;
        float row_y = oy, row_height = 0;
        for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling, ++i) {
            Node& ch = ctx.nodes[ci];
            if (i > 0 && i % k == 0) {
                row_y += row_height + n.gap;
                row_height = 0;
            }
            ch.x = ox + float(i % k) * pitch;
            ch.y = row_y;
            row_height = std::max(row_height, ch.h);
        }
    }

    if (!extent_known) {
        for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
            const Node& ch = ctx.nodes[ci];
            extent_x = std::max(extent_x, ch.x + ch.w - ox);
            extent_y = std::max(extent_y, ch.y + ch.h - oy);
        }
    }
    const float content_w = extent_x + n.padding[kLeft] + n.padding[kRight];
    const float content_h = extent_y + n.padding[kTop] + n.padding[kBottom];

    if (n.flags & (kScrollX | kScrollY)) {
        float back_x = std::max(0.0f, n.scroll_x - std::max(0.0f, content_w - n.w));
        float back_y = std::max(0.0f, n.scroll_y - std::max(0.0f, content_h - n.h));
        if (back_x > 0 || back_y > 0) {
            for (std::int32_t ci = n.first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
                ctx.nodes[ci].x += back_x;
                ctx.nodes[ci].y += back_y;
            }
            n.scroll_x -= back_x;
            n.scroll_y -= back_y;
        }
        std::uint32_t id = n.id;
        float cw = content_w, chh = content_h, vw = n.w, vh = n.h, sx = n.scroll_x, sy = n.scroll_y;
        ScrollState& st = state<ScrollState>(ctx, id);
        st.content_width = cw;
        st.content_height = chh;
        st.viewport_width = vw;
        st.viewport_height = vh;
        if (back_x > 0) {
            st.offset_x = sx;
            st.target_x = std::min(st.target_x, sx);
        }
        if (back_y > 0) {
            st.offset_y = sy;
            st.target_y = std::min(st.target_y, sy);
        }
    }
    return plain_leaves;
}

} // namespace

// Placing a node's children needs their heights and its own place only, so
// heights and positions are given in one walk.
void place(Ctx& ctx, std::int32_t index) {
    // A leaf that does not scroll has nothing to place: only its rectangle
    // is recorded for its id.
    if (const Node& leaf = ctx.nodes[index];
        leaf.first_child < 0 && leaf.first_absolute < 0 && !(leaf.flags & (kScrollX | kScrollY))) {
        if (leaf.id != 0) {
            StateEntry& e = state_entry(ctx, leaf.id);
            const Node& n = ctx.nodes[index];
            e.x = n.x;
            e.y = n.y;
            e.width = n.w;
            e.height = n.h;
            e.rect_valid = true;
        }
        return;
    }
    assign_child_heights(ctx, index);
    // Leaves with nothing to place are passed over: a long list's rows are.
    if (!place_children(ctx, index))
        for (std::int32_t ci = ctx.nodes[index].first_child; ci >= 0; ci = ctx.nodes[ci].next_sibling) place(ctx, ci);
    for (std::int32_t ci = ctx.nodes[index].first_absolute; ci >= 0; ci = ctx.nodes[ci].next_sibling) {
        Node& ch = ctx.nodes[ci];
        const Node& p = ctx.nodes[index];
        if (ch.anchor >= 0) {
            ch.x = ch.abs_x + ctx.nodes[ch.anchor].x;
            ch.y = ch.abs_y + ctx.nodes[ch.anchor].y;
        } else {
            ch.x = ch.abs_x + p.x - p.scroll_x;
            ch.y = ch.abs_y + p.y - p.scroll_y;
        }
        place(ctx, ci);
    }
}

void layout_tree(Ctx& ctx, std::int32_t root, float x, float y, float width, float height) {
    measure_widths(ctx, root);
    ctx.nodes[root].x = x;
    ctx.nodes[root].y = y;
    ctx.nodes[root].w = width;
    assign_widths(ctx, root);
    ctx.nodes[root].h = height;
    place(ctx, root);
}

} // namespace quorl
