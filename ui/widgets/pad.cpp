#include "ui/widgets/pad.h"

#include <cmath>

namespace quorl {
namespace {

constexpr float kCompactScale = 0.6666667f;
constexpr float kComfortableScale = 1.25f;

float to_half_unit(float v) { return std::round(v * 2.0f) / 2.0f; }

} // namespace

float density_padding(const PaddingSpec& spec, float base, int side) {
    if (side >= 0 && side < 4) {
        if (spec.top_sides[std::size_t(side)]) return *spec.top_sides[std::size_t(side)];
        if (spec.base_sides[std::size_t(side)]) return *spec.base_sides[std::size_t(side)];
    }
    if (spec.density == 0) return to_half_unit(base * kCompactScale);
    if (spec.density == 1) return base;
    return to_half_unit(base * kComfortableScale);
}

} // namespace quorl
