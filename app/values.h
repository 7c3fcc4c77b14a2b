#pragma once
// Small rules shared by the App and the views: names made into file names
// and the steps of the zoom setting.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// `<>:"/\|?*` and control characters (below 32, 127..159) become "-".
std::string clean_file_name(std::string_view name);

inline constexpr std::array<float, 16> zoom_steps = {0.1f, 0.15f, 0.2f, 0.25f, 0.33f, 0.5f, 0.67f, 0.75f,
                                                     0.8f, 0.9f,  1.0f, 1.1f,  1.25f, 1.5f, 1.75f, 2.0f};
inline constexpr std::size_t unit_zoom_step = 10;  // 1.0

// Index of the nearest zoom step (lower index on a tie); unit_zoom_step for
// a value that is not finite.
std::size_t nearest_zoom_step(float zoom);

}  // namespace app
