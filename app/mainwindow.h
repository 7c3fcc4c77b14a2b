#pragma once
// The main window leaving the screen and coming back: stepping aside for
// the notch, hiding to the tray, the close action the `close` setting
// chooses, and the accent colours of the notch.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "plat/window.h"

namespace app {

struct App;
struct Project;

// Accent colours by the settings choice; Default (0) has none: the theme's
// own accent stays.
inline constexpr std::array<std::optional<std::uint32_t>, 6> accent_colours = {
    std::nullopt, 0xd97757, 0x2d64c8, 0x2a9d8f, 0x8b6fd6, 0xd9577f};

// White on dark accents, dark grey (0x121212) on light ones, by the weighted
// sum 299·R + 587·G + 114·B.
std::uint32_t text_on_accent(std::uint32_t accent);

// The border colour the system draws around the window: each channel
// (background * 128 + border * 127) / 255.
std::uint32_t frame_border_colour(std::uint32_t background, std::uint32_t border);
// The title bar (dark for the dark themes) and border colours of the theme.
void apply_window_frame_colours(const App& app);

enum class CloseChoice { Zen = 0, Tray = 1, Quit = 2 };

struct WindowPlacement {
    bool stepped_aside = false;   // the notch stands in for the window
    bool hidden_to_tray = false;  // only the tray brings it back
    bool compact = false;         // in Zen mode, shown as the compact panel beside the notch
    // Where the whole window stood before it first became the compact panel
    // (kept until it is whole again).
    std::optional<core::Rect> full_rect;
    bool full_maximized = false;
};

// The compact panel of Zen mode: 560 x 680 at 96 DPI, scaled by the
// monitor's DPI, at most the work area, centred in it.
core::Rect compact_window_rect(core::Rect work, std::uint32_t dpi);

// What the close action and stepping aside need from the rest of the
// program: the notch (true when it is up), the quit request and the save.
struct WindowHooks {
    std::function<bool()> open_notch;
    std::function<void()> hide_notch;
    std::function<void()> request_quit;
};

// False when the notch could not come up: the window then stays.
bool step_aside(App& app, Project& project, WindowPlacement& placement, const WindowHooks& hooks);
void show_main_window(App& app, WindowPlacement& placement, const WindowHooks& hooks);
// Zen mode's way back: the window as the compact panel, the notch staying
// for the agents; stepping aside hides the panel again.
void show_compact_window(App& app, WindowPlacement& placement);
// "zen" steps aside (hiding to the tray when no notch comes up), "tray"
// hides, "quit" asks to quit; in Zen mode it always hides to the tray.
void close_main_window(App& app, Project& project, WindowPlacement& placement, CloseChoice choice, bool zen_mode,
                       const WindowHooks& hooks);

}  // namespace app
