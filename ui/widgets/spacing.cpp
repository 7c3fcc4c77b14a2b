#include "ui/widgets/spacing.h"

#include <cmath>

namespace quorl {

std::uint8_t effective_density(const Ctx& ctx, std::uint8_t density) {
    return density == 255 ? ctx.theme.density : density;
}

float scale_for_density(float base, std::uint8_t density) {
    if (density == 1) return base;
    float factor = density == 0 ? 0.6666667f : 1.25f;
    return std::round(2 * base * factor) / 2;
}

float widget_padding(const Ctx& ctx, float base, std::uint16_t slot, int side,
                     const SideOverrides& overrides, std::uint8_t density) {
    float value = scale_for_density(base, effective_density(ctx, density));
    std::size_t at = std::size_t(slot) + std::size_t(side);
    if (at < ctx.theme.overrides.size() && ctx.theme.overrides[at]) value = *ctx.theme.overrides[at];
    if (overrides[std::size_t(side)]) value = *overrides[std::size_t(side)];
    return value;
}

} // namespace quorl
