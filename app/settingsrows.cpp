#include "app/settingsrows.h"

#include <array>
#include <charconv>

#include "core/config.h"
#include "core/fatal.h"
#include "plat/detached.h"
#include "plat/threadname.h"

namespace app {

namespace {

constexpr std::array<std::string_view, setting_row_count> labels = {
    "Font",         "Size",         "Line height",        "Letter spacing",  "Accent",         "Maximize",
    "Render",       "Default view", "Close button",       "Start with Windows", "Idle glow hooks", "Notch position",
};

constexpr std::array<float, 5> line_heights = {0, 1.2f, 1.4f, 1.6f, 1.8f};
constexpr std::array<float, 5> letter_spacings = {0, 0.5f, 1, 1.5f, 2};

// The shortest decimal that reads back as the same float: 1.2f is "1.2".
std::string shortest(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "?";
    return std::string(buffer, end);
}

template <std::size_t N>
std::vector<std::string> numbers(const std::array<float, N>& values, std::string_view suffix) {
    std::vector<std::string> out;
    for (float v : values) out.push_back(shortest(v) + std::string(suffix));
    return out;
}

bool shown_here(std::uint64_t row) { return row != 0 && (row < 5 || row > 8); }

std::string_view bool_word(bool on) { return on ? "true" : "false"; }

}  // namespace

std::string_view row_label(std::uint64_t row) {
    if (row >= labels.size()) core::fatal("settings row out of range");
    return labels[row];
}

std::vector<std::string> row_options(std::uint64_t row) {
    switch (row) {
    case 0: return {"JetBrains Mono"};
    case 1: return numbers(ui_size_percent, "%");
    case 2: {
        auto out = numbers(line_heights, "");
        out[0] = "Default";
        return out;
    }
    case 3: return numbers(letter_spacings, "px");
    case 4: return {"Default", "Terracotta", "Blue", "Teal", "Violet", "Rose"};
    case 5: return {"Borderless fullscreen", "Maximized window"};
    case 6: return {"Terminal", "Software"};
    case 7: return {"Terminal", "Space"};
    case 8: return {"Zen mode", "Keep in tray", "Quit"};
    case 9:
    case 10: return {"On", "Off"};
    case 11: return {"Top", "Bottom"};
    default: core::fatal("settings row out of range");
    }
}

std::vector<SettingsRow> settings_rows(const std::vector<std::uint64_t>& rows, const SettingChoices& choices) {
    std::vector<SettingsRow> out;
    out.reserve(4);
    for (std::uint64_t row : rows) {
        if (!shown_here(row)) continue;
        out.push_back({std::string(row_label(row)), row_options(row), row, choices.at(row)});
    }
    return out;
}

std::expected<void, std::string> apply_zen_row(const SettingChoices& choices, std::uint64_t row,
                                               std::string_view settings_dir, const ZenRowEffects& effects) {
    if (row < start_with_system_row || row > notch_position_row) return {};
    bool first = choices[row] == 0;  // "On" or "Top"
    // An App without a settings folder (a test's) keeps its settings in memory.
    auto save = [&](std::string key, std::string value) -> std::expected<void, std::string> {
        if (settings_dir.empty()) return {};
        return core::set_config_keys(settings_dir, {{std::move(key), std::move(value)}});
    };
    if (row == start_with_system_row) {
        if (effects.zen_cleanup) effects.zen_cleanup(first);
        return save("zen_startup", std::string(bool_word(first)));
    }
    if (row == idle_glow_hooks_row) {
        if (effects.strip_agent_hooks) {
            try {
                plat::start_detached([run = effects.strip_agent_hooks, first] {
                    plat::name_this_thread("hook-strip");
                    run(first);
                });
            } catch (const std::system_error&) {
                // Nothing changed: the setting stays as it was, and the caller says why.
                return std::unexpected(std::string("The coding agents' hooks were not changed: no thread could start"));
            }
        }
        return save("zen_hooks", std::string(bool_word(first)));
    }
    bool bottom = !first;
    auto saved = save("notch_position", bottom ? "\"bottom\"" : "\"top\"");
    if (effects.move_notch) effects.move_notch(bottom);
    return saved;
}

}  // namespace app
