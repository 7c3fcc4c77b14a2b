// The painter: drawing requests in logical units become vertices, indices
// and batches in physical pixels. Boxes, shadows and images are one analytic
// quad each; lines and polygons are triangulated with a one-pixel fringe.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

constexpr float kMaxMitre = 25.0f; // squared: a mitre is at most 5 x the normal
// Polylines up to this many points need no heap memory. A full circle from `arc` has at most 256
// points, so it fits too.
constexpr std::size_t kStackPoints = 256;
constexpr float kTwoPi = 6.2831855f;
// The slack lets a sweep that float rounding left just short of a full turn still count as closed
// in `arc`.
constexpr float kFullTurn = 6.282186f; // a full turn less 0.001

const LayerEntry& top_layer(const Ctx& ctx) { return ctx.layer_stack.back(); }

// Compares bits, not values. A mismatch such as 0 against -0 only starts another batch; it never
// merges two different clips.
bool same_clip(const float a[4], const Rect& b) {
    float bb[4] = {b.x, b.y, b.width, b.height};
    return std::memcmp(a, bb, sizeof bb) == 0;
}

// The added half rounds to nearest: alpha 255 at opacity 0.5 gives 128.
Colour opacity_alpha(Colour c, float opacity) {
    if (opacity >= 1.0f) return c;
    float a = std::clamp(float(alpha_of(c)) * opacity + 0.5f, 0.0f, 255.0f);
    return with_alpha(c, std::uint8_t(a));
}

// Physical pixels, layer included, unlike the logical Point that callers pass in; to_pixels goes
// from one to the other.
struct Pt {
    float x, y;
};

// Layer offsets are already physical pixels, so they are added after scaling. With a ui_scale of
// 1.5, a layer scale of 1 and an offset of 4, a logical 10 lands on 19.
Pt to_pixels(const Ctx& ctx, Point p) {
    const LayerEntry& l = top_layer(ctx);
    float k = ctx.ui_scale * l.scale;
    return {p.x * k + l.offset_x, p.y * k + l.offset_y};
}

// Flat triangles share the vertex format and batches of the analytic quads; the kind in params[1]
// tells them apart. The other fields stay zero.
DrawVertex flat_vertex(float x, float y, Colour c) {
    DrawVertex v{};
    v.pos[0] = x;
    v.pos[1] = y;
    v.params[1] = float(DrawKind::Flat);
    v.colour = c;
    return v;
}

// Average of two normals, lengthened into a mitre.
Pt mitre(Pt a, Pt b) {
    Pt m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    float l = m.x * m.x + m.y * m.y;
    // Dividing by the squared length makes the offset edges of both segments meet at the joint:
    // normals (1,0) and (0,1) average to (0.5,0.5) and become (1,1). The cap limits spikes at
    // sharp turns, and nearly opposite normals are left almost zero instead of dividing by
    // nothing.
    if (l > 1e-6f) {
        float f = std::min(kMaxMitre, 1.0f / l);
        m.x *= f;
        m.y *= f;
    }
    return m;
}

// Perpendicular to the line from a to b. Coinciding points give a zero normal rather than a
// division by zero. `sign` lets fill_polygon turn its normals outward for either winding.
Pt normal_of(Pt a, Pt b, float sign = 1) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) return {dy / len * sign, -dx / len * sign};
    return {dy * sign, -dx * sign};
}

// Joins two cross-sections of four consecutive vertices with three quads, 18 indices. They are
// only appended here, so the caller must have counted them in its `reserve` call.
void quad_indices(Ctx& ctx, std::uint32_t a1, std::uint32_t b1) {
    // Two strips of four vertices: A1..A4 to B1..B4.
    const std::uint32_t idx[18] = {a1, b1, b1 + 1, a1, b1 + 1, a1 + 1, a1 + 1, b1 + 1, b1 + 2,
                                   a1 + 1, b1 + 2, a1 + 2, a1 + 2, b1 + 2, b1 + 3, a1 + 2, b1 + 3, a1 + 3};
    ctx.draw.indices.insert(ctx.draw.indices.end(), idx, idx + 18);
}

// One edge pair [a, b) in pixels before the layer's offset, moved to whole
// device pixels. A mark under two pixels wide is only moved, keeping its
// width, so a thin stub does not grow or vanish.
void snap_span(float& a, float& b, float offset) {
    // The offset is added for rounding and taken off again because sdf_quad adds it later; it is
    // the final position that must be whole. With offset 0.25, an edge at 10.4 becomes 10.75 and
    // is drawn at 11.
    if (b - a >= 2) {
        a = std::round(a + offset) - offset;
        b = std::round(b + offset) - offset;
        return;
    }
    // Both edges move by the amount that makes the first whole: 10.4 to 11.9 becomes 10 to 11.5,
    // still 1.5 wide.
    float moved = std::round(a + offset) - offset - a;
    a += moved;
    b += moved;
}

// Coordinates handed on to sdf_quad are pixels before the layer's scale and offset, which that
// function applies. Only the offset matters for snapping, since snapping is limited to layers of
// scale 1.
void logical_quad(Ctx& ctx, Rect r, const Radii& radii, int kind, const Colour colours[4], Colour border,
                  float border_px, std::uint64_t texture, float u0, float v0, float u1, float v1,
                  bool snap = true) {
    float s = ctx.ui_scale;
    float rad[4] = {radii.top_left * s, radii.top_right * s, radii.bottom_right * s, radii.bottom_left * s};
    float x0 = r.x * s, x1 = (r.x + r.width) * s, y0 = r.y * s, y1 = (r.y + r.height) * s;
    // Box edges land on device pixels so that a border is crisp; a layer that
    // scales (a zoom in progress) is left smooth.
    const LayerEntry& l = top_layer(ctx);
    if (snap && l.scale == 1) {
        snap_span(x0, x1, l.offset_x);
        snap_span(y0, y1, l.offset_y);
    }
    sdf_quad(ctx, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, 1, rad, border_px, kind, colours,
             border, texture, u0, v0, u1, v1);
}

} // namespace

// A marker carries its palette index in the red channel. An index past the last marker resolves to
// 0, which the drawing calls that test alpha skip. Resolve before testing or changing alpha, as
// the callers here do.
Colour resolve_theme_colour(const Ctx& ctx, Colour c) {
    if (!is_theme_marker(c)) return c;
    std::uint8_t index = red_of(c);
    return index <= kLastMarkerIndex ? ctx.theme.palette[index] : 0;
}

// For shapes built from flat vertices. sdf_quad applies the layer's opacity itself, so a colour
// passed to it must not go through here first or it would be dimmed twice.
Colour apply_opacity(const Ctx& ctx, Colour c) { return opacity_alpha(c, top_layer(ctx).opacity); }

// Must run before anything is drawn: the other functions read the top of both stacks without
// asking whether there is one. The entries pushed here, the whole window in pixels and an unscaled
// opaque layer, are the ones pop_clip and pop_layer refuse to remove.
void reset_draw_state(Ctx& ctx) {
    ctx.draw.vertices.clear();
    ctx.draw.indices.clear();
    ctx.draw.batches.clear();
    ctx.clip_stack.clear();
    ctx.layer_stack.clear();
    ctx.clip_stack.push_back({0, 0, ctx.window_width * ctx.ui_scale, ctx.window_height * ctx.ui_scale});
    ctx.layer_stack.push_back({1, 0, 0, 1});
    ctx.current_texture = 0;
}

// Adds nv vertices and counts ni indices in the batch, but appends no indices. The caller must
// fill the vertices from the returned base and push exactly ni indices before the next batch is
// joined, or the batch ranges drift. Growing the array may move it, so references to earlier
// vertices do not survive this call.
std::uint32_t reserve(Ctx& ctx, std::uint32_t nv, std::uint32_t ni) {
    const std::uint32_t base = join_batch(ctx, ni);
    ctx.draw.vertices.resize(ctx.draw.vertices.size() + nv);
    return base;
}

// Draw order is kept by looking only at the last batch: a request joins it when texture and clip
// match, and otherwise opens a new one. current_texture must be set before the call. The result is
// the index the next vertex will have.
std::uint32_t join_batch(Ctx& ctx, std::uint32_t ni) {
    const Rect& clip = ctx.clip_stack.back();
    Batch* batch = nullptr;
    // A non-zero param[0] marks a blur batch, which must never take on geometry.
    if (!ctx.draw.batches.empty() && ctx.draw.batches.back().param[0] == 0) {
        Batch& last = ctx.draw.batches.back();
        if (last.texture == ctx.current_texture && same_clip(last.clip, clip)) {
            // A batch that has no indices yet can change texture and clip in place, which avoids
            // leaving an empty one behind.
            batch = &last;
        } else if (last.index_count == 0) {
            last.texture = ctx.current_texture;
            last.clip[0] = clip.x;
            last.clip[1] = clip.y;
            last.clip[2] = clip.width;
            last.clip[3] = clip.height;
            batch = &last;
        }
    }
    if (!batch) {
        Batch b{};
        b.clip[0] = clip.x;
        b.clip[1] = clip.y;
        b.clip[2] = clip.width;
        b.clip[3] = clip.height;
        b.texture = ctx.current_texture;
        b.first_index = std::uint32_t(ctx.draw.indices.size());
        ctx.draw.batches.push_back(b);
        batch = &ctx.draw.batches.back();
    }
    // Counted ahead of the indices themselves; a later batch takes its first_index from the size
    // of the index array.
    batch->index_count += ni;
    return std::uint32_t(ctx.draw.vertices.size());
}

// Takes centre and half extents in pixels before the layer's transform. Kind 1 is a box, 2 a
// shadow and 3 an image, as the callers below use them. Returns the first of its four vertices, or
// 0 when nothing is drawn; 0 is also the base of the first quad in an empty list.
std::uint32_t sdf_quad(Ctx& ctx, float cx, float cy, float hw, float hh, float aa, const float radii[4],
                       float border_width, int kind, const Colour colours[4], Colour border_colour,
                       std::uint64_t texture, float u_min, float v_min, float u_max, float v_max) {
    const Rect& clip = ctx.clip_stack.back();
    if (clip.width <= 0 || clip.height <= 0) return 0;
    const LayerEntry& l = top_layer(ctx);
    float s = l.scale;
    cx = cx * s + l.offset_x;
    cy = cy * s + l.offset_y;
    hw *= s;
    hh *= s;
    border_width *= s;
    float e = aa * s;
    // Boxes and images need at least one pixel of margin for a smooth edge, even on a layer that
    // shrinks them. `image` passes 0 and gets its margin here.
    if (kind == 1 || kind == 3) e = std::max(e, 1.0f);
    float left = cx - hw - e, right = cx + hw + e, top = cy - hh - e, bottom = cy + hh + e;
    // Tested before the batch is touched, so a quad outside the clip costs no vertices and causes
    // no texture change.
    if (right < clip.x || bottom < clip.y || left > clip.x + clip.width || top > clip.y + clip.height) return 0;

    ctx.current_texture = texture;
    std::uint32_t base = reserve(ctx, 4, 6);
    float limit = std::min(hw, hh);
    float rad[4];
    // A radius may not exceed half the shorter side: on a 40 by 20 box a radius of 16 becomes 10.
    // Shadows keep theirs as given.
    for (int i = 0; i < 4; ++i) rad[i] = kind == 2 ? radii[i] * s : std::min(radii[i] * s, limit);
    const float px[4] = {left, right, right, left};
    const float py[4] = {top, top, bottom, bottom};
    const float uu[4] = {u_min, u_max, u_max, u_min};
    const float vv[4] = {v_min, v_min, v_max, v_max};
    Colour bc = opacity_alpha(border_colour, l.opacity);
    for (int i = 0; i < 4; ++i) {
        DrawVertex& v = ctx.draw.vertices[base + i];
        v.pos[0] = px[i];
        v.pos[1] = py[i];
        // The distance from the centre, which at the corners exceeds the half extents by the
        // margin e.
        v.local[0] = px[i] - cx;
        v.local[1] = py[i] - cy;
        v.half[0] = hw;
        v.half[1] = hh;
        std::copy(rad, rad + 4, v.radii);
        v.params[0] = border_width;
        v.params[1] = float(kind);
        v.colour = opacity_alpha(colours[i], l.opacity);
        v.border_colour = bc;
        // The quad is larger than the image by the margin, so texture coordinates are extended
        // past the edges in proportion instead of stretching the picture. With a half width of 50,
        // a margin of 1 and u from 0 to 1, the left corners get -0.01. The size tests keep the
        // division from meeting zero.
        if (kind == 3 && e > 0 && hw > 0 && hh > 0) {
            v.uv[0] = u_min + (v.local[0] + hw) * (u_max - u_min) / (2 * hw);
            v.uv[1] = v_min + (v.local[1] + hh) * (v_max - v_min) / (2 * hh);
        } else {
            v.uv[0] = uu[i];
            v.uv[1] = vv[i];
        }
    }
    const std::uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    ctx.draw.indices.insert(ctx.draw.indices.end(), idx, idx + 6);
    return base;
}

// Each entry is cut to the one below it, so the top alone is the effective clip. A clip entirely
// outside its parent gets zero size, and sdf_quad then draws nothing.
void push_clip(Ctx& ctx, Rect r) {
    // A full stack drops the push without a sign. paint_box tests the size beforehand, so that it
    // pops only what it pushed.
    if (ctx.clip_stack.size() >= std::size_t(kMaxClips)) return;
    const LayerEntry& l = top_layer(ctx);
    float k = ctx.ui_scale * l.scale;
    // Rounded outward so that partly covered pixels stay visible: 10.3 to 20.2 becomes 10 to 21.
    float x0 = std::floor(r.x * k + l.offset_x), y0 = std::floor(r.y * k + l.offset_y);
    float x1 = std::ceil((r.x + r.width) * k + l.offset_x), y1 = std::ceil((r.y + r.height) * k + l.offset_y);
    const Rect& top = ctx.clip_stack.back();
    float nx0 = std::max(x0, top.x), ny0 = std::max(y0, top.y);
    float nx1 = std::min(x1, top.x + top.width), ny1 = std::min(y1, top.y + top.height);
    ctx.clip_stack.push_back({nx0, ny0, std::max(0.0f, nx1 - nx0), std::max(0.0f, ny1 - ny0)});
}

namespace {

// Records a text a paint callback drew, cut to the clip; `needed` above 0
// marks it cut with "…" (the width its whole text needs, logical units).
void note_text(Ctx& ctx, Rect r, std::string_view text, float needed) {
    if (text.empty() || r.width <= 0 || r.height <= 0) return;
    const LayerEntry& l = top_layer(ctx);
    const float s = ctx.ui_scale > 0 ? ctx.ui_scale : 1.0f, k = s * l.scale;
    float x0 = r.x * k + l.offset_x, y0 = r.y * k + l.offset_y;
    float x1 = (r.x + r.width) * k + l.offset_x, y1 = (r.y + r.height) * k + l.offset_y;
    // The width before clipping, kept to tell below whether the clip took something off a side.
    const float whole = x1 - x0;
    if (!ctx.clip_stack.empty()) {
        const Rect& clip = ctx.clip_stack.back();
        x0 = std::max(x0, clip.x);
        y0 = std::max(y0, clip.y);
        x1 = std::min(x1, clip.x + clip.width);
        y1 = std::min(y1, clip.y + clip.height);
    }
    if (x1 <= x0 || y1 <= y0) return;
    // Entries hold an offset into the shared string, not a view, because appending can move its
    // storage.
    const auto start = std::uint32_t(ctx.painted_own_text.size());
    ctx.painted_own_text.append(text);
    // A text its clip cuts at a side (a line of a view that scrolls sideways)
    // shows only in part: it counts as cut, as one cut with "…" does.
    constexpr float kCutSlack = 1;
    // A given `needed` width wins. Otherwise losing more than one pixel to a side clip counts as
    // cut, and the whole width is recorded: 200 pixels of which 150 show, at a scale of 2, gives
    // 100. Text clipped only at the top or bottom gets 0.
    const float cut = needed > 0 ? needed * l.scale : x1 - x0 + kCutSlack < whole ? whole / s : 0;
    ctx.painted_texts.push_back(
        {x0 / s, y0 / s, (x1 - x0) / s, (y1 - y0) / s, start, std::uint32_t(text.size()), true, cut});
}

}  // namespace

void note_painted_text(Ctx& ctx, Rect r, std::string_view text) { note_text(ctx, r, text, 0); }

void note_cut_text(Ctx& ctx, Rect r, std::string_view text, float needed) { note_text(ctx, r, text, needed); }

// One store for every cut text of a paint: a table of cut values makes no
// allocation of its own per cell.
void remember_cut_text(Ctx& ctx, Rect r, std::string_view text) {
    const auto start = std::uint32_t(ctx.cut_text_store.size());
    ctx.cut_text_store.append(text);
    ctx.cut_texts.push_back({r.x, r.y, r.width, r.height, ctx.current_layer, start, std::uint32_t(text.size())});
}

// The length is compared with what remains after the start, so that start plus length cannot wrap
// around. An entry whose text is no longer in the store gives an empty view. The view lasts only
// until the store next changes.
std::string_view cut_text_of(const Ctx& ctx, const CutText& cut) {
    if (cut.text_start > ctx.cut_text_store.size() || cut.text_length > ctx.cut_text_store.size() - cut.text_start)
        return {};
    return std::string_view(ctx.cut_text_store).substr(cut.text_start, cut.text_length);
}

std::string_view painted_text(const Ctx& ctx, const PaintedText& painted) {
    // Texts noted by note_text live in painted_own_text; those of text nodes are ranges of
    // text_arena.
    const std::string& from = painted.own ? ctx.painted_own_text : ctx.text_arena;
    if (painted.text_start > from.size() || painted.text_length > from.size() - painted.text_start) return {};
    return std::string_view(from).substr(painted.text_start, painted.text_length);
}

void pop_clip(Ctx& ctx) {
    if (ctx.clip_stack.size() > 1) ctx.clip_stack.pop_back();
}

// The values are absolute and replace the parent's while on top, so the caller must combine them
// with the parent's first, as paint_box does. Call pop_layer only after a true result, or an outer
// layer is lost.
bool push_layer(Ctx& ctx, float scale, float offset_x, float offset_y, float opacity) {
    if (ctx.layer_stack.size() >= std::size_t(kMaxLayers)) return false;
    ctx.layer_stack.push_back({scale, offset_x, offset_y, opacity});
    return true;
}

void pop_layer(Ctx& ctx) {
    if (ctx.layer_stack.size() > 1) ctx.layer_stack.pop_back();
}

// The colour is resolved first because a marker's own alpha says nothing about the palette entry
// it stands for.
void fill_rect(Ctx& ctx, Rect r, Radii radii, Colour colour) {
    colour = resolve_theme_colour(ctx, colour);
    if (r.width <= 0 || r.height <= 0 || alpha_of(colour) == 0) return;
    const Colour c[4] = {colour, colour, colour, colour};
    logical_quad(ctx, r, radii, 1, c, colour, 0, 0, 0, 0, 0, 0);
}

void bordered_rect(Ctx& ctx, Rect r, Radii radii, Colour fill, Colour border, float border_width) {
    fill = resolve_theme_colour(ctx, fill);
    border = resolve_theme_colour(ctx, border);
    if (r.width <= 0 || r.height <= 0) return;
    if (border_width <= 0 || alpha_of(border) == 0) {
        fill_rect(ctx, r, radii, fill);
        return;
    }
    const Colour c[4] = {fill, fill, fill, fill};
    // Whole device pixels, like the edges it lines.
    logical_quad(ctx, r, radii, 1, c, border, std::max(std::round(border_width * ctx.ui_scale), 1.0f), 0, 0, 0, 0, 0);
}

void gradient_rect(Ctx& ctx, Rect r, Radii radii, Colour top, Colour bottom) {
    top = resolve_theme_colour(ctx, top);
    bottom = resolve_theme_colour(ctx, bottom);
    if (r.width <= 0 || r.height <= 0) return;
    // Corners run clockwise from the top left, so the first two take the top colour. Alpha is not
    // tested, since a gradient may fade out at either end.
    const Colour c[4] = {top, top, bottom, bottom};
    logical_quad(ctx, r, radii, 1, c, top, 0, 0, 0, 0, 0, 0);
}

void shadow_rect(Ctx& ctx, Rect r, Radii radii, float blur, float spread, float dx, float dy, Colour colour) {
    colour = resolve_theme_colour(ctx, colour);
    if (alpha_of(colour) == 0) return;
    float s = ctx.ui_scale;
    float hw = (r.width / 2 + spread) * s, hh = (r.height / 2 + spread) * s;
    if (hw <= 0 || hh <= 0) return;
    float rad[4] = {(radii.top_left + spread) * s, (radii.top_right + spread) * s,
                    (radii.bottom_right + spread) * s, (radii.bottom_left + spread) * s};
    // Passed on in the border width's place. The quad reaches three sigma past the shape, beyond
    // which a Gaussian is practically nothing: a blur of 12 at a ui_scale of 2 gives a sigma of 12
    // pixels and a margin of 36. The minimum keeps sigma above zero for a blur of 0.
    float sigma = std::max(blur / 2, 0.5f) * s;
    const Colour c[4] = {colour, colour, colour, colour};
    sdf_quad(ctx, (r.x + r.width / 2 + dx) * s, (r.y + r.height / 2 + dy) * s, hw, hh, 3 * sigma, rad, sigma, 2, c,
             colour, 0, 0, 0, 0, 0);
}

void image(Ctx& ctx, std::uint64_t texture, Rect r, Rect uv, Radii radii, Colour tint) {
    // An unknown marker or a fully transparent tint means no tint, so white is used; resolving
    // alone would give 0. A tint therefore cannot hide an image.
    if (is_theme_marker(tint) && red_of(tint) > kLastMarkerIndex)
        tint = 0xFFFFFFFFu;
    else
        tint = resolve_theme_colour(ctx, tint);
    if (alpha_of(tint) == 0) tint = 0xFFFFFFFFu;
    if (texture == 0 || r.width <= 0 || r.height <= 0) return;
    const Colour c[4] = {tint, tint, tint, tint};
    float s = ctx.ui_scale;
    float rad[4] = {radii.top_left * s, radii.top_right * s, radii.bottom_right * s, radii.bottom_left * s};
    // Goes straight to sdf_quad, so images are not snapped to whole pixels as boxes are.
    sdf_quad(ctx, (r.x + r.width / 2) * s, (r.y + r.height / 2) * s, r.width / 2 * s, r.height / 2 * s, 0, rad, 0, 3,
             c, tint, texture, uv.x, uv.y, uv.x + uv.width, uv.y + uv.height);
}

void fill_circle(Ctx& ctx, float cx, float cy, float r, Colour colour) {
    colour = resolve_theme_colour(ctx, colour);
    if (r <= 0 || alpha_of(colour) == 0) return;
    // Not snapped: a moved centre would show on a small dot.
    const Colour c[4] = {colour, colour, colour, colour};
    logical_quad(ctx, {cx - r, cy - r, 2 * r, 2 * r}, Radii::all(r), 1, c, colour, 0, 0, 0, 0, 0, 0, false);
}

// The inside is a fan from the first point, which suits convex shapes; a concave one may be filled
// beyond its outline. Either winding works.
void fill_polygon(Ctx& ctx, std::span<const Point> points, Colour colour) {
    colour = resolve_theme_colour(ctx, colour);
    std::size_t n = points.size();
    if (n <= 2 || alpha_of(colour) == 0) return;
    colour = apply_opacity(ctx, colour);
    std::vector<Pt> p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = to_pixels(ctx, points[i]);
    float area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& a = p[(i + n - 1) % n];
        area += a.x * p[i].y - a.y * p[i].x;
    }
    // The sum above is twice the signed area, and its sign shows the winding. Flipping the normals
    // with it keeps them pointing outward; otherwise the fringe would fall inside.
    float sign = area < 0 ? -1.0f : 1.0f;
    std::vector<Pt> normals(n);
    for (std::size_t i = 0; i < n; ++i) normals[i] = normal_of(p[i], p[(i + 1) % n], sign);

    ctx.current_texture = 0;
    // Each point gets an inner and an outer vertex. The fan takes 3(n - 2) indices and the fringe
    // 6n, together 9n - 6: a square needs 8 vertices and 30 indices.
    std::uint32_t base = reserve(ctx, std::uint32_t(2 * n), std::uint32_t(9 * n - 6));
    for (std::size_t i = 0; i < n; ++i) {
        Pt m = mitre(normals[(i + n - 1) % n], normals[i]);
        // The solid vertex lies half a pixel inside the edge and the clear one half a pixel
        // outside, so the edge fades over one pixel centred on the true outline.
        ctx.draw.vertices[base + 2 * i] = flat_vertex(p[i].x - m.x / 2, p[i].y - m.y / 2, colour);
        ctx.draw.vertices[base + 2 * i + 1] = flat_vertex(p[i].x + m.x / 2, p[i].y + m.y / 2, with_alpha(colour, 0));
    }
    auto& idx = ctx.draw.indices;
    for (std::uint32_t j = 2; j < n; ++j) {
        idx.push_back(base);
        // Even offsets are the inner vertices, so the fan stays within the fringe.
        idx.push_back(base + 2 * j - 2);
        idx.push_back(base + 2 * j);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t k = (i + 1) % std::uint32_t(n);
        const std::uint32_t q[6] = {2 * i, 2 * k, 2 * k + 1, 2 * i, 2 * k + 1, 2 * i + 1};
        for (std::uint32_t v : q) idx.push_back(base + v);
    }
}

// Each point becomes a cross-section of four vertices, clear, solid, solid, clear, and
// neighbouring sections are joined by quad_indices. Fewer than two points draw nothing.
void polyline(Ctx& ctx, std::span<const Point> points, float width, Colour colour, bool closed) {
    colour = resolve_theme_colour(ctx, colour);
    std::size_t n = points.size();
    if (n < 2 || alpha_of(colour) == 0) return;
    colour = apply_opacity(ctx, colour);

    std::array<Pt, kStackPoints> p_stack, normal_stack;
    std::vector<Pt> p_heap, normal_heap;
    Pt* p = p_stack.data();
    Pt* normals = normal_stack.data();
    if (n > kStackPoints) {
        p_heap.resize(n);
        normal_heap.resize(n);
        p = p_heap.data();
        normals = normal_heap.data();
    }
    for (std::size_t i = 0; i < n; ++i) p[i] = to_pixels(ctx, points[i]);

    float w = width * ctx.ui_scale * top_layer(ctx).scale;
    float C = w / 2;
    // A line thinner than a pixel is drawn one pixel wide and made fainter instead: 0.5 pixels at
    // alpha 200 becomes alpha 100. A width of zero or less keeps its full alpha.
    if (C < 0.5f) {
        float a = std::clamp(float(alpha_of(colour)) * (w > 0 ? w : 1.0f), 0.0f, 255.0f);
        colour = with_alpha(colour, std::uint8_t(a));
        C = 0.5f;
    }
    std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) normals[i] = normal_of(p[i], p[(i + 1) % n]);

    std::uint32_t caps = closed ? 0 : 2;
    ctx.current_texture = 0;
    // Caps count as two more sections and two more joins. An open line of 4 points takes 24
    // vertices and 90 indices.
    std::uint32_t base = reserve(ctx, std::uint32_t(4 * (n + caps)), std::uint32_t(18 * (segments + caps)));
    Colour clear = with_alpha(colour, 0);
    for (std::size_t i = 0; i < n; ++i) {
        Pt before, after;
        if (closed) {
            before = normals[(i + n - 1) % n];
            after = normals[i];
        } else {
            // An end of an open line has one segment, so its normal is used twice and the mitre
            // leaves it unchanged.
            before = i == 0 ? normals[0] : normals[i - 1];
            after = i == n - 1 ? normals[n - 2] : normals[i];
        }
        Pt m = mitre(before, after);
        DrawVertex* v = &ctx.draw.vertices[base + 4 * i];
        // The solid core spans C on either side of the line, and a further pixel fades to clear.
        v[0] = flat_vertex(p[i].x + m.x * (C + 1), p[i].y + m.y * (C + 1), clear);
        v[1] = flat_vertex(p[i].x + m.x * C, p[i].y + m.y * C, colour);
        v[2] = flat_vertex(p[i].x - m.x * C, p[i].y - m.y * C, colour);
        v[3] = flat_vertex(p[i].x - m.x * (C + 1), p[i].y - m.y * (C + 1), clear);
    }
    for (std::size_t i = 0; i < segments; ++i)
        quad_indices(ctx, base + std::uint32_t(4 * i), base + std::uint32_t(4 * ((i + 1) % n)));
    if (!closed) {
        auto direction = [](Pt a, Pt b) {
            float dx = b.x - a.x, dy = b.y - a.y;
            float len = std::sqrt(dx * dx + dy * dy);
            return len > 0 ? Pt{dx / len, dy / len} : Pt{0, 0};
        };
        Pt back = direction(p[1], p[0]);
        Pt forward = direction(p[n - 2], p[n - 1]);
        // The cap sections follow those of the points: the start's first, then the end's.
        std::uint32_t first_cap = base + std::uint32_t(4 * n), last_cap = first_cap + 4;
        // Each cap repeats its end section one pixel further out with all vertices clear, so the
        // tip fades as the sides do. Coinciding end points give no direction, and the cap then has
        // no length.
        for (int k = 0; k < 4; ++k) {
            const DrawVertex& a = ctx.draw.vertices[base + k];
            ctx.draw.vertices[first_cap + k] = flat_vertex(a.pos[0] + back.x, a.pos[1] + back.y, clear);
            const DrawVertex& b = ctx.draw.vertices[base + 4 * (n - 1) + k];
            ctx.draw.vertices[last_cap + k] = flat_vertex(b.pos[0] + forward.x, b.pos[1] + forward.y, clear);
        }
        quad_indices(ctx, base, first_cap);
        quad_indices(ctx, base + std::uint32_t(4 * (n - 1)), last_cap);
    }
}

void arc(Ctx& ctx, float cx, float cy, float r, float start, float end, float width, Colour colour) {
    float d = end - start;
    if (std::fabs(d) <= 0.0001f) return;
    // One segment for about every three pixels of arc length, within 8 and 256: a full circle of
    // radius 20 at scale 1 gets 41.
    int n = int(std::clamp(r * std::fabs(d) * ctx.ui_scale / 3, 8.0f, 256.0f));
    std::vector<Point> pts(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        float a = start + float(i) * d / float(n);
        pts[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    // On a full turn the last point falls on the first, so it is left out and the line closed.
    // That gives a proper joint where two caps would leave a seam.
    if (std::fabs(d) >= kFullTurn)
        polyline(ctx, std::span<const Point>(pts.data(), std::size_t(n)), width, colour, true);
    else
        polyline(ctx, pts, width, colour, false);
}

void arc_spinner(Ctx& ctx, float cx, float cy, float r, float width, Colour colour) {
    colour = resolve_theme_colour(ctx, colour);
    float t = float(ctx.time);
    auto track_alpha = std::uint8_t(std::clamp(float(alpha_of(colour)) * 0.18f + 0.5f, 0.0f, 255.0f));
    arc(ctx, cx, cy, r, 0, kTwoPi, width, with_alpha(colour, track_alpha));
    float a0 = 5.2f * t;
    // The sweep swings between 0.3 and 2.1 radians, so it neither vanishes nor closes, while its
    // start keeps turning.
    arc(ctx, cx, cy, r, a0, a0 + 1.2f + 0.9f * std::sin(2.4f * t), width, colour);
    // The position depends only on ctx.time, so without another paint the spinner would stand
    // still.
    ctx.repaint_requested = true;
}

// `progress` is a share of the stroke's length, so the pen moves evenly over both legs. In a box
// of 100 by 100 the legs are about 27.6 and 53.8 long: at 0.25 the mark ends 74% along the first,
// at 0.5 about 24% along the second.
void check_mark(Ctx& ctx, Rect r, float progress, float width, Colour colour) {
    if (progress <= 0.001f) return;
    progress = std::min(progress, 1.0f);
    Point a{r.x + 0.22f * r.width, r.y + 0.53f * r.height};
    Point b{r.x + 0.42f * r.width, r.y + 0.72f * r.height};
    Point c{r.x + 0.78f * r.width, r.y + 0.32f * r.height};
    float first = std::hypot(b.x - a.x, b.y - a.y), second = std::hypot(c.x - b.x, c.y - b.y);
    float len = (first + second) * progress;
    if (first > len) {
        float f = len / first;
        const Point pts[2] = {a, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}};
        polyline(ctx, pts, width, colour, false);
    } else {
        // The test covers an empty box, where both legs have no length.
        float f = second > 0 ? (len - first) / second : 1.0f;
        const Point pts[3] = {a, b, {b.x + (c.x - b.x) * f, b.y + (c.y - b.y) * f}};
        polyline(ctx, pts, width, colour, false);
    }
}

// Draws the same faint border ten times, each clipped a step lower from the top. The top edge
// receives all ten and the sides fewer and fewer, down to none at `depth`. For a height of 100 the
// clips end at 5, 10 and so on to 50.
void edge_highlight(Ctx& ctx, Rect r, Radii radii, float strength) {
    if (r.width < 4 || r.height < 4 || strength <= 0) return;
    // Each pass carries a tenth of the strength: 0.08 gives an alpha of 2.
    Colour white = with_alpha(0xFFFFFFu, std::uint8_t(std::clamp(strength * 255 / 10 + 0.5f, 0.0f, 255.0f)));
    float depth = std::min(r.height * 0.5f, 60.0f);
    for (int k = 1; k <= 10; ++k) {
        push_clip(ctx, {r.x - 1, r.y - 1, r.width + 2, float(k) * depth / 10 + 1});
        bordered_rect(ctx, r, radii, 0, white, 1);
        pop_clip(ctx);
    }
}

// Indices count from the mesh's own first vertex and are shifted by the base here. They are not
// checked, so the caller must keep each below vertices.size().
void mesh(Ctx& ctx, std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices) {
    if (vertices.empty() || indices.empty()) return;
    ctx.current_texture = 0;
    std::uint32_t base = reserve(ctx, std::uint32_t(vertices.size()), std::uint32_t(indices.size()));
    Colour last_in = 0, last_out = 0;
    bool have = false;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const MeshVertex& mv = vertices[i];
        // Runs of one colour are resolved only once. `have` is needed because the first colour may
        // itself be 0, the initial value of last_in.
        if (!have || mv.colour != last_in) {
            last_in = mv.colour;
            last_out = apply_opacity(ctx, resolve_theme_colour(ctx, mv.colour));
            have = true;
        }
        Pt p = to_pixels(ctx, {mv.x, mv.y});
        ctx.draw.vertices[base + i] = flat_vertex(p.x, p.y, last_out);
    }
    for (std::uint32_t index : indices) ctx.draw.indices.push_back(base + index);
}

// Adds a batch without indices whose clip is the visible part of the region and whose param holds
// blur and corner radius in pixels. Its place in the list matters: paint_box calls this before
// drawing the node's own background, so only what lies behind comes earlier.
void blur_region(Ctx& ctx, Rect r, float blur, float radius) {
    if (blur <= 0) return;
    const LayerEntry& l = top_layer(ctx);
    float k = ctx.ui_scale * l.scale;
    float x0 = r.x * k + l.offset_x, y0 = r.y * k + l.offset_y;
    float x1 = x0 + r.width * k, y1 = y0 + r.height * k;
    const Rect& clip = ctx.clip_stack.back();
    x0 = std::max(x0, clip.x);
    y0 = std::max(y0, clip.y);
    x1 = std::min(x1, clip.x + clip.width);
    y1 = std::min(y1, clip.y + clip.height);
    if (x1 <= x0 || y1 <= y0) return;
    Batch b{};
    b.clip[0] = x0;
    b.clip[1] = y0;
    b.clip[2] = x1 - x0;
    b.clip[3] = y1 - y0;
    b.texture = ctx.current_texture;
    b.first_index = std::uint32_t(ctx.draw.indices.size());
    // Always above zero here, which is how join_batch knows to leave this batch alone and start a
    // new one for the next shape.
    b.param[0] = blur * k;
    b.param[1] = radius * k;
    ctx.draw.batches.push_back(b);
}

} // namespace quorl
