#pragma once
// Writing the settings page's picks back into config.toml.

#include <optional>
#include <string>
#include <vector>

#include "app/choices.h"
#include "core/config.h"

namespace app {

struct App;

// The font list of the settings page.
inline constexpr std::array<std::string_view, 1> setting_fonts = {"JetBrains Mono"};

// The twelve keys the settings page owns, in the file's order: theme,
// default_view, font, font_size, line_height, letter_spacing, accent,
// maximize, close, render, per_window, paging. The start-with-the-system,
// hook and notch rows are not among them. An index out of its list is a
// broken invariant (fatal).
std::vector<core::ConfigUpdate> settings_updates(int theme, const SettingChoices& choices, bool four_per_window,
                                                 bool slider_paging);

// Saves the App's picks into the settings folder's config.toml. A failure
// is printed on the error output and the picks stay in memory; the result is
// then the message for the user.
std::optional<std::string> save_settings(const App& app);

}  // namespace app
