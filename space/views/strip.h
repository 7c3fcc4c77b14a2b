#pragma once
// A segmented pick the user made. The option strip also reports a change
// when it only clamps a value out of its range; such a change is no pick,
// so the value is clamped before the strip sees it.

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "ui/widgets/controls.h"

namespace views {

inline std::optional<std::int32_t> strip_pick(quorl::Ctx& ctx, std::string_view label,
                                              std::span<const std::string_view> items, std::int64_t current,
                                              const quorl::OptionStripArgs& args = {}) {
    if (items.empty()) return std::nullopt;
    const auto shown = static_cast<std::int32_t>(std::clamp<std::int64_t>(current, 0, std::ssize(items) - 1));
    std::int32_t value = shown;
    if (!quorl::option_strip(ctx, label, items, value, args) || value == shown || value < 0) return std::nullopt;
    return value;
}

}  // namespace views
