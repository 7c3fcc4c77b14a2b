#pragma once
// Fonts compiled into the program's data (assets/fonts/, made by
// tools/make_fonts). Each lives as long as the program, so faces borrow them.
// The Inter faces are the UI library's (ui/fonts_builtin.h).

#include <cstdint>
#include <span>

namespace render::builtin {

std::span<const std::uint8_t> jetbrainsmono_regular_ttf();
std::span<const std::uint8_t> jetbrainsmono_bold_ttf();
std::span<const std::uint8_t> jetbrainsmono_italic_ttf();
std::span<const std::uint8_t> jetbrainsmono_bolditalic_ttf();
std::span<const std::uint8_t> jetbrainsmono_medium_ttf();
std::span<const std::uint8_t> notoemoji_regular_ttf();
std::span<const std::uint8_t> lucide_canvas_ttf();

}  // namespace render::builtin
