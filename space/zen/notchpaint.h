#pragma once
// What the notch draws: the black capsule with its face, plus button,
// terminal chips, chevron and close button, and under it the card with a
// terminal's live preview. Painting rebuilds the notch's hit list and tray
// anchor; `notch_image` turns the painted content and the window's shape
// into the premultiplied image the layered window shows.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "render/fonts.h"
#include "space/zen/notch.h"
#include "space/zen/notchlayout.h"

namespace zen {

struct NotchFonts {
    render::SizedFont number;  // capsule numbers, bold 12
    render::SizedFont title;   // card title, bold 12.5
    render::SizedFont text;    // card texts, regular 12
    render::SizedFont icons;   // the icon font at 14
    float scale = 1;
};
NotchFonts load_notch_fonts(float scale);

// The width of `digits` zeros in the capsule font, rounded.
std::int32_t notch_digit_width(NotchFonts& fonts, int digits);

// The card's terminal, as the App gives it.
struct NotchPreview {
    std::string folder_name;
    PreviewSize size;
    std::uint32_t background = 0;  // 0xRRGGBB
    // Draws the terminal's bottom `lines` rows (up to its last line in use)
    // with their top-left at (x, y), inside the canvas's clip.
    std::function<void(render::Canvas&, std::int32_t x, std::int32_t y, std::int32_t lines)> draw;
};

// Paints the content into `canvas` (window-sized); `origin` is the window's
// top-left on screen.
void paint_notch(NotchState& notch, render::Canvas& canvas, const NotchLayout& layout,
                 std::span<const NotchCapsule> capsules, NotchFonts& fonts, const NotchPreview* preview, NotchTime now,
                 NotchPoint origin);

// The text, or its longest prefix that fits with "…" after it; empty when not
// even "…" fits.
std::string elide_text(render::SizedFont& font, const std::string& text, std::int32_t max_width);

// The layered window's pixels: `content` (window-sized, as painted) shown
// through the capsule, shoulders and card shapes.
std::vector<std::uint32_t> notch_image(const NotchLayout& layout, std::span<const std::uint32_t> content);

}  // namespace zen
