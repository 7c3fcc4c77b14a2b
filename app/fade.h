#pragma once
// The cards' appear fade: the standard ease-in-out curve and the fade value
// of a card some time after its pane opened.

#include <chrono>

namespace app {

// How long a new card takes to fade in.
inline constexpr std::chrono::milliseconds card_fade_time{200};

// The cubic Bezier ease-in-out curve (control points (0.42, 0), (0.58, 1)):
// 0 at p <= 0, 1 at p >= 1.
float ease_in_out(float p);

// 0 (invisible) to 1 (fully shown) for a card opened `elapsed` ago.
float card_fade(std::chrono::steady_clock::duration elapsed);

}  // namespace app
