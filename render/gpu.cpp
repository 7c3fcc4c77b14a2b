/*
 * Draws window frames on a GPU device, with the software renderer as the fallback. GpuFrameDrawer
 * first replays the recorded canvas commands, then the batches of the draw lists in order: plain
 * and text triangles go to the device, while other shapes are rasterised on the CPU and uploaded
 * as a patch. Its helpers share one scratch buffer, one frame-sized patch texture and one atlas,
 * so each upload is drawn before the next reuses them. WindowRenderer owns the device and the
 * drawer, tries a lost device once more, and otherwise draws the same frame in software.
 */
#include "render/gpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "plat/present.h"
#include "render/blur.h"

namespace render {
namespace {

// Clamps as a double because the largest int32 has no exact float: it would round up to 2147483648
// and overflow the cast. NaN, the one value unequal to itself, gives 0.
std::int32_t floor_to_int(float v) {
    if (!(v == v)) return 0;
    const double f = std::floor(static_cast<double>(v));
    return static_cast<std::int32_t>(std::clamp<double>(f, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}
std::int32_t ceil_to_int(float v) {
    if (!(v == v)) return 0;
    const double c = std::ceil(static_cast<double>(v));
    return static_cast<std::int32_t>(std::clamp<double>(c, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

// The part both hold; all zeros when none.
core::Rect overlap(core::Rect a, core::Rect b) {
    const std::int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const std::int32_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that only touch share no pixel and count as apart.
    if (x0 >= x1 || y0 >= y1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Ids count from 1, and 0 means no texture. A slot that is returned holds at least width x height
// x bytes per pixel, so callers may index its pixels without checking again.
const TextureSlot* slot_of(std::span<const TextureSlot> slots, std::uint64_t id) {
    if (id == 0 || id > slots.size()) return nullptr;
    const TextureSlot& slot = slots[id - 1];
    if (!slot.present || slot.width < 1 || slot.height < 1) return nullptr;
    if (slot.pixels.size() < std::size_t(slot.width) * std::size_t(slot.height) * slot.bytes_per_pixel) return nullptr;
    return &slot;
}

// The frame's clear colour as the premultiplied 0xAARRGGBB the targets hold.
std::uint32_t premultiplied_clear(std::uint32_t quorl_colour) {
    // The incoming colour has red in its low byte, so red and blue change places while each
    // channel is scaled by alpha. 0x80FF0000, a half-transparent blue, becomes 0x80000080: (255 *
    // 128 + 127) / 255 = 128.
    const std::uint32_t a = quorl_colour >> 24;
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | mul(quorl_colour & 0xFF) << 16 | mul((quorl_colour >> 8) & 0xFF) << 8 |
           mul((quorl_colour >> 16) & 0xFF);
}

}  // namespace

TriangleRoute route_of(const quorl::DrawVertex& v, const TextureSlot* texture) {
    // The kind is stored as a float, so adding one half and truncating rounds it: 3.9 becomes 4.4,
    // then 4. The test below is written as !(m >= 0) so that NaN fails it too, and the upper bound
    // keeps the cast in range.
    const float m = v.params[1] + 0.5f;
    // Unknown kinds are rounded fills to the band rasteriser: send them there.
    if (!(m >= 0) || m > 1000.0f) return TriangleRoute::Patch;
    switch (static_cast<int>(m)) {
    case 0:
        // A four-byte texture under text gives the colour alone, as on the CPU.
        return texture && texture->bytes_per_pixel == 1 ? TriangleRoute::Coverage : TriangleRoute::Plain;
    case 4:
        return TriangleRoute::Plain;
    default:
        return TriangleRoute::Patch;
    }
}

// Swaps the low byte with the third and leaves alpha and green: 0xFF102030 becomes 0xFF302010.
std::uint32_t device_colour(std::uint32_t c) {
    return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

// Texels drawn with the Over blend carry straight alpha, while the rasteriser and stored colour
// bitmaps hold premultiplied pixels. 0x80404040 becomes 0x80808080, as (64 * 255 + 64) / 128 =
// 128. Zero alpha returns early to avoid dividing by it, and the cap at 255 handles a channel
// larger than its alpha.
std::uint32_t unpremultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 0) return 0;
    if (a == 255) return p;
    auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | un(p >> 16 & 0xFF) << 16 | un(p >> 8 & 0xFF) << 8 | un(p & 0xFF);
}

// Rounds outwards, so a pixel the clip only partly covers is kept: x 10.4 with width 5.2 ends at
// 15.6 and gives columns 10 to 15. The clip holds a corner and a size, not two corners.
core::Rect batch_scissor(const float clip[4], std::int32_t frame_width, std::int32_t frame_height) {
    const std::int32_t x0 = std::max(floor_to_int(clip[0]), 0);
    const std::int32_t y0 = std::max(floor_to_int(clip[1]), 0);
    const std::int32_t x1 = std::min(ceil_to_int(clip[0] + clip[2]), frame_width);
    const std::int32_t y1 = std::min(ceil_to_int(clip[1] + clip[3]), frame_height);
    if (x0 >= x1 || y0 >= y1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The alpha of one pixel, which the caller must have cut to the rectangle already. Everything but
// the four corner squares gets the full alpha.
std::uint32_t rounded_level(const RoundedCommand& c, std::int32_t x, std::int32_t y) {
    // The bands are computed in 64 bits, so a large position plus a size or radius cannot
    // overflow.
    const std::int32_t a = std::clamp(c.alpha, 0, 255);
    const std::int64_t top_band = std::int64_t(c.y) + c.radius, bottom_band = std::int64_t(c.y) + c.height - c.radius;
    const std::int64_t left_band = std::int64_t(c.x) + c.radius, right_band = std::int64_t(c.x) + c.width - c.radius;
    const bool in_band = y < top_band || y >= bottom_band;
    if (!in_band || (x >= left_band && x < right_band)) return static_cast<std::uint32_t>(a);
    const float cy = static_cast<float>(y < top_band ? top_band : bottom_band);
    const float cx = static_cast<float>(x < left_band ? left_band : right_band);
    // Measures from the pixel's centre to the centre of its corner's arc, with a ramp one pixel
    // wide across the edge. At radius 4 and alpha 255, the pixel at (1, 0) from the corner is 4.30
    // away: 4.5 - 4.30 = 0.199, giving level 50 after truncation. The pixel at (0, 0) is 4.95 away
    // and gets 0.
    const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    return static_cast<std::uint32_t>(
        std::clamp(static_cast<float>(c.radius) + 0.5f - d, 0.0f, 1.0f) * static_cast<float>(a));
}

void replay_recorded(const Recorder& recorder, Canvas& canvas) {
    const core::Rect whole = canvas.clip;
    for (const DrawCommand& command : recorder.commands) {
        // Every command starts from the caller's clip, so one command's clip cannot carry over to
        // the next, even after a `continue` below.
        canvas.clip = whole;
        if (const auto* f = std::get_if<FillCommand>(&command)) {
            fill_rect(canvas, {f->x, f->y, f->width, f->height}, f->colour);
        } else if (const auto* r = std::get_if<RoundedCommand>(&command)) {
            canvas.clip = clip_rect(canvas, r->clip);
            if (canvas.clip.w > 0 && canvas.clip.h > 0)
                fill_rounded_rect(canvas, {r->x, r->y, r->width, r->height}, r->radius, r->colour, r->alpha);
        } else if (const auto* g = std::get_if<GlyphCommand>(&command)) {
            auto it = recorder.bitmaps.find(g->bitmap_id);
            canvas.clip = clip_rect(canvas, g->clip);
            if (it == recorder.bitmaps.end() || canvas.clip.w <= 0 || canvas.clip.h <= 0) continue;
            CachedGlyph glyph;
            glyph.coverage = it->second.coverage;
            // A negative size becomes 0 first; converted directly to unsigned it would turn into a
            // huge one.
            glyph.width = std::uint64_t(std::max(it->second.width, 0));
            glyph.height = std::uint64_t(std::max(it->second.height, 0));
            // Requires one coverage byte for each pixel before the blend; a shorter bitmap is
            // skipped.
            if (glyph.coverage.size() < glyph.width * glyph.height) continue;
            blend_glyph(canvas, glyph, g->x, g->y, g->colour);
        } else if (const auto* i = std::get_if<ImageCommand>(&command)) {
            auto it = recorder.bitmaps.find(i->bitmap_id);
            canvas.clip = clip_rect(canvas, i->clip);
            if (it == recorder.bitmaps.end() || canvas.clip.w <= 0 || canvas.clip.h <= 0) continue;
            blit_image(canvas, it->second.colour.data(), it->second.colour.size(), it->second.width, i->x, i->y);
        }
    }
    canvas.clip = whole;
}

// The textures are given back through device_, so the device has to outlive the drawer.
GpuFrameDrawer::~GpuFrameDrawer() {
    for (auto& [id, t] : textures_) device_.destroy_texture(t.texture);
    if (patch_) device_.destroy_texture(patch_);
    if (atlas_texture_) device_.destroy_texture(atlas_texture_);
}

// Forgets every stored spot, so quads still queued against the old contents must be flushed first.
// The texture itself is kept and its texels are simply overwritten. False means there is no
// texture, no spot or no upload.
bool GpuFrameDrawer::reset_atlas() {
    atlas_map_.clear();
    if (!atlas_texture_) atlas_texture_ = device_.create_texture(kAtlasSize, kAtlasSize, plat::GpuFilter::Nearest);
    if (!atlas_texture_) return false;
    // One opaque white texel is reserved ahead of any bitmap. Fills sample it, so they share the
    // atlas, and with it a draw call, with glyphs.
    auto spot = atlas_map_.alloc(1, 1);
    if (!spot) return false;
    white_ = *spot;
    const std::uint32_t white = 0xFFFFFFFFu;
    return device_.update_texture(atlas_texture_, {white_.x, white_.y, 1, 1}, &white, 1);
}

void GpuFrameDrawer::quad(core::Rect r, const core::Rect& clip, std::uint32_t colour, float u0, float v0,
                          float texture_size) {
    // The quad cut to its clip; texture coordinates follow the cut.
    const core::Rect cut = overlap(overlap(r, clip), {0, 0, frame_width_, frame_height_});
    if (cut.w <= 0 || cut.h <= 0) return;
    const float x0 = float(cut.x), y0 = float(cut.y), x1 = float(cut.x + cut.w), y1 = float(cut.y + cut.h);
    // A texture size of 0 samples the one texel (u0, v0) everywhere (fills).
    const float step = texture_size > 0 ? 1.0f : 0.0f, size = texture_size > 0 ? texture_size : float(kAtlasSize);
    // Coordinates are measured from the uncut rectangle. If r starts at 10, the clip at 14 and u0
    // is 100, the left edge samples texel 104, so a cut glyph loses its left columns instead of
    // being squeezed.
    auto u = [&](float x) { return (u0 + (x - float(r.x)) * step) / size; };
    auto v = [&](float y) { return (v0 + (y - float(r.y)) * step) / size; };
    // Taken before the four corners are added, as the indices below count from the first of them.
    const std::uint32_t base = static_cast<std::uint32_t>(quads_.size());
    quads_.push_back({x0, y0, colour, u(x0), v(y0)});
    quads_.push_back({x1, y0, colour, u(x1), v(y0)});
    quads_.push_back({x1, y1, colour, u(x1), v(y1)});
    quads_.push_back({x0, y1, colour, u(x0), v(y1)});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) quad_indices_.push_back(base + i);
}

// One draw call covers everything queued. The scissor can be the whole frame because each quad was
// already cut to its own clip, which lets quads with different clips go together.
void GpuFrameDrawer::flush_quads() {
    if (!quad_indices_.empty())
        device_.draw(quads_, quad_indices_, atlas_texture_, {0, 0, frame_width_, frame_height_}, plat::GpuBlend::Over);
    quads_.clear();
    quad_indices_.clear();
}

void GpuFrameDrawer::bitmap_texels(const StoredBitmap& b) {
    const std::size_t n = std::size_t(b.width) * std::size_t(b.height);
    // Cleared first, so pixels that a too-short bitmap does not supply stay transparent instead of
    // showing an earlier use of the buffer.
    texels_.assign(n, 0);
    if (b.format == StoredBitmap::Format::Coverage) {
        for (std::size_t k = 0; k < n && k < b.coverage.size(); ++k)
            texels_[k] = std::uint32_t(b.coverage[k]) << 24 | 0xFFFFFFu;
    } else {
        for (std::size_t k = 0; k < n && k < b.colour.size(); ++k) texels_[k] = unpremultiply(b.colour[k]);
    }
}

void GpuFrameDrawer::draw_bitmap(const StoredBitmap& b, std::int32_t x, std::int32_t y, const core::Rect& clip,
                                 std::uint32_t colour, std::uint32_t id, bool stable) {
    if (b.width < 1 || b.height < 1) return;
    const core::Rect rect{x, y, b.width, b.height};
    // A stable bitmap is uploaded once and then found by its id, so its pixels must not change
    // under that id: a stored spot is not refreshed until the atlas is reset.
    std::optional<AtlasSpot> spot = stable ? atlas_map_.find(id) : std::nullopt;
    if (stable && !spot && atlas_texture_) {
        spot = atlas_map_.alloc(b.width, b.height);
        if (!spot) {
            // Full: what is queued samples the old contents, so it goes first.
            flush_quads();
            ++atlas_resets_;
            // A bitmap that does not fit even into the emptied atlas is left without a spot and
            // takes the path with its own texture below.
            if (reset_atlas()) spot = atlas_map_.alloc(b.width, b.height);
        }
        if (spot) {
            bitmap_texels(b);
            // Uploads go straight to the device while quads wait in the queue. That is fine for a
            // new spot, since no waiting quad samples it.
            device_.update_texture(atlas_texture_, {spot->x, spot->y, b.width, b.height}, texels_.data(), b.width);
            atlas_map_.remember(id, *spot);
        }
    }
    if (spot) {
        quad(rect, clip, colour, float(spot->x), float(spot->y), float(kAtlasSize));
        return;
    }
    // A texture of its own, drawn in order with what is queued.
    flush_quads();
    ++single_images_;
    // This texture lasts for a single draw, so an image not marked stable is uploaded again each
    // time it is drawn.
    const plat::GpuTexture own = device_.create_texture(b.width, b.height, plat::GpuFilter::Nearest);
    if (!own) return;
    bitmap_texels(b);
    if (device_.update_texture(own, {0, 0, b.width, b.height}, texels_.data(), b.width)) {
        const core::Rect cut = overlap(overlap(rect, clip), {0, 0, frame_width_, frame_height_});
        if (cut.w > 0 && cut.h > 0) {
            const float x0 = float(cut.x), y0 = float(cut.y), x1 = float(cut.x + cut.w),
                        y1 = float(cut.y + cut.h);
            // Texture coordinates are fractions of this bitmap's own size here, not of the atlas,
            // and again start from the uncut corner.
            const float w = float(b.width), h = float(b.height);
            const plat::GpuVertex v[4] = {{x0, y0, colour, (x0 - float(x)) / w, (y0 - float(y)) / h},
                                          {x1, y0, colour, (x1 - float(x)) / w, (y0 - float(y)) / h},
                                          {x1, y1, colour, (x1 - float(x)) / w, (y1 - float(y)) / h},
                                          {x0, y1, colour, (x0 - float(x)) / w, (y1 - float(y)) / h}};
            const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
            device_.draw(v, idx, own, {0, 0, frame_width_, frame_height_}, plat::GpuBlend::Over);
        }
    }
    device_.destroy_texture(own);
}

// Keeps the recorded order while joining what it can: fills and atlas bitmaps collect in one
// queue, and anything that needs another texture flushes that queue first. Commands that overlap
// therefore cover each other as recorded.
void GpuFrameDrawer::draw_recorded(const Recorder& recorder) {
    if (recorder.commands.empty()) return;
    // Created on first need; if that fails, the next recorded frame tries again, and until then
    // bitmaps use textures of their own.
    if (!atlas_texture_) reset_atlas();
    for (const DrawCommand& command : recorder.commands) {
        if (const auto* f = std::get_if<FillCommand>(&command)) {
            // Fills are opaque whatever their top byte says.
            const core::Rect all{0, 0, frame_width_, frame_height_};
            // Aims at the middle of the white texel, and the texture size of 0 makes all four
            // corners sample that one point.
            if (atlas_texture_)
                quad({f->x, f->y, f->width, f->height}, all, 0xFF000000u | (f->colour & 0xFFFFFF),
                     float(white_.x) + 0.5f, float(white_.y) + 0.5f, 0);
        } else if (const auto* r = std::get_if<RoundedCommand>(&command)) {
            const core::Rect area =
                overlap(overlap({r->x, r->y, r->width, r->height}, r->clip), {0, 0, frame_width_, frame_height_});
            if (area.w <= 0 || area.h <= 0 || !ensure_patch_texture()) continue;
            // The shape is drawn at once from the patch texture, so what was queued before it has
            // to reach the device first.
            flush_quads();
            // Each texel holds the shape's colour with its alpha kept apart, not multiplied in, as
            // the Over blend takes it.
            texels_.resize(std::size_t(area.w) * std::size_t(area.h));
            for (std::int32_t y = 0; y < area.h; ++y)
                for (std::int32_t x = 0; x < area.w; ++x)
                    texels_[std::size_t(y) * area.w + x] =
                        std::min<std::uint32_t>(rounded_level(*r, area.x + x, area.y + y), 255) << 24 |
                        (r->colour & 0xFFFFFF);
            if (device_.update_texture(patch_, area, texels_.data(), area.w))
                draw_patch_quad(area, plat::GpuBlend::Over);
        } else if (const auto* g = std::get_if<GlyphCommand>(&command)) {
            auto it = recorder.bitmaps.find(g->bitmap_id);
            if (it != recorder.bitmaps.end())
                draw_bitmap(it->second, g->x, g->y, g->clip, 0xFF000000u | (g->colour & 0xFFFFFF), g->bitmap_id, true);
        } else if (const auto* i = std::get_if<ImageCommand>(&command)) {
            auto it = recorder.bitmaps.find(i->bitmap_id);
            if (it != recorder.bitmaps.end())
                draw_bitmap(it->second, i->x, i->y, i->clip, 0xFFFFFFFFu, i->bitmap_id, i->stable);
        }
    }
    // Sends the last quads, so that the batches drawn next land on top of them.
    flush_quads();
}

// Keeps one device texture per id and uploads again only when the slot's generation or size has
// changed. The slot must hold one byte per pixel, which route_of checks before it answers
// Coverage. Returns 0 when no texture could be made.
plat::GpuTexture GpuFrameDrawer::coverage_texture(std::uint64_t id, const TextureSlot& slot) {
    DeviceTexture& t = textures_[id];
    if (t.texture && t.generation == slot.generation && t.width == slot.width && t.height == slot.height)
        return t.texture;
    // A changed size needs a new texture; a changed generation alone reuses the old one and only
    // replaces its texels. If creation fails, the entry is left blank, so the next call tries
    // again.
    if (!t.texture || t.width != slot.width || t.height != slot.height) {
        if (t.texture) device_.destroy_texture(t.texture);
        t = {};
        t.texture = device_.create_texture(slot.width, slot.height, plat::GpuFilter::Linear);
        if (!t.texture) return 0;
        t.width = slot.width;
        t.height = slot.height;
    }
    // Coverage becomes the alpha of white: the device's modulation by the
    // vertex colour then scales the colour's alpha by it.
    texels_.resize(std::size_t(slot.width) * std::size_t(slot.height));
    for (std::size_t k = 0; k < texels_.size(); ++k) texels_[k] = std::uint32_t(slot.pixels[k]) << 24 | 0xFFFFFFu;
    device_.update_texture(t.texture, {0, 0, slot.width, slot.height}, texels_.data(), slot.width);
    t.generation = slot.generation;
    ++uploads_;
    return t.texture;
}

// The patch texture is as large as the frame, so an area sits at the same place in both and no
// packing is needed. It is replaced when the frame size changes. Callers draw nothing from it when
// this returns false.
bool GpuFrameDrawer::ensure_patch_texture() {
    if (patch_ && patch_width_ == frame_width_ && patch_height_ == frame_height_) return true;
    if (patch_) device_.destroy_texture(patch_);
    patch_ = device_.create_texture(frame_width_, frame_height_, plat::GpuFilter::Nearest);
    patch_width_ = patch_ ? frame_width_ : 0;
    patch_height_ = patch_ ? frame_height_ : 0;
    return patch_ != 0;
}

// Draws part of the patch texture onto the same part of the frame, one texel to a pixel. In a
// frame 800 wide, an area from column 200 to 400 has u from 0.25 to 0.5. White vertices leave the
// texels' colours as they are.
void GpuFrameDrawer::draw_patch_quad(core::Rect a, plat::GpuBlend blend) {
    const float x0 = float(a.x), y0 = float(a.y), x1 = float(a.x + a.w), y1 = float(a.y + a.h);
    const float w = float(patch_width_), h = float(patch_height_);
    const plat::GpuVertex quad[4] = {{x0, y0, 0xFFFFFFFFu, x0 / w, y0 / h},
                                     {x1, y0, 0xFFFFFFFFu, x1 / w, y0 / h},
                                     {x1, y1, 0xFFFFFFFFu, x1 / w, y1 / h},
                                     {x0, y1, 0xFFFFFFFFu, x0 / w, y1 / h}};
    const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    device_.draw(quad, idx, patch_, a, blend);
}

void GpuFrameDrawer::draw_patch(const quorl::DrawLists& lists, std::span<const std::uint32_t> tri,
                                const quorl::Batch& batch, core::Rect scissor) {
    // The triangles' bounding box, cut to the scissor, is the patch.
    float lo_x = std::numeric_limits<float>::max(), lo_y = lo_x, hi_x = -lo_x, hi_y = -lo_x;
    const std::size_t n = lists.vertices.size();
    for (std::uint32_t i : tri) {
        // Indices past the vertex list are passed over here and again when the triangles are
        // copied.
        if (i >= n) continue;
        const quorl::DrawVertex& v = lists.vertices[i];
        lo_x = std::min(lo_x, v.pos[0]);
        lo_y = std::min(lo_y, v.pos[1]);
        hi_x = std::max(hi_x, v.pos[0]);
        hi_y = std::max(hi_y, v.pos[1]);
    }
    // With no valid vertex the low corner is still above the high one, so batch_scissor finds the
    // box empty and nothing is drawn.
    const float box[4] = {lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
    const core::Rect area = overlap(batch_scissor(box, frame_width_, frame_height_), scissor);
    if (area.w <= 0 || area.h <= 0 || !ensure_patch_texture()) return;

    // The run alone, moved so that the patch's corner is the origin. Local
    // coordinates are relative to each shape, so they stay.
    quorl::DrawLists sub;
    // Maps old vertex numbers to new ones, so a vertex shared by several triangles is copied and
    // moved just once and `sub` holds only what this run uses.
    std::unordered_map<std::uint32_t, std::uint32_t> renumber;
    sub.indices.reserve(tri.size());
    for (std::size_t t = 0; t + 3 <= tri.size(); t += 3) {
        if (tri[t] >= n || tri[t + 1] >= n || tri[t + 2] >= n) continue;  // names a vertex that is not there
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint32_t i = tri[t + c];
            auto [it, fresh] = renumber.try_emplace(i, static_cast<std::uint32_t>(sub.vertices.size()));
            if (fresh) {
                quorl::DrawVertex v = lists.vertices[i];
                v.pos[0] -= float(area.x);
                v.pos[1] -= float(area.y);
                sub.vertices.push_back(v);
            }
            sub.indices.push_back(it->second);
        }
    }
    quorl::Batch b = batch;
    // Often negative, as the patch lies inside the scissor: with the scissor at 100 and the patch
    // at 130 the clip starts at -30. Its width is unchanged, so its right edge stays in place too.
    b.clip[0] = float(scissor.x - area.x);
    b.clip[1] = float(scissor.y - area.y);
    b.clip[2] = float(scissor.w);
    b.clip[3] = float(scissor.h);
    b.first_index = 0;
    b.index_count = static_cast<std::uint32_t>(sub.indices.size());
    // A positive param[0] marks a batch as a blur, so both are cleared to have this one drawn as
    // shapes.
    b.param[0] = b.param[1] = 0;
    sub.batches.push_back(b);

    const std::size_t count = std::size_t(area.w) * std::size_t(area.h);
    // Starts fully transparent, so the patch holds the shapes alone and the device blends them
    // over what the frame already shows.
    texels_.assign(count, 0);
    BandJob job;
    // draw sets slots_ and atlas_ before the first batch, so the band sees the same textures as
    // the frame.
    job.slots = slots_;
    job.stride = std::int64_t(area.w) * 4;
    job.lists = &sub;
    job.atlas_texture = atlas_;
    job.first_batch = 0;
    job.end_batch = 1;
    job.width = area.w;
    job.first_row = 0;
    job.end_row = area.h;
    job.first_column = 0;
    job.end_column = area.w;
    job.bgra = true;  // B, G, R, A bytes: 0xAARRGGBB words on this little-endian layout
    rasterize_band(job, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(texels_.data()), count * 4));
    // The band leaves premultiplied pixels; they are converted before the upload because the quad
    // below is blended with Over.
    for (std::uint32_t& p : texels_) p = unpremultiply(p);
    if (!device_.update_texture(patch_, area, texels_.data(), area.w)) return;
    draw_patch_quad(area, plat::GpuBlend::Over);
}

// Reads the frame back, blurs it on the CPU and writes the region over itself. It sees what has
// been drawn up to this batch, so its place among the batches matters.
void GpuFrameDrawer::blur(const quorl::Batch& batch) {
    const core::Rect whole{0, 0, frame_width_, frame_height_};
    const core::Rect region = batch_scissor(batch.clip, frame_width_, frame_height_);
    if (region.w <= 0 || region.h <= 0 || !ensure_patch_texture()) return;
    // The software renderer blurs in place over the whole frame; reading the
    // whole frame back keeps every sample it reads the same.
    std::vector<std::uint32_t> frame = device_.read_pixels(whole);
    // A failed or short read leaves the frame unblurred, which also keeps the blur from running
    // past the end of the buffer.
    if (frame.size() != std::size_t(frame_width_) * std::size_t(frame_height_)) return;
    blur_backdrop(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(frame.data()), frame.size() * 4),
                  frame_width_, frame_height_, std::int64_t(frame_width_) * 4,
                  PixelClip{0, 0, frame_width_, frame_height_},
                  BlurRegion{batch.clip[0], batch.clip[1], batch.clip[2], batch.clip[3], batch.param[0],
                             batch.param[1]});
    // Rows of the region only: the blur writes nothing outside it.
    const std::uint32_t* first = frame.data() + std::size_t(region.y) * std::size_t(frame_width_) + region.x;
    // The source rows are still a whole frame apart, hence frame_width_ as the row length instead
    // of the region's width.
    if (!device_.update_texture(patch_, region, first, frame_width_)) return;
    // Replaces instead of blending: the blurred pixels already contain the background, and
    // blending would let the sharp one show through. For the same reason they are not
    // unpremultiplied.
    draw_patch_quad(region, plat::GpuBlend::Replace);
}

void GpuFrameDrawer::draw_batch(const quorl::DrawLists& lists, const quorl::Batch& batch,
                                const TextureSlot* texture, std::uint64_t texture_id, core::Rect scissor) {
    const std::size_t first = batch.first_index;
    // Cut to the indices that exist, so a batch that claims more cannot read past the list.
    const std::size_t end = std::min<std::size_t>(first + batch.index_count, lists.indices.size());
    const std::size_t n = lists.vertices.size();
    // A batch holding any shape the device cannot shade is drawn whole by the
    // band rasteriser as one patch: one upload, and its order kept. So is
    // text on a device that cannot filter what it scales.
    const bool filtered = device_.filters_linearly();
    for (std::size_t t = first; t + 3 <= end; t += 3) {
        const std::uint32_t i0 = lists.indices[t];
        if (i0 >= n) continue;
        const TriangleRoute r = route_of(lists.vertices[i0], texture);
        if (r == TriangleRoute::Patch || (r == TriangleRoute::Coverage && !filtered)) {
            // Rounded down to whole triangles: 8 indices pass on 6.
            draw_patch(lists, std::span<const std::uint32_t>(lists.indices.data() + first, (end - first) / 3 * 3),
                       batch, scissor);
            return;
        }
    }
    std::size_t k = first;
    while (k + 3 <= end) {
        const std::uint32_t i0 = lists.indices[k];
        if (i0 >= n || lists.indices[k + 1] >= n || lists.indices[k + 2] >= n) {
            k += 3;  // a triangle naming a vertex that is not there draws nothing
            continue;
        }
        // The first vertex decides for its whole triangle.
        const TriangleRoute route = route_of(lists.vertices[i0], texture);
        // The run of triangles that share this route.
        std::size_t run_end = k + 3;
        // Neighbouring triangles with the same route are joined into one draw call. The run also
        // stops at a triangle with a bad index, which the outer loop then steps over.
        while (run_end + 3 <= end) {
            const std::uint32_t j = lists.indices[run_end];
            if (j >= n || lists.indices[run_end + 1] >= n || lists.indices[run_end + 2] >= n) break;
            if (route_of(lists.vertices[j], texture) != route) break;
            run_end += 3;
        }
        const std::span<const std::uint32_t> run(lists.indices.data() + k, run_end - k);
        if (route == TriangleRoute::Patch) {
            draw_patch(lists, run, batch, scissor);
        } else {
            plat::GpuTexture t = 0;
            // `texture` cannot be null here, as route_of answers Coverage only for a texture it
            // was given.
            if (route == TriangleRoute::Coverage) t = coverage_texture(texture_id, *texture);
            // Plain triangles are drawn with texture 0, that is, by their vertex colours alone.
            // For coverage, 0 means the texture could not be made, and the run is skipped.
            if (route == TriangleRoute::Plain || t != 0) {
                vertices_.clear();
                indices_.clear();
                // Only the vertices this run uses are sent, renumbered from 0 in order of first
                // use, rather than the full vertex list for every run.
                std::unordered_map<std::uint32_t, std::uint32_t> renumber;
                for (std::uint32_t i : run) {
                    auto [it, fresh] = renumber.try_emplace(i, static_cast<std::uint32_t>(vertices_.size()));
                    if (fresh) {
                        const quorl::DrawVertex& v = lists.vertices[i];
                        vertices_.push_back({v.pos[0], v.pos[1], device_colour(v.colour), v.uv[0], v.uv[1]});
                    }
                    indices_.push_back(it->second);
                }
                device_.draw(vertices_, indices_, t, scissor, plat::GpuBlend::Over);
            }
        }
        k = run_end;
    }
}

// Draws one frame without presenting it; the caller does that. False means the device could not
// begin the frame, which WindowRenderer takes as a lost device.
bool GpuFrameDrawer::draw(const quorl::FrameDrawData& frame, std::span<const TextureSlot> slots,
                          const Recorder* recorded) {
    // Capped at 32768 while still unsigned, so a huge size cannot turn negative in the cast.
    frame_width_ = static_cast<std::int32_t>(std::min<std::uint32_t>(frame.pixel_width, 1u << 15));
    frame_height_ = static_cast<std::int32_t>(std::min<std::uint32_t>(frame.pixel_height, 1u << 15));
    if (!device_.begin_frame(frame_width_, frame_height_, premultiplied_clear(frame.clear_colour))) return false;
    // The recorded commands go first and so lie beneath everything in the draw lists.
    if (recorded) draw_recorded(*recorded);
    if (!frame.lists || frame_width_ < 1 || frame_height_ < 1) return true;
    slots_ = slots;
    atlas_ = frame.atlas_texture;
    const quorl::DrawLists& lists = *frame.lists;
    for (const quorl::Batch& batch : lists.batches) {
        // A blur batch carries no triangles to draw: its clip is the region and its two params are
        // passed to the blur.
        if (batch.param[0] > 0) {
            blur(batch);
            continue;
        }
        const core::Rect scissor = batch_scissor(batch.clip, frame_width_, frame_height_);
        if (scissor.w <= 0 || scissor.h <= 0 || batch.index_count < 3) continue;
        // A batch that names no texture uses the frame's atlas.
        const std::uint64_t id = batch.texture != 0 ? batch.texture : frame.atlas_texture;
        draw_batch(lists, batch, slot_of(slots, id), id, scissor);
    }
    return true;
}

WindowRenderer::WindowRenderer(plat::WindowHandle window, std::shared_ptr<SoftwareRenderer> store, GpuChoice choice)
    : window_(window), store_(std::move(store)), choice_(choice) {
    // With Off, gpu_ stays null, and that is what sends every later frame to the software path.
    if (choice_ != GpuChoice::Off) open_device();
}

WindowRenderer::~WindowRenderer() { drop_device(); }

// The order matters: the frame texture is returned through gpu_, and the drawer's destructor still
// calls the device, so the device goes last. A second call finds nothing left to release.
void WindowRenderer::drop_device() {
    if (gpu_ && frame_texture_) gpu_->destroy_texture(frame_texture_);
    frame_texture_ = 0;
    frame_width_ = frame_height_ = 0;
    drawer_.reset();
    gpu_.reset();
}

// On failure only the notice changes: gpu_ and drawer_ stay null, so callers test gpu_ to learn
// whether it worked. The drawer keeps a reference to the device made here.
void WindowRenderer::open_device() {
    auto device = plat::open_gpu(window_, {choice_ == GpuChoice::AnyAdapter});
    if (!device) {
        notice_ = device.error() + "; frames are drawn in software";
        return;
    }
    gpu_ = std::move(*device);
    drawer_ = std::make_unique<GpuFrameDrawer>(*gpu_);
}

std::string WindowRenderer::description() const { return gpu_ ? gpu_->description() : "software"; }

// Hands the notice over and leaves it empty, so each one is reported once.
std::string WindowRenderer::take_notice() { return std::exchange(notice_, {}); }

// Builds the frame in pixels_ in the same order as the GPU path: clear colour, recorded commands,
// then the draw lists. With no window, the result stays in pixels_ and is not presented.
void WindowRenderer::draw_software(const quorl::FrameDrawData& frame, Recorder* recorded) {
    const std::int32_t w = static_cast<std::int32_t>(std::min<std::uint32_t>(frame.pixel_width, 1u << 15));
    const std::int32_t h = static_cast<std::int32_t>(std::min<std::uint32_t>(frame.pixel_height, 1u << 15));
    pixels_.assign(std::size_t(w) * std::size_t(h), premultiplied_clear(frame.clear_colour));
    if (w < 1 || h < 1) {
        // The recorded frame is ended even when there is nothing to show, as on the normal path.
        if (recorded) end_recorded_frame(*recorded);
        return;
    }
    if (recorded) {
        Canvas canvas = canvas_over(pixels_.data(), w, h);
        replay_recorded(*recorded, canvas);
        end_recorded_frame(*recorded);
    }
    if (frame.lists) {
        RenderTarget target;
        target.buffer = std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(pixels_.data()), pixels_.size() * 4);
        target.width = w;
        target.height = h;
        target.stride = std::int64_t(w) * 4;
        // The words are 0xAARRGGBB, which lie in memory as B, G, R, A on a little-endian machine.
        target.bgra = true;
        target.clip = PixelClip{0, 0, w, h};
        store_->render(*frame.lists, frame.atlas_texture, target);
    }
    if (window_) plat::present(window_, pixels_, w, {0, 0, w, h});
}

void WindowRenderer::draw(const quorl::FrameDrawData& frame, Recorder* recorded) {
    // The recorded frame ends once it is shown, so a failed GPU frame can
    // still be drawn again in software.
    if (gpu_) {
        // Beginning the frame and presenting it must both succeed; a failure of either is treated
        // as a lost device. The software store's texture slots serve both paths, so a fallback
        // frame has the same textures at hand.
        if (drawer_->draw(frame, store_->slots(), recorded) && gpu_->present()) {
            if (recorded) end_recorded_frame(*recorded);
            return;
        }
        drop_device();
        notice_ = "the GPU stopped drawing; frames are drawn in software";
        // show_pixels sets and tests the same flag, so the two share a single retry. After that, a
        // failing device leaves the window in software.
        if (!reopened_) {
            // Devices get lost (a driver update, a sleep): one fresh try.
            reopened_ = true;
            open_device();
            if (gpu_ && drawer_->draw(frame, store_->slots(), recorded) && gpu_->present()) {
                if (recorded) end_recorded_frame(*recorded);
                return;
            }
            drop_device();
        }
    }
    draw_software(frame, recorded);
}

// Shows a finished canvas through a texture that lives from call to call, so only the dirty part
// is uploaded. Needs gpu_ and a pixel span that covers width x height, both checked by
// show_pixels.
bool WindowRenderer::show_pixels_on_gpu(std::span<const std::uint32_t> pixels, std::int32_t width,
                                        std::int32_t height, core::Rect dirty) {
    if (!frame_texture_ || frame_width_ != width || frame_height_ != height) {
        if (frame_texture_) gpu_->destroy_texture(frame_texture_);
        frame_texture_ = gpu_->create_texture(width, height, plat::GpuFilter::Nearest);
        frame_width_ = frame_texture_ ? width : 0;
        frame_height_ = frame_texture_ ? height : 0;
        if (!frame_texture_) return false;
        dirty = {0, 0, width, height};  // a new texture holds nothing yet
    }
    // The dirty rectangle may reach outside the canvas and is cut to it before any pixel is read.
    const std::int32_t left = std::max(dirty.x, 0), top = std::max(dirty.y, 0);
    const std::int32_t right = std::min(dirty.x + dirty.w, width), bottom = std::min(dirty.y + dirty.h, height);
    if (left < right && top < bottom) {
        const std::int32_t w = right - left, h = bottom - top;
        // Packs the dirty rows tightly, so the row length given to the upload is w and not the
        // canvas width.
        frame_rows_.resize(std::size_t(w) * std::size_t(h));
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint32_t* from = pixels.data() + std::size_t(top + y) * std::size_t(width) + std::size_t(left);
            std::uint32_t* to = frame_rows_.data() + std::size_t(y) * std::size_t(w);
            for (std::int32_t x = 0; x < w; ++x) to[x] = from[x] | 0xFF000000u;  // the canvas leaves alpha undefined
        }
        if (!gpu_->update_texture(frame_texture_, {left, top, w, h}, frame_rows_.data(), w)) return false;
        frame_texels_sent_ += std::uint64_t(w) * std::uint64_t(h);
    }
    // The whole window is redrawn even when nothing was dirty; the texture still holds the
    // unchanged pixels from earlier calls.
    if (!gpu_->begin_frame(width, height, 0xFF000000u)) return false;
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const plat::GpuVertex corners[4] = {
        {0, 0, 0xFFFFFFFFu, 0, 0}, {fw, 0, 0xFFFFFFFFu, 1, 0}, {fw, fh, 0xFFFFFFFFu, 1, 1}, {0, fh, 0xFFFFFFFFu, 0, 1}};
    const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    gpu_->draw(corners, indices, frame_texture_, {0, 0, width, height}, plat::GpuBlend::Replace);
    return gpu_->present();
}

void WindowRenderer::show_pixels(std::span<const std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                                 core::Rect dirty) {
    // A canvas with no area, or with fewer pixels than its size claims, is ignored, so the row
    // arithmetic further on stays inside the span.
    if (width < 1 || height < 1 || pixels.size() < std::size_t(width) * std::size_t(height)) return;
    if (gpu_) {
        if (show_pixels_on_gpu(pixels, width, height, dirty)) return;
        drop_device();
        notice_ = "the GPU stopped drawing; frames are drawn in software";
        if (!reopened_) {
            reopened_ = true;
            open_device();
            // The reopened device has no frame texture yet, so this call uploads the full canvas
            // whatever `dirty` says.
            if (gpu_ && show_pixels_on_gpu(pixels, width, height, dirty)) return;
            drop_device();
        }
        dirty = {0, 0, width, height};  // the window holds nothing of the software frames yet
    }
    const std::int32_t left = std::max(dirty.x, 0), top = std::max(dirty.y, 0);
    const std::int32_t right = std::min(dirty.x + dirty.w, width), bottom = std::min(dirty.y + dirty.h, height);
    // An empty dirty rectangle presents nothing here, unlike on the GPU path, since the window
    // keeps what it was last given.
    if (window_ && left < right && top < bottom)
        plat::present(window_, pixels.first(std::size_t(width) * std::size_t(height)), width,
                      {left, top, right - left, bottom - top});
}

}  // namespace render
