#pragma once
// Putting software-drawn pixels on the screen. Pixels are 32-bit words, top
// row first: blue in bits 0-7, green 8-15, red 16-23, the top byte ignored
// (present) or alpha with premultiplied colour (present_layered).

#include <cstdint>
#include <optional>
#include <span>

#include "core/rect.h"
#include "plat/window_handle.h"

namespace plat {

// Copies the rectangle of a frame of buffer_width pixels a row into the window
// at the same place. Nothing for an empty rectangle; a rectangle whose rows lie
// outside the buffer is a programming error and stops the program.
void present(WindowHandle window, std::span<const std::uint32_t> pixels, std::int32_t buffer_width,
             core::Rect rect);

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Shows a whole frame in a popup window, resizing the window to the frame and
// moving it to the position when one is given. False when nothing was shown.
bool present_layered(WindowHandle window, std::span<const std::uint32_t> pixels, std::int32_t width,
                     std::int32_t height, std::optional<ScreenPoint> position);

}  // namespace plat
