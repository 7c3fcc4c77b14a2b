#pragma once
// Once a frame: features being built in a pane move to "Needs review" when
// the pane's work has ended, with a line in the activity log and a notice.

#include <chrono>

namespace app {

struct App;

inline constexpr auto feature_output_quiet = std::chrono::seconds(2);
inline constexpr auto feature_save_delay = std::chrono::milliseconds(800);

void watch_features(App& app, std::chrono::steady_clock::time_point now);

}  // namespace app
