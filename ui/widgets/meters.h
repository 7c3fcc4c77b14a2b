// Widgets that show or hand out one value: the gauge (a 270° ring with the
// value as a percentage), the sparkline (a small line chart of a series) and
// the copy button (puts a text on the clipboard and confirms it for a while).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr float kDefaultGaugeSize = 140;
constexpr double kCopyConfirmSeconds = 1.6;
constexpr std::uint32_t kCopyStateKey = 0xC0B7u;

// Colour of the value arc: primary, warning above 0.75, danger above 0.9.
Colour gauge_colour(const Ctx& ctx, float value);
// The value (clamped to 0..1) eases along the ring; unlabelled gauges share
// the id "gauge". Size 0 or less: 140.
void gauge(Ctx& ctx, std::optional<std::string_view> label, float value, float size = 0);

// Width kind 0: fixed 120; 1 fills (and stretches on the cross axis).
// Height 0 or less: 32. A zero colour that is no marker: the first chart colour.
void sparkline(Ctx& ctx, std::span<const float> values, float width = 0, std::uint8_t width_kind = 0,
               float height = 0, Colour colour = 0);

// Kept under the button's id XOR kCopyStateKey.
struct CopyState {
    double copied_at = 0; // frame clock of the last copy; 0 never
};
// True in the frame it was clicked; the text goes to the clipboard hook.
bool copy_button(Ctx& ctx, std::string_view label, std::string_view text);

} // namespace quorl
