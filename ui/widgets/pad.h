// Padding by density: a designer's base padding scaled to the theme's
// density, unless one of two levels of per-side overrides names the side.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quorl {

struct PaddingSpec {
    std::array<std::optional<float>, 4> base_sides; // the lower level, e.g. the theme's
    std::array<std::optional<float>, 4> top_sides;  // wins over base_sides
    std::uint8_t density = 1; // 0 compact, 1 normal, 2 or more comfortable
};

// The padding of side 0..3: its override when one is set (returned as it
// is), else the base scaled by the density to the nearest half unit.
float density_padding(const PaddingSpec& spec, float base, int side);

} // namespace quorl
