#pragma once
// The user's settings: config.toml in the settings folder, its default text,
// the Settings record read from it, the upgrade of older files, and saving
// changed keys line by line so that the user's comments and layout survive.
//
// The settings folder is given by the caller (the program passes
// plat::settings_dir()). Problems are written to the standard error stream as
// one line beginning "tessaloo: " and are also handed back, so that the
// program can show them.

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// The version written as `settings = 2`; older files are upgraded on load.
inline constexpr int kSettingsVersion = 2;

// The text written as config.toml when there is none (3244 bytes).
extern const std::string_view kDefaultConfigText;

// The twelve named colours a theme table may override, in palette order.
inline constexpr std::array<std::string_view, 12> kThemeColourKeys = {
    "background", "foreground", "cursor", "selection", "ui_background", "header_background",
    "ui_foreground", "border", "accent", "on_accent", "muted", "green"};

// The user's colour overrides for one theme; the texts are not validated here.
struct ThemeOverrides {
    std::array<std::optional<std::string>, kThemeColourKeys.size()> colours;  // by kThemeColourKeys
    std::vector<std::string> ansi;
};

// One [[panel]] table: a pane that the start-up opens.
struct Panel {
    std::string name;
    std::optional<std::string> dir;
    std::optional<std::string> cmd;
    std::optional<std::string> bg;
    std::optional<std::string> fg;
    std::optional<std::string> accent;
};

// The values read from config.toml. A default-constructed record is the empty
// record (every text empty, everything unset, zen false) that stands in for a
// file that does not parse; the meaning of empty values lies with the users.
struct Settings {
    std::string theme;
    std::string default_view;
    std::string accent;
    std::string maximize;
    std::string close;
    std::string render;
    std::string gpu;
    std::string notch_position;
    std::string agent;
    std::string paging;
    std::string columns;
    std::string setup_wording;
    ThemeOverrides light;
    ThemeOverrides dark;
    ThemeOverrides friendly;
    std::vector<Panel> panels;
    std::optional<std::string> shell;
    std::optional<std::string> editor;
    std::optional<float> font_size;
    std::optional<float> line_height;
    std::optional<float> letter_spacing;
    std::optional<float> per_window;
    bool theme_colors = false;
    bool zen = false;
    std::optional<bool> zen_startup;
    std::optional<bool> zen_hooks;
    std::optional<bool> setup_questions;
    // [dependency_sources]: where the dependency check asks, by registry key
    // ("npm", "pypi", "gem", "composer", "pub", "go", "cargo") and "osv".
    std::vector<std::pair<std::string, std::string>> dependency_sources;
};

// A key and its value as TOML text (a word with its quotes: "\"dark\"").
using ConfigUpdate = std::pair<std::string, std::string>;

// The largest config.toml that is read; a larger one is left as it is.
constexpr std::size_t kMaxConfigFileBytes = 1024 * 1024;

// config.toml inside `settings_dir`.
std::string config_path(std::string_view settings_dir);

// Reads a Settings record from the text of a settings file; the error is the
// TOML reader's "line N: ..." message.
std::expected<Settings, std::string> parse_settings(std::string_view text);

struct ConfigLoad {
    Settings settings;
    // What went wrong, in plain words, when the file could not be used; the
    // file itself is then left as it is.
    std::optional<std::string> problem;
};

// The start-up's read: writes the default text when there is no file,
// upgrades an older file, and otherwise falls back to the default text (file
// unreadable or not UTF-8) or the empty record (file does not parse).
ConfigLoad load_config(std::string_view settings_dir);

// The settings text with `updates` applied line by line in order, each to the
// root section: an existing `key = ...` line is rewritten keeping its comment,
// a missing key is inserted before the first header (or at the end). The
// result ends in one line feed; carriage returns before line feeds are dropped.
std::string apply_config_updates(std::string_view text, const std::vector<ConfigUpdate>& updates);

// Saves `updates` (plus the upgrade keys of an older file and settings = 2)
// into config.toml. A file that exists but cannot be read is never replaced;
// nor is a file rewritten into one that no longer parses.
std::expected<void, std::string> set_config_keys(std::string_view settings_dir, const std::vector<ConfigUpdate>& updates);

}  // namespace core
