// The padding rule of the library's own widgets: a widget's default side
// scaled by the density, then replaced by the theme's style-override slot of
// that side when present, then by the caller's override when present.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ui/ctx.h"

namespace quorl {

using SideOverrides = std::array<std::optional<float>, 4>; // top, right, bottom, left

// First style-override slot of each widget kind; a kind owns four slots,
// one per side, in the order top, right, bottom, left.
enum OverrideSlot : std::uint16_t {
    kSlotPopup = 0, kSlotMenu = 4, kSlotMenuItem = 8, kSlotMenuLabel = 12, kSlotSeparator = 16,
    kSlotTooltip = 20, kSlotButton = 24, kSlotSelect = 28, kSlotField = 32, kSlotToast = 36,
    kSlotSheet = 40, kSlotPalette = 44, kSlotTitleBar = 48, kSlotStatusBar = 52, kSlotStatusItem = 56,
    kSlotToggleGroup = 60, kSlotToggleButton = 64, kSlotListItem = 68,
};

// 0 compact, 1 normal, 2 comfortable; 255 stands for the theme's density.
std::uint8_t effective_density(const Ctx& ctx, std::uint8_t density);
// base × 2/3 (compact) or × 1.25 (comfortable), to the nearest half unit.
float scale_for_density(float base, std::uint8_t density);
float widget_padding(const Ctx& ctx, float base, std::uint16_t slot, int side,
                     const SideOverrides& overrides, std::uint8_t density);

} // namespace quorl
