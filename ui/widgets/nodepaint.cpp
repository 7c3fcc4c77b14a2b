// The node editor's three painters: the background (wheel region, dot grid
// and every edge with its markers, label and bend handle), one node box
// (frame, title bar and port dots) and the top layer (the wire being
// dragged, the selection box, the focus ring and the minimap). They run at
// paint time on the frame's records; only the overlay writes back, where
// the minimap went.
#include <algorithm>
#include <cmath>

#include "ui/internal.h"
#include "ui/widgets/nodegraph.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr float kQuarterTurn = 1.57079633f;
// In graph units: paint_node_box multiplies it by the zoom, so at zoom 0.5 the bar is 17 high.
constexpr float kTitleBar = 34;
// Screen units at full size. paint_minimap may halve the width and height, but the margin stays as
// it is.
constexpr float kMinimapWidth = 168, kMinimapHeight = 108, kMinimapMargin = 12;
constexpr float kWheelContentSlack = 1000000;

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, float s) { return {a.x * s, a.y * s}; }

Rect grown(Rect r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// The first port of the frame with the id.
const PortGeometry* port_in(const NodeEditorFrame& f, std::uint32_t id) {
    // The index must be sorted by (port id, position). Searching for {id, 0} lands on the id's
    // lowest position: with {5, 2} and {5, 7} stored, id 5 gives ports[2]. An id that is not there
    // gives null, which callers have to test for.
    auto it = std::lower_bound(f.port_index.begin(), f.port_index.end(), std::pair<std::uint32_t, std::uint32_t>{id, 0});
    if (it == f.port_index.end() || it->first != id) return nullptr;
    return &f.ports[it->second];
}

// The eight tag colours of nodes, ports and edges.
Colour tag_colour(const Ctx& ctx, std::uint8_t kind) {
    static constexpr PaletteIndex kTags[8] = {kHueBlue, kSuccess, kWarning,    kDanger,
                                               kHueViolet, kHueTeal, kHueMagenta, kAccent};
    // Kinds count from 1, and the clamp keeps the index in range: 0 gives the same blue as 1, and
    // 9 the same accent as 8. Where 0 means "no tag", the caller tests for it first.
    return ctx.theme.palette[kTags[std::clamp<int>(kind, 1, 8) - 1]];
}

// A tag from 1 to 8 wins over the type. Without one, positive types cycle through six series
// colours, so type 7 looks like type 1; this needs the six palette entries to follow kSeries1
// without a gap.
Colour port_colour(const Ctx& ctx, std::uint8_t kind, std::int32_t type) {
    if (kind >= 1 && kind <= 8) return tag_colour(ctx, kind);
    if (type <= 0) return ctx.theme.palette[kTextMuted];
    return ctx.theme.palette[kSeries1 + (type - 1) % 6];
}

void circle(Ctx& ctx, Point c, float r, Colour fill, Colour border, float width) {
    bordered_rect(ctx, {c.x - r, c.y - r, 2 * r, 2 * r}, Radii::all(r), fill, border, width);
}

// The pan origin as this frame lays the editor out: the next frame's input
// judges on exactly this.
Point paint_pan_origin(const Ctx& ctx, const NodeEditorFrame& f) {
    // The difference of the two origins is the pan inside the editor; adding it to the node's
    // current place follows the editor if it has moved. With pan_origin.x 150, origin.x 100 and
    // the node now at 110, the result is 160.
    const Node& n = ctx.nodes[std::size_t(f.layout_node)];
    return {n.x + f.pan_origin.x - f.origin.x, n.y + f.pan_origin.y - f.origin.y};
}

// The line scales with the zoom only in the middle range: it stays at 1.1 below a zoom of about
// 0.63 and at 3 above about 1.71.
float edge_width(float z) { return std::clamp(1.75f * z, 1.1f, 3.0f); }

// Both positions are lengths along the line, so the arrow takes its direction from the stretch it
// covers, even on a curve. The tip may lie before or after the back, which lets one function serve
// both ends of an edge.
void draw_arrow(Ctx& ctx, std::span<const Point> line, float tip_at, float back_at, float half, Colour colour) {
    const Point tip = point_at_length(line, tip_at), behind = point_at_length(line, back_at);
    Point d = tip - behind;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Two equal points give no direction, and the division below would be by zero.
    if (len <= 0) return;
    d = d * (1 / len);
    const Point side{-d.y * half, d.x * half};
    const Point points[3] = {tip, behind + side, behind - side};
    fill_polygon(ctx, points, colour);
}

// Compares the bounding box of the segment with the view. True means that nothing can show; false
// may still be a diagonal that passes a corner unseen, which costs one needless draw.
bool outside(Point a, Point b, Rect visible, float margin) {
    return std::max(a.x, b.x) < visible.x - margin || std::min(a.x, b.x) > visible.x + visible.width + margin ||
           std::max(a.y, b.y) < visible.y - margin || std::min(a.y, b.y) > visible.y + visible.height + margin;
}

// The route is worked out once and everything else is placed by length along it: first the line,
// shortened to make room for markers, then the markers, the label and the bend handle, each over
// what came before.
void paint_edge(Ctx& ctx, const NodeEditorFrame& f, const EdgeGeometry& e, const PortGeometry& out,
                const PortGeometry& in, Point pan, Rect visible) {
    const NodeEditorState& st = *f.state;
    const auto& pal = ctx.theme.palette;
    const float z = f.zoom;
    const EdgeRoute route = route_edge(z, pan, e, out, in);
    const std::span<const Point> line = route.points;
    const float length = polyline_length(line);
    // The stored edge id counts only while edge_selected is set.
    const bool selected = st.edge_selected && st.selected_edge == e.edge_id;

    Colour colour = pal[kAccent];
    if (!selected) {
        float k = 0.85f;
        if (f.options.dim_unrelated_edges) {
            auto related = [&](std::uint32_t node) {
                return st.is_selected(node) || (st.highlight_set && st.highlighted_node == node);
            };
            // One selected or highlighted end node is enough to keep the edge strong. With dimming
            // on and neither end related, it fades to a tenth.
            k = related(out.node_id) || related(in.node_id) ? 0.85f : 0.1f;
        }
        // The output port decides the colour, whatever the type or tag of the input port.
        colour = scale_alpha(port_colour(ctx, out.colour_kind, out.type), k);
    }
    const float width = edge_width(z) + (selected ? 0.5f : 0);
    const float arrow = std::max(6.0f, 9 * z), half = std::max(3.0f, 4.5f * z);
    // The first term of gap is the radius paint_port gives a port dot that is not hovered, so a
    // marker begins 1.5 beyond the dot. Change the two together.
    const float gap = std::max(2.5f, 4.5f * z) + 1.5f, dot = std::max(2.5f, 3.4f * z);

    float start = 0, end = length;
    // Markers need room at both ends and 4 units between them. At zoom 1 the arrow is 9 and the
    // gap 6, so an edge of 34 or less is drawn as a plain line over its full length.
    const bool markers = length > 2 * (arrow + gap) + 4;
    if (markers) {
        // The line starts half a unit inside the arrow's base, so no seam shows: at zoom 1 the
        // arrow covers 6 to 15 and the line begins at 14.5. For a round marker it starts at the
        // marker's centre, 9.4.
        if (e.start_marker == kMarkerArrow)
            start = arrow + gap - 0.5f;
        else if (e.start_marker != kMarkerNone)
            start = gap + dot;
        // The same from the far end: an edge of length 100 at zoom 1 has its arrow base at 85 and
        // its line ends at 85.5.
        if (e.end_marker == kMarkerArrow)
            end = length - gap - arrow + 0.5f;
        else if (e.end_marker != kMarkerNone)
            end = length - gap - dot;
    }
    if (end > start) {
        if (e.dashed) {
            const float dash = std::max(4.0f, 7 * z), space = std::max(3.0f, 5 * z);
            PolylineWalk walk(line);
            for (float s = start; s < end; s += dash + space) {
                // Braces evaluate from left to right, so the walk is asked for distances that
                // never go back. The points are taken before the visibility test, and the last
                // dash is cut at the end of the line.
                const Point pts[2] = {walk.at(s), walk.at(std::min(s + dash, end))};
                if (outside(pts[0], pts[1], visible, width + 2)) continue;
                polyline(ctx, pts, width, colour, false);
            }
        } else {
            const std::vector<Point> part = sub_polyline(line, start, end);
            polyline(ctx, part, width, colour, false);
        }
    }
    if (markers) {
        // The tip is nearer the port than the back, so a start arrow points back at the output
        // port and an end arrow at the input port.
        if (e.start_marker == kMarkerArrow)
            draw_arrow(ctx, line, gap, gap + arrow, half, colour);
        else if (e.start_marker != kMarkerNone) {
            const Point c = point_at_length(line, gap + dot);
            fill_circle(ctx, c.x, c.y, dot, colour);
        }
        if (e.end_marker == kMarkerArrow)
            draw_arrow(ctx, line, length - gap, length - gap - arrow, half, colour);
        else if (e.end_marker != kMarkerNone) {
            const Point c = point_at_length(line, length - gap - dot);
            fill_circle(ctx, c.x, c.y, dot, colour);
        }
    }

    const EdgeLabelBox box = edge_label_box(ctx, z, e, line);
    if (box.present) {
        bordered_rect(ctx, {box.x, box.y, box.width, box.height}, Radii::all(box.height / 2), pal[kSurface],
                      selected ? pal[kAccent] : pal[kBorder], 1);
        const float metric = line_metric(ctx, kFontRegular, box.font_size);
        // The text is inset by 7 graph units on both sides; the extra 1 is slack for a label that
        // fits its box exactly.
        draw_text_fit(ctx, kFontRegular, box.font_size, box.x + 7 * z, box.y + (box.height - metric) / 2,
                      box.width - 14 * z + 1, pal[kTextDim], e.label, false);
    }
    // Only a selected edge whose route has a bend gets the handle, halfway along the bend. The
    // larger disc below it leaves a 1.5 wide rim that sets it off from the line.
    if (selected && route.bend != BendOrientation::none) {
        const Point m = (route.bend_start + route.bend_end) * 0.5f;
        const float inner = std::max(3.5f, 4.5f * z);
        fill_circle(ctx, m.x, m.y, inner + 1.5f, pal[kSurface]);
        fill_circle(ctx, m.x, m.y, inner, pal[kAccent]);
    }
}

void paint_background(Ctx& ctx, std::int32_t index, const NodeEditorFrame& f) {
    const Rect r = node_rect(ctx, index);
    const NodeEditorState& st = *f.state;

    // The wheel region: a scroll area that can always move, so that the
    // wheel over the editor comes here rather than to an outer scroll area.
    const std::uint32_t wheel = wheel_region_id(f.editor_id);
    ScrollState& ws = state<ScrollState>(ctx, wheel);
    ws.viewport_width = r.width;
    ws.viewport_height = r.height;
    // The content is larger than the viewport in both directions at any editor size, which is what
    // leaves the region something to scroll.
    ws.content_width = r.width + kWheelContentSlack;
    ws.content_height = r.height + kWheelContentSlack;
    Rect seen = r;
    if (!ctx.clip_stack.empty()) {
        const Rect& c = ctx.clip_stack.back();
        // Clip rectangles are on the scaled grid and are divided back into layout units: at scale
        // 2 a clip 800 wide covers 400. A scale of zero or less counts as 1.
        const float s = ctx.ui_scale > 0 ? ctx.ui_scale : 1.0f;
        const float x0 = std::max(r.x, c.x / s), y0 = std::max(r.y, c.y / s);
        const float x1 = std::min(r.x + r.width, (c.x + c.width) / s);
        const float y1 = std::min(r.y + r.height, (c.y + c.height) / s);
        seen = {x0, y0, x1 - x0, y1 - y0};
    }
    // If the clip and the editor do not overlap, the width or height comes out negative and no hit
    // area is added.
    if (seen.width > 0 && seen.height > 0)
        ctx.hits.push_back({seen.x, seen.y, seen.width, seen.height, wheel, kScrollX | kScrollY, ctx.current_layer});

    const Rect inner{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
    // Keeps dots and edges one unit away from the editor's border. It must be matched by the pop
    // at the end, so do not return in between.
    push_clip(ctx, inner);
    const Point pan = paint_pan_origin(ctx, f);
    const float z = f.zoom;
    const auto& pal = ctx.theme.palette;

    if (!f.options.hide_grid) {
        // Doubling keeps the dots at least 14 apart when zoomed out and still on grid lines: 24 at
        // zoom 0.25 gives 6, then 12, then 24. The zoom must be above zero, or the loop would
        // never end.
        float spacing = (f.grid > 0 ? f.grid : 24) * z;
        while (spacing < 14) spacing *= 2;
        const float diameter = std::clamp(0.5f * z + 1.3f, 1.7f, 2.4f);
        const Colour colour = scale_alpha(pal[kBorderStrong], ctx.dark ? 0.62f : 0.78f);
        // The first grid line at or below the top edge, counted from the pan origin so that the
        // dots move with the nodes. With r.y 100, pan.y 30 and spacing 24, ceil(70 / 24) is 3 and
        // the first row lies at 102.
        const float top = pan.y + std::ceil((r.y - pan.y) / spacing) * spacing;
        const float left = pan.x + std::ceil((r.x - pan.x) / spacing) * spacing;
        for (float y = top; y < r.y + r.height; y += spacing)
            for (float x = left; x < r.x + r.width; x += spacing) fill_circle(ctx, x, y, diameter / 2, colour);
    }

    const bool wiring = st.mode == NodeEditorMode::connecting;
    for (const EdgeGeometry& e : f.edges) {
        // The edge being pulled off its port is left out here, since the overlay draws the dragged
        // wire in its place.
        if (wiring && st.detaching && e.edge_id == st.detached_edge) continue;
        const PortGeometry* out = port_in(f, e.from_port);
        const PortGeometry* in = port_in(f, e.to_port);
        // paint_edge takes both ports by reference, so an edge with an end that is missing or
        // absent has to be dropped here.
        if (!out || !in || port_absent(*out) || port_absent(*in)) continue;
        paint_edge(ctx, f, e, *out, *in, pan, inner);
    }
    pop_clip(ctx);
}

// A rounded rectangle as a closed polyline, each corner a quarter circle.
std::vector<Point> rounded_outline(Rect r, float radius) {
    // Limited to half the shorter side, so that neighbouring corners cannot overlap.
    const float rc = std::min(radius, std::min(r.width, r.height) / 2);
    // Clockwise from the top right; the start angle in the loop below depends on this order.
    const Point centres[4] = {{r.x + r.width - rc, r.y + rc},
                              {r.x + r.width - rc, r.y + r.height - rc},
                              {r.x + rc, r.y + r.height - rc},
                              {r.x + rc, r.y + rc}};
    std::vector<Point> out;
    for (int corner = 0; corner < 4; ++corner) {
        const float from = kQuarterTurn * float(corner - 1); // top-right corner starts pointing up
        // Five points make four steps of 22.5 degrees and include both ends of the quarter, so the
        // straight sides arise from joining one corner to the next.
        for (int k = 0; k < 5; ++k) {
            const float a = from + kQuarterTurn * float(k) / 4;
            out.push_back({centres[corner].x + rc * std::cos(a), centres[corner].y + rc * std::sin(a)});
        }
    }
    // Repeating the first point closes the shape; otherwise the top side would be missing from the
    // length and get no dashes.
    out.push_back(out.front());
    return out;
}

void dashed_outline(Ctx& ctx, Rect r, float radius, Colour colour) {
    const std::vector<Point> outline = rounded_outline(r, radius);
    const float length = polyline_length(outline);
    // Five on and four off, whatever the zoom. The last dash is cut at the full length: an outline
    // of 20 gets 0 to 5, 9 to 14 and 18 to 20.
    for (float s = 0; s < length; s += 9) {
        const std::vector<Point> dash = sub_polyline(outline, s, std::min(s + 5, length));
        polyline(ctx, dash, 1, colour, false);
    }
}

// Whether a port could take the wire being dragged.
bool could_take(const NodeEditorState& st, const PortGeometry& p) {
    // A wire joins an output to an input on another node, so ports on the origin's own side and
    // node are refused before the types are compared.
    return p.connect_mode == kPortAccepts && (p.is_output != 0) != st.origin_is_output &&
           p.node_id != st.origin_node && types_compatible(p.type, st.origin_type);
}

void paint_port(Ctx& ctx, const NodePaint& paint, const NodeRow& row, Point c, float visibility, Colour body) {
    // A port that is all but faded out draws nothing, not even the highlights for a wire being
    // dragged.
    if (visibility <= 0.01f) return;
    const NodeEditorFrame& f = *paint.frame;
    const NodeEditorState& st = *f.state;
    const auto& pal = ctx.theme.palette;
    const float z = f.zoom;
    const float dot = std::max(2.5f, 4.5f * z) * (1 + 0.22f * row.hover);
    const Colour colour = port_colour(ctx, row.colour, row.type);
    const bool wiring = st.mode == NodeEditorMode::connecting;
    if (wiring) {
        const PortGeometry* p = port_in(f, row.port_id);
        // The port the wire would drop on shows a larger accent dot and halo instead of its normal
        // dot, hence the early return. Other ports that could take the wire get a thin ring and
        // then their usual dot.
        if (st.has_candidate && st.drop_candidate == row.port_id) {
            fill_circle(ctx, c.x, c.y, 1.3f * dot + 2.5f, scale_alpha(pal[kAccent], 0.18f));
            fill_circle(ctx, c.x, c.y, 1.3f * dot, pal[kAccent]);
            return;
        }
        if (p && could_take(st, *p)) circle(ctx, c, dot + 3, 0, scale_alpha(pal[kAccent], 0.45f), 1);
    }
    const bool origin = wiring && st.origin_port == row.port_id;
    if (origin || row.connected) {
        const Colour fill = origin ? pal[kAccent] : scale_alpha(colour, visibility);
        // A filled dot means connected, or the origin of the drag; the border in the body colour
        // separates it from the node's frame. A free port is the reverse, a coloured ring around
        // the body colour.
        circle(ctx, c, dot, fill, scale_alpha(body, visibility), std::min(std::max(1.0f, 1.5f * z), 1.25f));
    } else {
        circle(ctx, c, dot, scale_alpha(body, visibility), scale_alpha(colour, visibility), std::max(1.0f, 1.5f * z));
    }
}

void paint_node_box(Ctx& ctx, std::int32_t index, const NodePaint& paint) {
    const NodeEditorFrame& f = *paint.frame;
    const auto& pal = ctx.theme.palette;
    const float z = f.zoom;
    const Rect r = node_rect(ctx, index);
    const float rho = ctx.theme.sizes[kRadiusSm] * z;
    const Radii radii = Radii::all(rho);
    const Colour body = ctx.dark ? pal[kRaised] : pal[kSurface];

    if (paint.lift > 0.01f) {
        const ShadowLevel& level = ctx.theme.shadows[kShadowMd];
        // Layer 1 goes down first so that layer 0 lies on top.
        for (int layer = 1; layer >= 0; --layer) {
            const ShadowLayer& s = level[std::size_t(layer)];
            if (s.opacity <= 0) continue;
            // The clamp comes before the narrowing to 8 bits. An opacity of 0.2 at lift 0.5 gives
            // 25.5, stored as 25.
            const auto alpha = std::uint8_t(std::clamp(s.opacity * 255 * paint.lift, 0.0f, 255.0f));
            shadow_rect(ctx, r, radii, s.blur, s.spread, 0, s.offset_y, rgba(0, 0, 0, alpha));
        }
    }

    Colour frame_colour;
    if (paint.selected) {
        frame_colour = paint.colour ? tag_colour(ctx, paint.colour) : pal[kAccent];
        // The halo's radius grows by the same 2 as its rectangle, so its corners stay parallel to
        // those of the box.
        bordered_rect(ctx, grown(r, 2), Radii::all(rho + 2), 0, scale_alpha(frame_colour, ctx.dark ? 0.34f : 0.28f), 2);
    } else {
        frame_colour = mix(pal[kBorder], pal[kBorderStrong], paint.hover * 0.7f);
        if (paint.colour) frame_colour = mix(frame_colour, tag_colour(ctx, paint.colour), 0.75f);
    }
    if (paint.dashed) {
        fill_rect(ctx, r, radii, body);
        // Inset by half a unit, so that a stroke 1 wide stays inside the box.
        dashed_outline(ctx, {r.x + 0.5f, r.y + 0.5f, r.width - 1, r.height - 1}, rho, frame_colour);
    } else {
        bordered_rect(ctx, r, radii, body, frame_colour, 1);
    }
    if (ctx.dark) edge_highlight(ctx, r, radii, 0.045f);

    // Title bar.
    const float title_size = ctx.theme.sizes[kTextMd] * ctx.theme.text_scale * z;
    const float icon_size = 14 * z;
    const float bar = kTitleBar * z;
    // These two bounds close in as the icons are drawn, and the title gets what is left between
    // them.
    float title_x = r.x + 12 * z, title_end = r.x + r.width - 12 * z;
    const Colour icon_colour = paint.colour ? tag_colour(ctx, paint.colour) : pal[kTextDim];
    // Below a zoom of about 0.29 the icons are too small to read; they are skipped and the title
    // keeps their space.
    if (icon_size >= 4) {
        const float icon_y = r.y + (bar - line_metric(ctx, kFontIcons, icon_size)) / 2;
        if (paint.icon) {
            draw_text(ctx, kFontIcons, icon_size, title_x, icon_y, icon_colour, *paint.icon, false);
            title_x += text_width(ctx, kFontIcons, icon_size, *paint.icon, false) + 7 * z;
        }
        if (paint.trailing) {
            const float w = text_width(ctx, kFontIcons, icon_size, *paint.trailing, false);
            draw_text(ctx, kFontIcons, icon_size, title_end - w, icon_y, icon_colour, *paint.trailing, false);
            title_end -= w + 7 * z;
        }
    }
    if (title_size >= 3 && !paint.title.empty())
        draw_text_fit(ctx, kFontMedium, title_size, title_x, r.y + (bar - line_metric(ctx, kFontMedium, title_size)) / 2,
                      title_end - title_x, pal[kText], paint.title, false);
    fill_rect(ctx, {r.x + 1, r.y + bar, r.width - 2, 1}, {}, pal[kBorder]);

    // Rows: port labels and dots.
    const float label_size = ctx.theme.sizes[kTextSm] * ctx.theme.text_scale * z;
    const float label_metric = line_metric(ctx, kFontRegular, label_size);
    // Rows of all nodes share one list and each node paints its own slice. The size test stops a
    // slice that reaches past the end.
    for (std::size_t i = paint.first_row; i < paint.first_row + paint.row_count && i < f.rows.size(); ++i) {
        const NodeRow& row = f.rows[i];
        if (row.kind == kRowContent) continue;
        if (row.side == kPortInRow) {
            // Row positions are graph units from the top of the node: row.y 40 and height 20 at
            // zoom 0.5 put the dot 25 below r.y.
            const float cy = r.y + (row.y + row.height / 2) * z;
            if (label_size >= 3 && !row.label.empty()) {
                const float room = r.width - 28 * z;
                float x = r.x + 14 * z;
                if (row.is_output)
                    x = r.x + r.width - 14 * z - std::min(room, text_width(ctx, kFontRegular, label_size, row.label, false));
                draw_text_fit(ctx, kFontRegular, label_size, x, cy - label_metric / 2, room, pal[kTextDim], row.label,
                              false);
            }
            paint_port(ctx, paint, row, {row.is_output ? r.x + r.width : r.x, cy}, 1, body);
        } else {
            // Ports elsewhere on the outline carry no label here, and they alone can fade with the
            // hover.
            const float visibility = paint.ports_on_hover ? paint.ports : 1.0f;
            paint_port(ctx, paint, row, {r.x + row.outline_x * z, r.y + row.outline_y * z}, visibility, body);
        }
    }

    if (paint.focus > 0.01f) paint_focus_ring(ctx, r, radii, paint.focus);
}

void paint_minimap(Ctx& ctx, const NodeEditorFrame& f, Rect e, Point pan) {
    NodeEditorState& st = *f.state;
    const auto& pal = ctx.theme.palette;
    // Between the limits the map is 28 percent of the editor's width: 450 gives 126 by 81. From
    // 600 up it stays at 168 by 108, from 300 down at half that.
    const float k0 = std::clamp(0.28f * e.width / kMinimapWidth, 0.5f, 1.0f);
    const Point size{kMinimapWidth * k0, kMinimapHeight * k0};
    const Point at{e.x + e.width - size.x - kMinimapMargin, e.y + e.height - size.y - kMinimapMargin};
    // Too little room for the map and its margins: minimap_visible stays false, as paint_overlay
    // set it.
    if (at.x < e.x + kMinimapMargin || at.y < e.y + kMinimapMargin) return;

    const float z = f.zoom;
    const Point view_at{(e.x - pan.x) / z, (e.y - pan.y) / z};
    const Point view_size{e.width / z, e.height / z};
    // Starting from the visible area keeps the view frame inside the map even when the user has
    // panned away from every node.
    Point lo = view_at, hi = view_at + view_size;
    for (const NodeGeometry& n : f.nodes) {
        lo = {std::min(lo.x, n.x), std::min(lo.y, n.y)};
        hi = {std::max(hi.x, n.x + n.width), std::max(hi.y, n.y + n.height)};
    }
    const Point bounds = hi - lo;
    const Point room{size.x - 16, size.y - 16};
    // One scale for both axes keeps the proportions. In a room of 152 by 92, bounds of 1520 by 460
    // give min(0.1, 0.2) = 0.1, and the 46 left over in height is split evenly above and below by
    // the offset.
    const float k = std::min(room.x / std::max(1.0f, bounds.x), room.y / std::max(1.0f, bounds.y));
    const Point offset{at.x + 8 + (room.x - bounds.x * k) / 2, at.y + 8 + (room.y - bounds.y * k) / 2};
    // Together these values let a point p on the map be turned back into graph units: (p - offset)
    // / scale + origin. They must match what is drawn below.
    st.minimap_rect = {at.x, at.y, size.x, size.y};
    st.minimap_offset = offset;
    st.minimap_scale = k;
    st.minimap_origin = lo;
    st.minimap_visible = true;

    const Rect panel{at.x, at.y, size.x, size.y};
    bordered_rect(ctx, panel, Radii::all(std::max(6.0f, ctx.theme.sizes[kRadiusMd] - 6)), pal[kSurface], pal[kBorder], 1);
    push_clip(ctx, {panel.x + 1, panel.y + 1, panel.width - 2, panel.height - 2});
    const Colour plain = mix(pal[kBorder], pal[kBorderStrong], 0.35f);
    for (const NodeGeometry& n : f.nodes) {
        const Point p = (Point{n.x, n.y} - lo) * k + offset;
        // At least 2 units each way, so that small nodes do not vanish from a map of a large
        // graph.
        fill_rect(ctx, {p.x, p.y, std::max(2.0f, n.width * k), std::max(2.0f, n.height * k)}, Radii::all(1.5f),
                  st.is_selected(n.node_id) ? scale_alpha(pal[kAccent], 0.7f) : plain);
    }
    const Point v = (view_at - lo) * k + offset;
    bordered_rect(ctx, {v.x, v.y, view_size.x * k, view_size.y * k}, Radii::all(2), scale_alpha(pal[kText], 0.025f),
                  scale_alpha(pal[kText], 0.3f), 1);
    pop_clip(ctx);
}

void paint_overlay(Ctx& ctx, const NodeEditorFrame& f) {
    NodeEditorState& st = *f.state;
    const auto& pal = ctx.theme.palette;
    const Rect e = node_rect(ctx, f.layout_node);
    const Point pan = paint_pan_origin(ctx, f);
    const float z = f.zoom;
    auto screen = [&](float gx, float gy) { return Point{gx * z + pan.x, gy * z + pan.y}; };

    if (st.mode == NodeEditorMode::connecting) {
        const PortGeometry* origin = port_in(f, st.origin_port);
        if (origin && !port_absent(*origin)) {
            const Point a = screen(origin->x, origin->y), da{origin->dir_x, origin->dir_y};
            // The loose end follows the mouse and faces opposite to the origin port, until a drop
            // candidate supplies its own place and direction.
            Point b{ctx.mouse_x, ctx.mouse_y}, db{-da.x, -da.y};
            const PortGeometry* candidate = st.has_candidate ? port_in(f, st.drop_candidate) : nullptr;
            if (candidate) {
                b = screen(candidate->x, candidate->y);
                db = {candidate->dir_x, candidate->dir_y};
            }
            const std::vector<Point> wire =
                st.origin_is_output ? bezier_route(a, da, b, db, z) : bezier_route(b, db, a, da, z);
            polyline(ctx, wire, edge_width(z), pal[kAccent], false);
            if (!candidate) fill_circle(ctx, b.x, b.y, std::max(2.5f, 3 * z), pal[kAccent]);
        }
    }
    if (st.mode == NodeEditorMode::box_selecting) {
        const Point a = screen(st.box_start.x, st.box_start.y), b = screen(st.box_end.x, st.box_end.y);
        // The drag may run in any direction, so the corners are sorted into a top left and a
        // positive size.
        const Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
        const Colour fill = has_accent(ctx) ? pal[kAccentSoft] : scale_alpha(pal[kText], 0.04f);
        bordered_rect(ctx, box, Radii::all(2), fill, scale_alpha(pal[kAccent], 0.55f), 1);
    }
    if (f.focus_visible)
        bordered_rect(ctx, {e.x + 1, e.y + 1, e.width - 2, e.height - 2}, Radii::all(ctx.theme.sizes[kRadiusMd] - 1), 0,
                      pal[kFocusRing], 2);
    // Cleared on each paint before paint_minimap may set it; otherwise the rectangle of an earlier
    // frame would still count as shown.
    st.minimap_visible = false;
    if (f.options.minimap && !f.nodes.empty()) paint_minimap(ctx, f, e, pan);
}

} // namespace

PaintFn graph_background_paint(std::shared_ptr<NodeEditorFrame> frame) {
    // The closure shares ownership, so the frame lives until painting is done. It is used without
    // a test and must not be null.
    return [frame = std::move(frame)](Ctx& ctx, std::int32_t node) { paint_background(ctx, node, *frame); };
}

PaintFn graph_node_paint(std::shared_ptr<NodePaint> paint) {
    return [paint = std::move(paint)](Ctx& ctx, std::int32_t node) {
        // A node whose paint record has no frame yet draws nothing.
        if (paint->frame) paint_node_box(ctx, node, *paint);
    };
}

PaintFn graph_overlay_paint(std::shared_ptr<NodeEditorFrame> frame) {
    // The node index is ignored: the overlay covers the editor's own rectangle, found through the
    // frame's layout_node.
    return [frame = std::move(frame)](Ctx& ctx, std::int32_t) { paint_overlay(ctx, *frame); };
}

} // namespace quorl
