#include "app/splash.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr float title_bar_height = 36;  // 96-DPI units
constexpr float mark_size = 96;
constexpr float mark_stroke = 14;

void fill(std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height, std::int32_t x0,
          std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t colour) {
    x0 = std::clamp(x0, 0, width);
    x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height);
    y1 = std::clamp(y1, 0, height);
    for (std::int32_t y = y0; y < y1; ++y)
        std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + x0,
                  pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + x1, colour);
}

std::int32_t px(float n, float scale) { return static_cast<std::int32_t>(std::lround(n * scale)); }

}  // namespace

void paint_splash(std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height, float scale,
                  const SplashColours& colours) {
    if (width <= 0 || height <= 0) {
        pixels.clear();
        return;
    }
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colours.background);
    fill(pixels, width, height, 0, 0, width, px(title_bar_height, scale), colours.title_bar);
    // The mark: an accent square holding a "T".
    const std::int32_t size = px(mark_size, scale);
    const std::int32_t stroke = px(mark_stroke, scale);
    const std::int32_t left = (width - size) / 2;
    const std::int32_t top = (height - size) / 2;
    fill(pixels, width, height, left, top, left + size, top + size, colours.accent);
    const std::int32_t inset = size / 5;
    fill(pixels, width, height, left + inset, top + inset, left + size - inset, top + inset + stroke,
         colours.on_accent);
    fill(pixels, width, height, left + (size - stroke) / 2, top + inset, left + (size + stroke) / 2,
         top + size - inset, colours.on_accent);
}

}  // namespace app
