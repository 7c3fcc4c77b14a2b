#include "render/canvas.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"

namespace render {

Canvas canvas_over(std::uint32_t* pixels, std::int32_t width, std::int32_t height) {
    Canvas c;
    c.pixels = pixels;
    c.pixel_count = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
    c.clip = c.area = core::Rect{0, 0, width, height};
    c.stride = width;
    return c;
}

Canvas canvas_recording(Recorder& recorder, std::int32_t width, std::int32_t height) {
    Canvas c;
    c.recorder = &recorder;
    c.clip = c.area = core::Rect{0, 0, width, height};
    c.stride = width;
    return c;
}

core::Rect clip_rect(const Canvas& canvas, const core::Rect& r) {
    const std::int64_t x0 = std::max<std::int64_t>(r.x, canvas.clip.x);
    const std::int64_t y0 = std::max<std::int64_t>(r.y, canvas.clip.y);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(r.x) + r.w, std::int64_t(canvas.clip.x) + canvas.clip.w);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(r.y) + r.h, std::int64_t(canvas.clip.y) + canvas.clip.h);
    if (x1 - x0 <= 0 || y1 - y0 <= 0)
        return core::Rect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), 0, 0};
    return core::Rect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                      static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0)};
}

std::uint32_t blend_colour(std::uint32_t old, std::uint32_t colour, std::uint32_t a) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t o = (old >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
        out |= ((o * (255 - a) + c * a) / 255) << shift;
    }
    return out;
}

namespace {

std::uint32_t* row_at(Canvas& canvas, std::int32_t y) { return canvas.pixels + std::int64_t(y) * canvas.stride; }

}  // namespace

void fill_rect(Canvas& canvas, const core::Rect& rect, std::uint32_t colour) {
    const core::Rect r = clip_rect(canvas, rect);
    if (r.w <= 0 || r.h <= 0) return;
    if (canvas.recorder) {
        record_fill(*canvas.recorder, colour, r.x, r.y, r.w, r.h);
        return;
    }
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) std::fill_n(row_at(canvas, y) + r.x, r.w, colour);
}

void fill_rounded_rect(Canvas& canvas, const core::Rect& rect, std::int32_t radius, std::uint32_t colour,
                       std::int32_t alpha) {
    const core::Rect r = clip_rect(canvas, rect);
    if (r.w <= 0 || r.h <= 0) return;
    const std::int32_t rad = std::clamp(radius, 0, std::max(0, std::min(rect.w / 2, rect.h / 2)));
    if (canvas.recorder) {
        if (alpha != 0) record_rounded(*canvas.recorder, rad, colour, std::min(alpha, 255), rect, canvas.clip);
        return;
    }
    const std::int32_t a = std::clamp(alpha, 0, 255);
    if (a == 0) return;
    const std::int64_t top_band = std::int64_t(rect.y) + rad, bottom_band = std::int64_t(rect.y) + rect.h - rad;
    const std::int64_t left_band = std::int64_t(rect.x) + rad, right_band = std::int64_t(rect.x) + rect.w - rad;
    const float fr = static_cast<float>(rad);
    for (std::int32_t i = r.y; i < r.y + r.h; ++i) {
        std::uint32_t* row = row_at(canvas, i);
        const bool in_band = i < top_band || i >= bottom_band;
        if (!in_band && a == 255) {
            std::fill_n(row + r.x, r.w, colour);
            continue;
        }
        const float cy = static_cast<float>(i < top_band ? top_band : bottom_band);
        for (std::int32_t j = r.x; j < r.x + r.w; ++j) {
            float c = static_cast<float>(a);
            if (in_band && (j < left_band || j >= right_band)) {
                const float cx = static_cast<float>(j < left_band ? left_band : right_band);
                const float dx = static_cast<float>(j) + 0.5f - cx, dy = static_cast<float>(i) + 0.5f - cy;
                const float d = std::sqrt(dx * dx + dy * dy);
                c = std::clamp(fr + 0.5f - d, 0.0f, 1.0f) * static_cast<float>(a);
            }
            const auto level = static_cast<std::uint32_t>(c);
            if (level >= 255) row[j] = colour;
            else if (level >= 1) row[j] = blend_colour(row[j], colour, level);
        }
    }
}

void blend_glyph(Canvas& canvas, const CachedGlyph& glyph, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (glyph.width == 0 || glyph.height == 0 || glyph.width > INT32_MAX || glyph.height > INT32_MAX) return;
    const auto w = static_cast<std::int32_t>(glyph.width), h = static_cast<std::int32_t>(glyph.height);
    if (canvas.recorder) {
        record_glyph(*canvas.recorder, glyph.bitmap_id, w, h, glyph.coverage, x, y, canvas.clip, colour);
        return;
    }
    const core::Rect r = clip_rect(canvas, core::Rect{x, y, w, h});
    if (r.w <= 0 || r.h <= 0) return;
    for (std::int32_t py = r.y; py < r.y + r.h; ++py) {
        std::uint32_t* row = row_at(canvas, py);
        const std::uint8_t* src = glyph.coverage.data() + std::size_t(py - y) * glyph.width;
        for (std::int32_t px = r.x; px < r.x + r.w; ++px) {
            const std::uint8_t a = src[px - x];
            if (a != 0) row[px] = blend_colour(row[px], colour, a);
        }
    }
}

void blit_image(Canvas& canvas, const std::uint32_t* pixels, std::uint64_t pixel_count, std::int32_t width,
                std::int32_t x, std::int32_t y) {
    if (width <= 0) return;
    if (canvas.recorder) {
        record_image(*canvas.recorder, false, 0, pixels, pixel_count, width, x, y, canvas.clip);
        return;
    }
    const std::uint64_t rows = pixel_count / std::uint64_t(width);
    if (rows == 0) return;
    const core::Rect r =
        clip_rect(canvas, core::Rect{x, y, width, static_cast<std::int32_t>(std::min<std::uint64_t>(rows, INT32_MAX))});
    if (r.w <= 0 || r.h <= 0) return;
    for (std::int32_t py = r.y; py < r.y + r.h; ++py) {
        std::uint32_t* row = row_at(canvas, py);
        const std::uint32_t* src = pixels + std::uint64_t(py - y) * std::uint64_t(width);
        for (std::int32_t px = r.x; px < r.x + r.w; ++px) {
            const std::uint32_t s = src[px - x];
            const std::uint32_t a = s >> 24;
            if (a == 0) continue;
            const std::uint32_t old = row[px];
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t o = (old >> shift) & 0xFF, c = (s >> shift) & 0xFF;
                out |= std::min<std::uint32_t>(o * (255 - a) / 255 + c, 255) << shift;
            }
            row[px] = out;
        }
    }
}

std::int32_t draw_text(Canvas& canvas, SizedFont& font, std::string_view text, std::int32_t x, std::int32_t y,
                       std::uint32_t colour, float letter_spacing) {
    float pen = 0;
    for (std::size_t at = 0; at < text.size();) {
        const core::DecodedChar ch = core::decode_utf8(text, at);
        at += ch.length;
        const CachedGlyph& g = cached_glyph(font, ch.code, false, false);
        if (ch.code != ' ') {
            const std::int64_t gx = std::int64_t(x) + round_to_i32(pen) + g.left;
            const std::int64_t gy = std::int64_t(y) + font.ascent - g.bottom - std::int64_t(g.height);
            if (gx >= INT32_MIN && gx <= INT32_MAX && gy >= INT32_MIN && gy <= INT32_MAX)
                blend_glyph(canvas, g, static_cast<std::int32_t>(gx), static_cast<std::int32_t>(gy), colour);
        }
        pen += g.advance + letter_spacing;
    }
    return round_to_i32(pen);
}

}  // namespace render
