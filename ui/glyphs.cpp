// Text drawing: each visible glyph is one textured quad sampling the glyph
// atlas, an 8-bit coverage image packed in shelves. Glyphs are rasterised on
// first use at a quarter-pixel size and a third-pixel horizontal position.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/rounding.h"
#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

// Turns strings into quads in the frame's draw lists through two paths that share
// find_or_rasterise and glyph_quad. draw_text first offers the text to draw_ascii_text, which
// caches atlas entries per character, and otherwise walks it with the glyph stepper. A glyph
// missing from the atlas is packed, rasterised and linked into a hash bucket on the spot; if that
// makes the atlas grow, texture coordinates already written or cached must be rescaled. Changed
// pixels gather in one rectangle until upload_glyph_atlas sends them.
constexpr std::uint32_t kGlyphHashSeed = 0x811C9D88;
constexpr std::uint32_t kFnvPrime = 0x01000193;
constexpr float kCoverageGamma = 0.82f;
// A pen position past this ends a run, since the glyphs after it could not be seen either.
constexpr float kFarAway = 1e30f;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// The atlas key's subpixel byte: the third of a pixel in its low bits, and
// a bit for a slanted glyph (an italic drawn from an upright face).
constexpr std::uint8_t kSubpixelMask = 0x3;
// Lies clear of the subpixel bits, so upright and slanted forms of one glyph get separate atlas
// entries.
constexpr std::uint8_t kSlantedGlyph = 0x80;
constexpr float kSlantSkew = 0.2f; // about 11 degrees, as italics lean

// Built once, on first use. The exponent below 1 raises middling coverage and leaves the ends
// alone: 0 stays 0, 64 becomes 82, 128 becomes 145 and 255 stays 255.
const std::array<std::uint8_t, 256>& coverage_curve() {
    static const std::array<std::uint8_t, 256> curve = [] {
        std::array<std::uint8_t, 256> c{};
        for (int i = 0; i < 256; ++i)
            c[i] = std::uint8_t(std::clamp(255.0f * std::pow(float(i) / 255.0f, kCoverageGamma) + 0.5f, 0.0f, 255.0f));
        return c;
    }();
    return curve;
}

// Mixes the key fields byte by byte, low byte first, xor before multiply. The final mask reaches
// every bucket only while kGlyphBuckets is a power of two. Different keys may share a bucket, so
// the caller compares all four fields.
std::uint32_t glyph_bucket(std::uint32_t glyph, std::uint16_t font, std::uint16_t size_q, std::uint32_t subpixel) {
    std::uint32_t h = kGlyphHashSeed;
    auto bytes = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) h = (h ^ std::uint8_t(v >> (8 * i))) * kFnvPrime;
    };
    bytes(glyph, 4);
    bytes(font, 2);
    bytes(size_q, 2);
    bytes(subpixel, 4);
    h = finalise_hash(h);
    if (h == 0) h = 1;
    return h & (kGlyphBuckets - 1);
}

// Keeps one bounding rectangle, with x1 and y1 exclusive. Two distant glyphs therefore also cover
// the pixels between them, which costs upload size but loses nothing.
void mark_changed(GlyphAtlas& a, int x0, int y0, int x1, int y1) {
    if (a.changed) {
        a.changed_x0 = std::min(a.changed_x0, x0);
        a.changed_y0 = std::min(a.changed_y0, y0);
        a.changed_x1 = std::max(a.changed_x1, x1);
        a.changed_y1 = std::max(a.changed_y1, y1);
    } else {
        a.changed = true;
        a.changed_x0 = x0;
        a.changed_y0 = y0;
        a.changed_x1 = x1;
        a.changed_y1 = y1;
    }
}

// Shelf packing with one empty pixel right of and below every glyph; the
// atlas doubles when full, up to kAtlasMaxSide. False: no room at all.
bool pack(GlyphAtlas& a, int w, int h, int& ax, int& ay) {
    for (;;) {
        // Starts a new shelf below the tallest glyph of the current one. At width 512 and cursor
        // 500, a glyph 12 wide needs 513 columns and so wraps.
        if (a.cursor_x + w + 1 > a.width) {
            a.cursor_x = 1;
            a.cursor_y += a.shelf_height + 1;
            a.shelf_height = 0;
        }
        // The width is tested again because a glyph can be too wide even for an empty shelf; then
        // only growing helps.
        if (a.cursor_y + h + 1 <= a.height && a.cursor_x + w + 1 <= a.width) {
            ax = a.cursor_x;
            ay = a.cursor_y;
            a.cursor_x += w + 1;
            a.shelf_height = std::max(a.shelf_height, h);
            return true;
        }
        // A failed pack sets full but does not block later calls, so a smaller glyph may still
        // find room. The flag stays set until reset_glyph_atlas.
        if (a.width > kAtlasMaxSide - 1) {
            a.full = true;
            return false;
        }
        int nw = a.width * 2, nh = a.height * 2;
        std::vector<std::uint8_t> grown(std::size_t(nw) * std::size_t(nh), 0);
        // Rows are copied one at a time because the stride doubles. Glyphs keep their pixel
        // positions, so ax and ay in existing entries stay right, while texture coordinates, being
        // fractions of the size, do not.
        for (int row = 0; row < a.height; ++row)
            std::copy_n(a.image.begin() + std::ptrdiff_t(row) * a.width, a.width,
                        grown.begin() + std::ptrdiff_t(row) * nw);
        a.image.swap(grown);
        a.width = nw;
        a.height = nh;
        // The old rectangle is dropped and the whole new image marked, as the grown area has never
        // been uploaded.
        a.changed = false;
        mark_changed(a, 0, 0, nw, nh);
    }
}

// Looks the key up in its bucket's chain and rasterises on a miss. The returned pointer lasts only
// until the next glyph is added, because entries is a vector that may move. A null result is not
// cached, so such a glyph is tried again each time it is drawn.
const GlyphEntry* find_or_rasterise(Ctx& ctx, std::uint32_t glyph, std::int32_t font, std::uint16_t size_q,
                                    std::uint8_t subpixel) {
    GlyphAtlas& a = ctx.atlas;
    auto font16 = std::uint16_t(font);
    std::uint32_t bucket = glyph_bucket(glyph, font16, size_q, subpixel);
    for (std::int32_t i = a.buckets[bucket]; i >= 0; i = a.entries[i].next) {
        const GlyphEntry& e = a.entries[i];
        if (e.glyph == glyph && e.font == font16 && e.size_q == size_q && e.subpixel == subpixel) return &e;
    }

    const FontRecord& f = ctx.fonts[font];
    // Scale from font units to pixels, from the quantised size so that equal keys give equal
    // bitmaps: size_q 53 means 13.25 pixels.
    float k = (float(size_q) / 4.0f) / f.units_per_em;
    float shift = float(subpixel & kSubpixelMask) / 3.0f;
    const float skew = (subpixel & kSlantedGlyph) && !f.is_icon ? kSlantSkew : 0.0f;
    GlyphEntry e;
    e.glyph = glyph;
    e.font = font16;
    e.size_q = size_q;
    e.subpixel = subpixel;
    int w = 0, h = 0;
    // A glyph without a box keeps w and h at 0 and is still stored, as an empty entry, so the next
    // lookup finds it and the caller skips it.
    if (std::optional<GlyphBox> box = glyph_box(f.font, glyph)) {
        // A slant moves each point sideways by skew times its height. With skew 0.2 and y from
        // -100 to 700 the box widens by 20 units on the left and 140 on the right; without this
        // the leaning parts would be cut off.
        const float lean_low = std::min(skew * float(box->y0), skew * float(box->y1));
        const float lean_high = std::max(skew * float(box->y0), skew * float(box->y1));
        int x0 = int(std::floor((float(box->x0) + lean_low) * k + shift));
        // Font y runs upwards and bitmap y downwards, so the top comes from y1. With y from -200
        // to 1500 and k 0.01 the bitmap spans rows -15 to 2 around the baseline. Floor and ceil
        // round outwards to keep partly covered pixels.
        int y0 = int(std::floor(-float(box->y1) * k));
        int x1 = int(std::ceil((float(box->x1) + lean_high) * k + shift));
        int y1 = int(std::ceil(-float(box->y0) * k));
        // Offsets past 16 bits come only from damaged fonts: no bitmap then.
        if (x0 < INT16_MIN || y0 < INT16_MIN || x0 > INT16_MAX || y0 > INT16_MAX) return nullptr;
        w = x1 - x0;
        h = y1 - y0;
        e.x0 = std::int16_t(x0);
        e.y0 = std::int16_t(y0);
    }
    if (w >= 1 && h >= 1) {
        if (w > kMaxGlyphBitmapSide || h > kMaxGlyphBitmapSide) return nullptr;
        int ax = 0, ay = 0;
        int old_width = a.width, old_height = a.height;
        if (!pack(a, w, h, ax, ay)) return nullptr;
        // pack doubles both sides together, so comparing widths is enough to see that it grew.
        if (a.width != old_width) {
            // Glyph quads written earlier this frame sample the grown atlas.
            float fx = float(old_width) / float(a.width), fy = float(old_height) / float(a.height);
            for (DrawVertex& v : ctx.draw.vertices) {
                if (v.params[1] != float(DrawKind::Textured)) continue;
                v.uv[0] *= fx;
                v.uv[1] *= fy;
            }
        }
        // Computed after pack, since growing changes a.width and with it the row stride.
        std::size_t offset = std::size_t(ay) * std::size_t(a.width) + std::size_t(ax);
        rasterize_glyph(f.font, a.image, offset, w, h, a.width, k, k, shift, 0, glyph, skew);
        // The curve is applied in place, once, to the new glyph's own rectangle. Icons keep their
        // raw coverage.
        if (!f.is_icon) {
            const auto& curve = coverage_curve();
            for (int row = 0; row < h; ++row) {
                std::uint8_t* p = a.image.data() + offset + std::size_t(row) * std::size_t(a.width);
                for (int col = 0; col < w; ++col) p[col] = curve[p[col]];
            }
        }
        mark_changed(a, ax, ay, ax + w, ay + h);
        e.w = std::uint16_t(w);
        e.h = std::uint16_t(h);
        e.ax = std::uint16_t(ax);
        e.ay = std::uint16_t(ay);
    } else {
        e.x0 = e.y0 = 0;
    }
    // New entries go to the head of the chain. Links are indices, not pointers, so they survive
    // the vector moving.
    e.next = a.buckets[bucket];
    a.entries.push_back(e);
    a.buckets[bucket] = std::int32_t(a.entries.size() - 1);
    return &a.entries.back();
}

// The search is linear, so the list is kept short. Adding or dropping a set moves the others, so a
// reference from ascii_set holds only until the next call that adds one.
constexpr std::size_t kMaxAsciiSets = 16;

// The ASCII set of a font, pixel size and slant, made on first use (the
// oldest dropped when there are too many).
GlyphAtlas::AsciiSet& ascii_set(GlyphAtlas& a, std::int32_t font, std::uint16_t size_q, std::uint8_t slant) {
    for (GlyphAtlas::AsciiSet& set : a.ascii_sets)
        if (set.font == font && set.size_q == size_q && set.slant == slant) return set;
    if (a.ascii_sets.size() >= kMaxAsciiSets) a.ascii_sets.erase(a.ascii_sets.begin());
    GlyphAtlas::AsciiSet& set = a.ascii_sets.emplace_back();
    set.font = font;
    set.size_q = size_q;
    set.slant = slant;
    // -1 marks a slot whose glyph has not been found or rasterised yet.
    set.entry.fill(-1);
    return set;
}

// An entry's texture coordinates: u0, v0, u1, v1.
std::array<float, 4> glyph_uv(const GlyphAtlas& a, const GlyphEntry& e) {
    float aw = float(a.width), ah = float(a.height);
    return {float(e.ax) / aw, float(e.ay) / ah, float(e.ax + e.w) / aw, float(e.ay + e.h) / ah};
}

// Brings a set's texture coordinates to the atlas's size.
void refresh_uv(const GlyphAtlas& a, GlyphAtlas::AsciiSet& set) {
    // Coordinates depend only on the atlas size once a glyph is placed, so an unchanged size means
    // they are still right.
    if (set.uv_width == a.width && set.uv_height == a.height) return;
    for (std::size_t k = 0; k < set.entry.size(); ++k)
        if (set.entry[k] >= 0) set.uv[k] = glyph_uv(a, a.entries[std::size_t(set.entry[k])]);
    set.uv_width = a.width;
    set.uv_height = a.height;
}

// The quad of one glyph whose bitmap's pixel column and baseline row are
// known, unless the clip hides it. With `joined`, quads after a run's first
// add to the batch the first joined (nothing else draws between them).
[[gnu::always_inline]] inline void glyph_quad(Ctx& ctx, const GlyphEntry& e, float column, float row,
                                              const std::array<float, 4>& uv, const LayerEntry& layer,
                                              bool transformed, Colour c, bool* joined = nullptr) {
    // x0 and y0 are the bitmap's offset from the pen column and the baseline; y0 is negative for a
    // glyph that rises above the baseline.
    float left = column + float(e.x0), top = row + float(e.y0);
    float right = left + float(e.w), bottom = top + float(e.h);
    // The caller also sets transformed for opacity alone, so a faded layer that has not moved
    // still reaches apply_opacity.
    if (transformed) {
        // An unscaled layer moves glyphs by whole pixels, keeping the baseline crisp.
        const float ox = layer.scale == 1 ? std::round(layer.offset_x) : layer.offset_x;
        const float oy = layer.scale == 1 ? std::round(layer.offset_y) : layer.offset_y;
        left = left * layer.scale + ox;
        right = right * layer.scale + ox;
        top = top * layer.scale + oy;
        bottom = bottom * layer.scale + oy;
        c = apply_opacity(ctx, c);
    }
    const Rect& clip = ctx.clip_stack.back();
    // An empty clip is refused by itself because the next test is strict: a quad that merely
    // touches the clip's edge passes it.
    if (clip.width <= 0 || clip.height <= 0) return;
    if (top > clip.y + clip.height || bottom < clip.y || left > clip.x + clip.width || right < clip.x) return;

    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    std::uint32_t v;
    // A hidden glyph returns before this point and leaves joined false, so the first visible glyph
    // is the one that goes through join_batch and selects texture 0. Later ones only lengthen that
    // batch.
    if (joined && *joined) {
        ctx.draw.batches.back().index_count += 6;
        v = std::uint32_t(ctx.draw.vertices.size());
    } else {
        ctx.current_texture = 0;
        v = join_batch(ctx, 6);
        if (joined) *joined = true;
    }
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
        ctx.draw.vertices.push_back(
            {{xs[i], ys[i]}, {us[i], vs[i]}, {0, 0}, {0, 0}, {0, 0, 0, 0}, {0, float(DrawKind::Textured)}, c, 0});
    // Stored one by one: a copy from a small array on the stack reads
    // back its narrow stores wide, which stalls.
    const std::size_t at = ctx.draw.indices.size();
    ctx.draw.indices.resize(at + 6);
    std::uint32_t* out = ctx.draw.indices.data() + at;
    out[0] = v;
    out[1] = v + 1;
    out[2] = v + 2;
    out[3] = v;
    out[4] = v + 2;
    out[5] = v + 3;
}

bool is_digit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }

// draw_text for a text of printable ASCII characters that the font itself
// has, with no per-glyph recolouring: the glyph stepper's arithmetic step
// for step, with each glyph found through the font's ASCII set. False when
// the text needs the general path.
bool draw_ascii_text(Ctx& ctx, std::int32_t F, float size, float x, float baseline_row, Colour colour,
                     std::string_view text, bool tabular, const LayerEntry& layer, bool transformed) {
    // The tests that return false all come before any drawing, so the caller can start the text
    // again on the general path without doubling a glyph.
    FontRecord& font = ctx.fonts[F];
    if (font.is_icon || (ctx.text_paint && *ctx.text_paint)) return false;
    for (char c : text) {
        auto ch = std::uint8_t(c);
        if (ch < 32 || ch > 126 || (font.ascii_glyph[ch] == 0 && ch != ' ')) return false;
    }
    const float scale = ctx.ui_scale;
    const float pixel_size = size * scale;
    // Written as a negation so that a size that is not a number stops here too.
    if (!(pixel_size >= 1)) return true; // every glyph is under a pixel
    const float* kerning = ascii_kerning(ctx, F);
    const float spacing = tracking(size);
    // Rounds to the nearest quarter pixel: 13.3 pixels gives 53.7, cut to 53, or 13.25 pixels. The
    // clamp keeps the value within 16 bits.
    const auto size_q = std::uint16_t(std::clamp(pixel_size * 4 + 0.5f, 0.0f, 65535.0f));
    const std::uint8_t slant = ctx.text_slanted ? kSlantedGlyph : 0;
    GlyphAtlas::AsciiSet& set = ascii_set(ctx.atlas, F, size_q, slant);
    // Room for every glyph at once, growing as the lists would.
    auto make_room = [](auto& list, std::size_t more) {
        // Reserving only what one text needs would reallocate on nearly every call; taking at
        // least twice the capacity keeps the copying in proportion to the final size.
        if (list.capacity() - list.size() < more) list.reserve(std::max(list.size() + more, 2 * list.capacity()));
    };
    make_room(ctx.draw.vertices, 4 * text.size());
    make_room(ctx.draw.indices, 6 * text.size());

    // Other text may have grown the atlas since this set was last used.
    refresh_uv(ctx.atlas, set);
    bool joined = false;
    float pen = 0;
    std::uint8_t previous = 0;
    std::uint32_t previous_glyph = 0;
    for (char c : text) {
        const auto ch = std::uint8_t(c);
        const std::uint32_t g = font.ascii_glyph[ch];
        // Kerning is skipped next to tabular digits, or their columns would shift. previous_glyph
        // also keeps the first character out of the table, where previous is 0 and the row would
        // be negative. The pair A, V reads slot 33 * 95 + 54 = 3189.
        if (g != 0 && previous_glyph != 0 && !(tabular && (is_digit(ch) || is_digit(previous))))
            pen += kerning[(previous - 32) * 95 + (ch - 32)] * size;
        float a = font.ascii_advance[ch] * size;
        float o = 0;
        // Each digit takes the common width and sits centred in it. At size 10, with an advance of
        // 0.4 and a digit advance of 0.6, a is 4, t is 6 and the digit moves right by 1.
        if (tabular && is_digit(ch) && font.digit_advance > 0) {
            float t = font.digit_advance * size;
            o = (t - a) / 2;
            a = t;
        }
        // Half of the tracking goes on either side of the glyph, so the offset gets half and the
        // advance all of it.
        o += spacing / 2;
        a += spacing;
        const float pen_x = pen;
        pen += a;
        previous = ch;
        previous_glyph = g;

        if (x + pen_x > kFarAway) break;
        // The pen has already moved, so a space still takes its width. Only a space can have glyph
        // 0 here, as the scan above refused the rest.
        if (g == 0 || ch == ' ') continue;
        float px = (x + pen_x + o) * scale;
        if (!(px == px)) continue; // not a number
        float column = core::floor_float(px);
        // Picks the third of a pixel: px 10.7 has column 10 and 0.7 * 3 = 2.1, so 2. The cap at 2
        // matters for a tiny negative px, whose fraction can round up to 1 and would give 3.
        auto subpixel = std::uint8_t(std::min(2.0f, core::trunc_float((px - column) * 3)));
        // Three slots per character, from 0 for a space to 94 * 3 + 2 = 284 for a tilde. The slant
        // needs no slot because it is part of the set's key.
        const std::size_t k = std::size_t(ch - 32) * 3 + subpixel;
        const GlyphEntry* e = nullptr;
        if (set.entry[k] >= 0) {
            e = &ctx.atlas.entries[std::size_t(set.entry[k])];
        } else {
            e = find_or_rasterise(ctx, g, F, size_q, subpixel | slant);
            if (e) {
                // Stored as an index because the pointer goes stale when entries grows. When no
                // entry came back the slot stays -1.
                set.entry[k] = std::int32_t(e - ctx.atlas.entries.data());
                set.uv[k] = glyph_uv(ctx.atlas, *e);
            }
            refresh_uv(ctx.atlas, set); // the atlas may have grown
        }
        if (!e || e->w == 0) continue;
        glyph_quad(ctx, *e, column, baseline_row, set.uv[k], layer, transformed, colour, &joined);
    }
    return true;
}

} // namespace

// Forgets every glyph but keeps the image at its present size. Quads written before the call would
// sample cleared pixels, so they must not be drawn with the atlas as it stands afterwards.
void reset_glyph_atlas(Ctx& ctx) {
    GlyphAtlas& a = ctx.atlas;
    a.full = false;
    a.entries.clear();
    a.ascii_sets.clear();
    // -1 ends a chain, so every bucket is empty. Leaving old indices here would point into the
    // cleared entries.
    a.buckets.fill(-1);
    std::fill(a.image.begin(), a.image.end(), std::uint8_t(0));
    // Starting at 1 leaves an empty row above and an empty column left of the first glyphs.
    a.cursor_x = a.cursor_y = 1;
    a.shelf_height = 0;
    a.changed = false;
    mark_changed(a, 0, 0, a.width, a.height);
}

void upload_glyph_atlas(Ctx& ctx) {
    // Without a hook the changed rectangle is kept and goes on gathering until an upload can
    // happen.
    if (!ctx.platform_hook) return;
    GlyphAtlas& a = ctx.atlas;
    // A texture of another size cannot take a partial update, so it is destroyed and the branch
    // below makes a new one from the whole image.
    if (ctx.atlas_texture != 0 &&
        (ctx.atlas_texture_width != std::uint32_t(a.width) || ctx.atlas_texture_height != std::uint32_t(a.height))) {
        ctx.platform_hook->destroy_texture(ctx.atlas_texture);
        ctx.atlas_texture = 0;
    }
    if (ctx.atlas_texture != 0) {
        int w = a.changed_x1 - a.changed_x0, h = a.changed_y1 - a.changed_y0;
        if (a.changed && w > 0 && h > 0) {
            // Points at the rectangle's first pixel inside the full image; the last argument gives
            // the full row length. A change at (3, 2) in a 512-wide atlas starts at 2 * 512 + 3 =
            // 1027.
            std::size_t start = std::size_t(a.changed_y0) * std::size_t(a.width) + std::size_t(a.changed_x0);
            ctx.platform_hook->update_texture(ctx.atlas_texture, std::uint32_t(a.changed_x0),
                                              std::uint32_t(a.changed_y0), std::uint32_t(w), std::uint32_t(h),
                                              a.image.data() + start, std::uint32_t(a.width));
        }
    } else {
        ctx.atlas_texture =
            ctx.platform_hook->create_texture(std::uint32_t(a.width), std::uint32_t(a.height), 1, a.image.data());
        ctx.atlas_texture_width = std::uint32_t(a.width);
        ctx.atlas_texture_height = std::uint32_t(a.height);
    }
    a.changed = false;
}

// y is the top of the line, not the baseline. Positions and sizes are logical until multiplied by
// ui_scale, while the rows and columns handed to glyph_quad are physical pixels.
void draw_text(Ctx& ctx, std::int32_t font, float size, float x, float y, Colour colour, std::string_view text,
               bool tabular) {
    if (text.empty()) return;
    std::int32_t F = resolve_font(ctx, font);
    if (F < 0) return;
    // Must precede the resolving step, which replaces the marker and its index with a real colour.
    if (is_theme_marker(colour) && red_of(colour) > kLastMarkerIndex) return;
    colour = resolve_theme_colour(ctx, colour);
    if (alpha_of(colour) == 0) return;

    const float scale = ctx.ui_scale;
    const FontRecord& requested = ctx.fonts[F];
    bool requested_icon = requested.is_icon;
    float baseline = y + (requested_icon ? size : requested.ascent * size);
    // Rounded once for the whole text, so all its letters stand on the same pixel row: a baseline
    // of 23.58 at scale 1.25 is 29.475 and becomes row 29.
    float baseline_row = std::round(baseline * scale);
    // The middle of the capitals, on which icons within text are centred. With baseline 20, cap
    // height 0.7 and size 10 it is 16.5; a 12-unit icon then gets its bottom at 22.5 and its top
    // at 10.5.
    float icon_reference = baseline - requested.cap_height * size / 2;
    const LayerEntry layer = ctx.layer_stack.back();
    bool transformed = layer.scale != 1 || layer.offset_x != 0 || layer.offset_y != 0 || layer.opacity != 1;

    if (!requested_icon && draw_ascii_text(ctx, F, size, x, baseline_row, colour, text, tabular, layer, transformed))
        return;
    GlyphSteps steps = glyph_steps(ctx, font, size, text, tabular);
    while (steps.next()) {
        const GlyphStep& st = steps.step;
        if (x + st.pen_x > kFarAway) break;
        if (st.glyph == 0 || st.ch == '\t' || st.ch == '\n' || st.ch == ' ') continue;
        float px = (x + st.pen_x + st.glyph_offset) * scale;
        float column = core::floor_float(px);
        auto subpixel = std::uint8_t(std::min(2.0f, core::trunc_float((px - column) * 3)));
        const FontRecord& gf = ctx.fonts[st.font];
        float row;
        if (!gf.is_icon)
            row = baseline_row;
        else if (st.font == F)
            row = std::round((y + size) * scale);
        else
            row = std::round((st.size / 2 + icon_reference) * scale);
        float pixel_size = st.size * scale;
        if (!(pixel_size >= 1) || !(px == px)) continue; // under a pixel, or not a number

        Colour c = colour;
        if (ctx.text_paint && *ctx.text_paint) {
            // The callback gets the character's place in the larger text through text_paint_base,
            // and may change both the colour and, through dy, the height. A fully transparent
            // result is skipped before the glyph takes up atlas space.
            float dy = 0;
            c = (*ctx.text_paint)(ctx, ctx.text_paint_base + st.start, x + st.pen_x, ctx.text_paint_line_y, dy, colour);
            if (alpha_of(c) == 0) continue;
            row += std::round(dy * scale);
        }

        auto size_q = std::uint16_t(std::clamp(pixel_size * 4 + 0.5f, 0.0f, 65535.0f));
        if (ctx.text_slanted) subpixel |= kSlantedGlyph;
        // Must run before glyph_uv, since it may grow the atlas and so change what the coordinates
        // are divided by.
        const GlyphEntry* e = find_or_rasterise(ctx, st.glyph, st.font, size_q, subpixel);
        if (!e || e->w == 0) continue;

        // No joined flag is passed, so each glyph goes through join_batch and nothing is assumed
        // about what a paint callback did to the batches in between.
        glyph_quad(ctx, *e, column, row, glyph_uv(ctx.atlas, *e), layer, transformed, c);
    }
}

void draw_text_fit(Ctx& ctx, std::int32_t font, float size, float x, float y, float max_width, Colour colour,
                   std::string_view text, bool tabular) {
    float w = text_width(ctx, font, size, text, tabular);
    // The half unit of slack keeps rounding in the layout from cutting text that fits: at
    // max_width 100 a width of 100.4 is drawn whole and 100.6 is cut.
    if (w <= max_width + 0.5f) {
        if (!ctx.painting_node_text) note_painted_text(ctx, {x, y, w, line_metric(ctx, font, size)}, text);
        draw_text(ctx, font, size, x, y, colour, text, tabular);
        return;
    }
    draw_cut_text(ctx, font, size, x, y, max_width, colour, text, tabular, w);
}

// Expects text already found too wide, with its full width in whole_width so that it is not
// measured again. Draws the longest prefix that leaves room for the ellipsis, then the ellipsis.
void draw_cut_text(Ctx& ctx, std::int32_t font, float size, float x, float y, float max_width, Colour colour,
                   std::string_view text, bool tabular, float whole_width) {
    // A paint callback's cut text is named where it shows, and shows whole
    // as a tooltip, as a text node's does.
    if (!ctx.painting_node_text) {
        const float height = line_metric(ctx, font, size);
        note_cut_text(ctx, {x, y, std::max(0.0f, max_width), height}, text, whole_width);
        remember_cut_text(ctx, {x, y, std::max(0.0f, max_width), height}, text);
    }
    // With a max_width of 60 and an ellipsis 9 wide the prefix may take 51. If not even the
    // ellipsis fits, nothing is drawn.
    float room = max_width - text_width(ctx, font, size, kEllipsis, false);
    if (room <= 0) return;
    // The walk that finds the prefix measures it on the way.
    TextPrefix fit = text_prefix_within(ctx, font, size, text, tabular, room);
    std::size_t end = fit.end;
    while (end > 0 && text[end - 1] == ' ') --end;
    std::string_view prefix = text.substr(0, end);
    // The measured width still holds unless trailing spaces were dropped; only then is the shorter
    // prefix measured anew, so that the ellipsis follows the last visible character.
    const float pw = end == fit.end ? fit.width : text_width(ctx, font, size, prefix, tabular);
    draw_text(ctx, font, size, x, y, colour, prefix, tabular);
    const TextPaintFn* saved = ctx.text_paint;
    // The ellipsis is not part of the text: its offsets start at 0 again, so the callback would
    // take it for the text's first characters. It is drawn in the plain colour and the callback is
    // put back afterwards.
    ctx.text_paint = nullptr;
    draw_text(ctx, font, size, x + pw, y, colour, kEllipsis, false);
    ctx.text_paint = saved;
}

} // namespace quorl
