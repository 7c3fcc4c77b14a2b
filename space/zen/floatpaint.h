#pragma once
// What a floating terminal window draws: the header with the terminal's
// number, the folder chip, the hide and "Kill" buttons, and the black
// rounded panel whose text area the caller fills with the terminal.

#include <cstdint>
#include <functional>
#include <string>

#include "render/canvas.h"
#include "render/fonts.h"
#include "space/zen/float.h"

namespace zen {

struct FloatPicture {
    std::string title;
    std::string label;
    bool focused = false;
    std::uint8_t hovered = kNoFloatButton;
    // Draws the terminal into the canvas, whose clip is the text area.
    std::function<void(render::Canvas&, const core::Rect& text)> terminal;
};

// The widths the layout needs, measured in the set's faces.
FloatMeasures measure_float(render::FontSet& fonts, const std::string& title, const std::string& label);

// Draws everything but the window's shape into a canvas of the layout's size.
void draw_float(render::Canvas& canvas, const FloatLayout& layout, render::FontSet& fonts, const FloatColours& colours,
                const FloatPicture& picture);

}  // namespace zen
