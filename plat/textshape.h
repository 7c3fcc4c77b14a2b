#pragma once
// The system's text engine, for the scripts that the program's own glyph
// cache cannot draw (letters that join, reorder or combine) and colour emoji:
// whole runs shaped and rendered with the system's fonts.
//
// One engine per thread, made on first use; calls from one thread only see
// that thread's engine.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct TextStyle {
    float pixel_size = 16;        // of the em
    bool bold = false;
    bool italic = false;
    std::uint32_t colour = 0xFFFFFF;  // 0xRRGGBB
};

struct ShapedGlyph {
    std::uint32_t glyph = 0;    // the glyph's id in its font
    std::uint32_t cluster = 0;  // byte offset in the text of the cluster it draws
    float advance = 0;          // pixels, along the line
    float x_offset = 0, y_offset = 0;  // pixels; y up
    std::uint32_t font = 0;     // which of the line's fonts: 0 for the first used
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;  // left to right as they are drawn
    float advance = 0;                // the line's width in pixels
    std::vector<std::string> fonts;   // the font files used, by ShapedGlyph::font
};

enum class TextFailure : std::uint8_t {
    Unavailable,  // no engine on this system or thread: draw with the program's own glyphs
    Failed,       // this text could not be drawn (box out of range, no font, a failed draw)
};

// Premultiplied pixels: 0xAARRGGBB words, `width` a row, top row first.
struct TextBitmap {
    std::vector<std::uint32_t> pixels;
    std::int32_t width = 0, height = 0;
};

// The largest box render_text draws, in pixels.
inline constexpr std::int32_t kMaxTextBoxWidth = 4096;
inline constexpr std::int32_t kMaxTextBoxHeight = 1024;

std::expected<ShapedText, TextFailure> shape_text(std::string_view utf8, const TextStyle& style);

// The text on one line, centred in a box of width x height pixels, clipped
// to it, on a transparent background.
std::expected<TextBitmap, TextFailure> render_text(std::string_view utf8, const TextStyle& style,
                                                   std::int32_t width, std::int32_t height);

}  // namespace plat
