#pragma once
// The application's own 2-D drawing surface: a 32-bit pixel buffer with a
// clip rectangle. Pixels are 0xAARRGGBB words (blue in the low byte); fills
// write all 32 bits as given, every blend writes 0 in bits 24-31.
//
// A canvas may carry a recorder instead of pixels: then every operation that
// would draw appends its command after the same clipping decisions, and the
// GPU path draws the list later.

#include <cstdint>
#include <string_view>

#include "render/fonts.h"
#include "render/record.h"

namespace render {

struct Canvas {
    std::uint32_t* pixels = nullptr;  // row 0 at the top
    std::uint64_t pixel_count = 0;
    core::Rect clip;  // nothing outside it is written or recorded; lies inside the buffer
    core::Rect area;  // the whole drawing area
    Recorder* recorder = nullptr;  // when set, no pixel is touched
    std::int32_t stride = 0;  // pixels from one row to the next
};

// A canvas over a whole buffer of width * height pixels.
Canvas canvas_over(std::uint32_t* pixels, std::int32_t width, std::int32_t height);
// A canvas of that size that records instead of drawing.
Canvas canvas_recording(Recorder& recorder, std::int32_t width, std::int32_t height);

// The rectangle cut to the clip; width or height <= 0 when nothing is left.
core::Rect clip_rect(const Canvas& canvas, const core::Rect& rect);

void fill_rect(Canvas& canvas, const core::Rect& rect, std::uint32_t colour);
// Corners of `radius` anti-aliased; the whole shape covered with `alpha` (0-255).
void fill_rounded_rect(Canvas& canvas, const core::Rect& rect, std::int32_t radius, std::uint32_t colour,
                       std::int32_t alpha);
// The glyph's bitmap with its top-left corner at (x, y).
void blend_glyph(Canvas& canvas, const CachedGlyph& glyph, std::int32_t x, std::int32_t y, std::uint32_t colour);
// Premultiplied pixels (alpha in bits 24-31), `width` a row, pixel_count / width rows.
void blit_image(Canvas& canvas, const std::uint32_t* pixels, std::uint64_t pixel_count, std::int32_t width,
                std::int32_t x, std::int32_t y);
// One line of regular-style text whose line top is y; returns the rounded advance.
std::int32_t draw_text(Canvas& canvas, SizedFont& font, std::string_view text, std::int32_t x, std::int32_t y,
                       std::uint32_t colour, float letter_spacing);

// Colour over a pixel with factor a (0-255), integer per channel; bits 24-31 become 0.
std::uint32_t blend_colour(std::uint32_t old, std::uint32_t colour, std::uint32_t a);

}  // namespace render
