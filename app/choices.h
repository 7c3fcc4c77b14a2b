#pragma once
// What the start-up derives from the settings: the twelve setting choices
// (one index per settings row) and the other values the App keeps.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/config.h"

namespace app {

// Rows: 0 font, 1 size, 2 line height, 3 letter spacing, 4 accent,
// 5 maximize, 6 render, 7 default view, 8 close button, 9 start with the
// system, 10 idle glow hooks, 11 notch position.
inline constexpr std::size_t setting_row_count = 12;
using SettingChoices = std::array<std::uint64_t, setting_row_count>;

// Row 9 says whether the start-with-the-system entry is there
// (`autostart_entry`), whatever config.toml says: a fresh settings folder has
// none, and one made or removed outside the program is told as it is.
SettingChoices setting_choices(const core::Settings& settings, bool autostart_entry);

enum class GpuUse { None, HardwareOnly, AnyAdapter };
enum class CodingAgent { ClaudeCode, Codex };
enum class SetupWording { Technical, Plain };
// The three columns of the project page: 0 workstation, 1 processes, 2 git.
using ColumnOrder = std::array<std::uint8_t, 3>;

struct DerivedSettings {
    GpuUse gpu = GpuUse::HardwareOnly;
    CodingAgent agent = CodingAgent::ClaudeCode;
    bool four_per_screen = false;
    bool slider_paging = false;
    ColumnOrder columns = {0, 1, 2};
    std::optional<SetupWording> setup_wording;
    bool setup_questions = true;
    std::optional<std::string> shell;
    std::optional<std::string> editor;
};

DerivedSettings derive_settings(const core::Settings& settings);

// Percent of the base UI size (14 px at 96 DPI) for each Size choice.
inline constexpr std::array<float, 6> ui_size_percent = {85, 90, 100, 110, 125, 150};

}  // namespace app
