// Widgets that show or hand out one value: the sparkline (a small line chart
// of a series) and the copy button (puts a text on the clipboard and confirms
// it for a while).
#pragma once

#include <span>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr double kCopyConfirmSeconds = 1.6;
constexpr std::uint32_t kCopyStateKey = 0xC0B7u;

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
