// The context meter: a chip with a ring and the percentage of an agent's
// context window in use; resting on it opens a card with the exact counts,
// a stacked bar of what fills the context, a legend and a warning once the
// window fills up.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct ContextCategory {
    std::string_view name;
    float amount = 0;
    Colour colour = 0; // zero: the chart colour of its position
};

struct ContextMeterOptions {
    SidePadding padding; // of the chip
    std::span<const ContextCategory> categories;
    std::string_view unit = "tokens";
    // A line of its own under the card's counts, e.g. how the tokens were spent.
    std::string_view note;
    std::uint8_t density = 255;
};

// danger from 0.95, warning from 0.8, else accent or text.
Colour context_level_colour(const Ctx& ctx, float ratio);
// The warning under the card from 0.8, empty below.
std::string_view context_warning(float ratio);
// "83%" for 0.834; above 100 when over the limit.
std::string context_percent(float ratio);

void context_meter(Ctx& ctx, std::string_view label, float used, float limit, const ContextMeterOptions& options = {});

} // namespace quorl
