/*
 * Turns the settings picks, held as list indexes, into TOML text and writes them to the config
 * file. settings_updates looks each index up in its list and formats the value; save_settings
 * feeds it the App's state and passes the result on in one call. An index outside its list ends
 * the program before anything is written.
 */
#include "app/settingsave.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "core/fatal.h"
#include "plat/paths.h"

namespace app {

namespace {

// A pick is stored as a position, so the order in these lists is what gives it meaning: theme 2 is
// written as "friendly". Reordering a list changes what existing picks save.
constexpr std::array<std::string_view, 3> theme_words = {"light", "dark", "friendly"};
constexpr std::array<std::string_view, 2> view_words = {"terminal", "space"};
constexpr std::array<float, 5> line_heights = {0, 1.2f, 1.4f, 1.6f, 1.8f};
constexpr std::array<float, 5> letter_spacings = {0, 0.5f, 1, 1.5f, 2};
constexpr std::array<std::string_view, 6> accent_words = {"default", "terracotta", "blue", "teal", "violet", "rose"};
constexpr std::array<std::string_view, 2> maximize_words = {"fullscreen", "window"};
constexpr std::array<std::string_view, 3> close_words = {"zen", "tray", "quit"};
constexpr std::array<std::string_view, 2> render_words = {"terminal", "software"};

// A TOML basic string: only the quote and the backslash need escapes in
// the names written here.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string number(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// N comes from the list itself, so the bound follows when entries are added.
template <typename T, std::size_t N>
const T& pick(const std::array<T, N>& list, std::uint64_t index, std::string_view what) {
    if (index >= N) core::fatal("settings choice out of range: " + std::string(what) + " " + std::to_string(index));
    return list[index];
}

}  // namespace

std::vector<core::ConfigUpdate> settings_updates(int theme, const SettingChoices& choices, bool four_per_window,
                                                 bool slider_paging) {
    // Checked before the cast, which would turn -1 into a huge unsigned value and put that in the
    // message.
    if (theme < 0) core::fatal("settings choice out of range: theme " + std::to_string(theme));
    const auto theme_index = static_cast<std::uint64_t>(theme);
    // The positions in choices do not follow the key order: default_view reads 7, render 6 and
    // close 8.
    return {
        {"theme", quoted(pick(theme_words, theme_index, "theme"))},
        {"default_view", quoted(pick(view_words, choices[7], "default_view"))},
        {"font", quoted(pick(setting_fonts, choices[0], "font"))},
        {"font_size", number(pick(ui_size_percent, choices[1], "font_size"))},
        {"line_height", number(pick(line_heights, choices[2], "line_height"))},
        {"letter_spacing", number(pick(letter_spacings, choices[3], "letter_spacing"))},
        {"accent", quoted(pick(accent_words, choices[4], "accent"))},
        {"maximize", quoted(pick(maximize_words, choices[5], "maximize"))},
        {"close", quoted(pick(close_words, choices[8], "close"))},
        {"render", quoted(pick(render_words, choices[6], "render"))},
        {"per_window", four_per_window ? "4" : "2"},
        {"paging", quoted(slider_paging ? "slider" : "tabs")},
    };
}

std::optional<std::string> save_settings(const App& app) {
    auto updates = settings_updates(app.settings.theme, app.settings.choices, app.settings.derived.four_per_screen, app.settings.derived.slider_paging);
    std::string dir = plat::settings_dir();
    if (auto saved = core::set_config_keys(dir, updates); !saved) {
        // The path goes to the error output only; the user's message carries just the reason.
        std::fprintf(stderr, "tessaloo: cannot save %s: %s\n", core::config_path(dir).c_str(), saved.error().c_str());
        return "The setting is used now but was not saved: " + saved.error();
    }
    return std::nullopt;
}

}  // namespace app
