#pragma once
// The UI's built-in font files, compiled into the program from assets/fonts/
// (made by tools/fonts; their licences lie beside them there).

#include <cstdint>
#include <span>

namespace quorl::builtin_fonts {

std::span<const std::uint8_t> inter_regular_ttf();      // Inter Regular, latin
std::span<const std::uint8_t> inter_medium_ttf();       // Inter Medium, latin
std::span<const std::uint8_t> geist_medium_otf();       // Geist Medium, CFF outlines
std::span<const std::uint8_t> geistmono_regular_ttf();  // Geist Mono Regular
std::span<const std::uint8_t> lucide_ttf();             // lucide icons, private-use area

}  // namespace quorl::builtin_fonts
