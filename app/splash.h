#pragma once
// The main window's own frame until the UI library draws it: the window
// background, the title bar band and the program's mark in the middle.

#include <cstdint>
#include <vector>

namespace app {

inline constexpr std::uint32_t splash_background = 0x161618;
inline constexpr std::uint32_t splash_title_bar = 0x222226;
inline constexpr std::uint32_t splash_accent = 0xd97757;
inline constexpr std::uint32_t splash_mark_inner = 0xf4efe9;

// Fills width x height pixels (blue-green-red words, top row first) at the scale.
void paint_splash(std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height, float scale);

}  // namespace app
