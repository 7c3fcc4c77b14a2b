#pragma once
// Small rules shared by the App and the views: names made into file names,
// text kept on one line, the words of a command, labels and steps of numeric
// settings, the order of environment names and the nearest palette colour.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/spaces.h"

namespace app {

// `<>:"/\|?*` and control characters (below 32, 127..159) become "-".
std::string clean_file_name(std::string_view name);

// Every line feed and carriage return becomes one space.
std::string single_line(std::string_view text);

// The text split at Unicode white space, each piece stripped of `'`, `"` and
// `&` at both ends; empty pieces are dropped.
std::vector<std::string> command_words(std::string_view text);

// 0 is "Default"; other values in their shortest decimal form.
std::vector<std::string> option_labels(const std::vector<float>& values);

inline constexpr std::array<float, 16> zoom_steps = {0.1f, 0.15f, 0.2f, 0.25f, 0.33f, 0.5f, 0.67f, 0.75f,
                                                     0.8f, 0.9f,  1.0f, 1.1f,  1.25f, 1.5f, 1.75f, 2.0f};
inline constexpr std::size_t unit_zoom_step = 10;  // 1.0

// Index of the nearest zoom step (lower index on a tie); unit_zoom_step for
// a value that is not finite.
std::size_t nearest_zoom_step(float zoom);

// The named tabs of the project services view: "workstation", "processes",
// "git" (white space around ignored); nothing for any other text.
std::optional<std::uint8_t> tab_index(std::string_view text);

// Environment names ordered ignoring ASCII case, byte by byte; a prefix first.
bool env_name_less(std::string_view a, std::string_view b);

struct NearestColour {
    std::uint32_t colour = 0;  // 0xRRGGBB
    std::uint64_t distance = 0;
};

// 2·dR² + 4·dG² + 3·dB²: green weighs most, as the eye sees it.
std::uint64_t colour_distance(std::uint32_t a, std::uint32_t b);

// The candidate nearest to `target`, the earliest of equally near ones;
// `fallback` (at distance 0) when there are no candidates. The candidates are
// the two lists in order.
NearestColour nearest_colour(std::uint32_t target, const std::vector<std::uint32_t>& first,
                             const std::vector<std::uint32_t>& second, std::uint32_t fallback);

// The messages a table edit's check may leave, in the order they are shown.
struct TableEditCheck {
    std::optional<std::string> first;
    std::optional<std::string> second;
    std::vector<std::optional<std::string>> columns;
    std::vector<std::optional<std::string>> others;
};

// The message shown over a table edit: the first one present.
std::optional<std::string> first_edit_problem(const TableEditCheck& check);

struct CheckTally {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t not_run = 0;
    friend bool operator==(const CheckTally&, const CheckTally&) = default;
};

// Each check's response status, none when it got no response: 1..399
// passed, any other status failed.
CheckTally check_tally(const std::vector<std::optional<std::uint16_t>>& statuses);

// The space switcher's list: each space's name with its lower-cased form,
// matched against the lower-cased query.
struct SpaceSearchList {
    std::vector<std::pair<std::string, std::string>> names;
    std::string query;
    std::string lower_query;
    std::uint64_t anchor = 0;
};

SpaceSearchList space_search_list(const std::vector<core::Space>& spaces, std::uint64_t anchor);

}  // namespace app
