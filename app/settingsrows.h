#pragma once
// The settings sheet's rows: each row's label and option labels, the list of
// rows a view draws, and the saving of the three Zen rows when one changes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/choices.h"

namespace app {

struct SettingsRow {
    std::string label;
    std::vector<std::string> options;
    std::uint64_t index = 0;   // the row's number in the setting choices
    std::uint64_t current = 0;  // the chosen option's position in `options`
    friend bool operator==(const SettingsRow&, const SettingsRow&) = default;
};

// The order the frame view asks for; the rows the sheet draws elsewhere are
// skipped by settings_rows.
inline constexpr std::uint64_t settings_sheet_order[] = {7, 4, 0, 1, 2, 3, 5, 8, 6, 9, 10, 11};

inline constexpr std::uint64_t close_button_row = 8;
inline constexpr std::uint64_t start_with_system_row = 9;
inline constexpr std::uint64_t idle_glow_hooks_row = 10;
inline constexpr std::uint64_t notch_position_row = 11;

// The label of a row (0 to 11).
std::string_view row_label(std::uint64_t row);

// The option labels of a row, in choice order. A row above 11 is a
// programming error and stops the program.
std::vector<std::string> row_options(std::uint64_t row);

// One row per index, in the given order, leaving out the rows drawn by other
// views (0 and 4 to 8).
std::vector<SettingsRow> settings_rows(const std::vector<std::uint64_t>& rows, const SettingChoices& choices);

// What a Zen row's change reaches beyond config.toml. An empty member is
// skipped, so tests and an App without Zen mode can leave it out.
struct ZenRowEffects {
    // Writes (true) or removes (false) the start-with-the-system entry and
    // tidies what Zen mode left behind.
    std::function<void(bool autostart)> zen_cleanup;
    // Adds (true) or removes (false) the program's hooks in the coding
    // agents' settings. Runs on a thread of its own: it reads and writes
    // files that may be slow to reach.
    std::function<void(bool install)> strip_agent_hooks;
    // Moves an open notch window to the given side at once; `bottom` false
    // is the top.
    std::function<void(bool bottom)> move_notch;
};

// Rows 9 to 11 of the settings page are saved by the Zen settings, not
// with the others.
inline constexpr std::size_t first_zen_setting_row = 9;

// Saves the choice of row 9, 10 or 11 (already stored in `choices`) into
// config.toml under `settings_dir` and applies it. Any other row does
// nothing. The error is the settings file's, in plain words.
std::expected<void, std::string> apply_zen_row(const SettingChoices& choices, std::uint64_t row,
                                               std::string_view settings_dir, const ZenRowEffects& effects);

}  // namespace app
