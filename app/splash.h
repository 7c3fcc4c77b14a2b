#pragma once
// The main window's own frame until the UI library draws it: the window
// background, the title bar band and the program's mark in the middle.

#include <cstdint>
#include <vector>

namespace app {

// Colours as 0x00RRGGBB, which is also the blue-green-red word of a pixel.
struct SplashColours {
    std::uint32_t background = 0;
    std::uint32_t title_bar = 0;
    std::uint32_t accent = 0;
    std::uint32_t on_accent = 0;
};

// Fills width x height pixels (blue-green-red words, top row first) at the scale.
void paint_splash(std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height, float scale,
                  const SplashColours& colours);

}  // namespace app
