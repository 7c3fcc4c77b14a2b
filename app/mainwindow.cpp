/*
 * Moves the main window between its places: whole on screen, compact beside the notch, stepped
 * aside, or hidden to the tray. WindowPlacement carries the state from call to call, and the
 * functions here change it together with the real window. Hiding saves the workspace and project
 * first. The close action tries the notch when asked to and falls back to the tray. The colour
 * helpers are plain arithmetic on 0xRRGGBB values.
 */
#include "app/mainwindow.h"

#include <algorithm>
#include <climits>

#include "app/app.h"
#include "app/project/project.h"
#include "plat/popup.h"
#include "plat/window.h"
#include "space/zen/pillwindow.h"

namespace app {

namespace {

// Below this weighted sum an accent counts as dark.
constexpr std::uint32_t light_accent_weight = 150001;
constexpr std::uint32_t white = 0xffffff;
constexpr std::uint32_t dark_grey = 0x121212;

void hide_to_tray(App& app, Project& project, WindowPlacement& placement) {
    save_everything(workspace_sources(app), project);
    plat::hide_window(app.window.handle);
    placement.hidden_to_tray = true;
}

}  // namespace

// The weights add up to 1000, so a grey of 150 gives 150000 and still gets white text, while 151
// gets dark grey. The accent 0x2d64c8 gives 299*45 + 587*100 + 114*200 = 94955, so white.
std::uint32_t text_on_accent(std::uint32_t accent) {
    const std::uint32_t r = (accent >> 16) & 0xFF, g = (accent >> 8) & 0xFF, b = accent & 0xFF;
    return 299 * r + 587 * g + 114 * b < light_accent_weight ? white : dark_grey;
}

std::uint32_t frame_border_colour(std::uint32_t background, std::uint32_t border) {
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const std::uint32_t a = (background >> shift) & 0xFF, b = (border >> shift) & 0xFF;
        // The weights 128 and 127 add up to 255, so a channel stays within 0 to 255 and cannot
        // spill into its neighbour. For 32 and 64: (4096 + 8128) / 255 = 47, rounded down.
        out |= ((a * 128 + b * 127) / 255) << shift;
    }
    return out;
}

void apply_window_frame_colours(const App& app) {
    const core::TerminalPalette& palette = app.settings.palettes[static_cast<std::size_t>(std::clamp(app.settings.theme, 0, 2))];
    plat::set_frame_colours(app.window.handle, app.settings.theme != core::kThemeLight,
                            frame_border_colour(palette.background, palette.border));
}

bool step_aside(App& app, Project& project, WindowPlacement& placement, const WindowHooks& hooks) {
    if (placement.stepped_aside) {
        // The compact panel goes; the notch is still up.
        if (placement.compact) {
            placement.compact = false;
            save_everything(workspace_sources(app), project);
            plat::hide_window(app.window.handle);
        }
        return true;
    }
    // The notch must be up before anything is saved, marked or hidden; on failure the window and
    // its placement are unchanged.
    if (!hooks.open_notch || !hooks.open_notch()) return false;
    save_everything(workspace_sources(app), project);
    placement.stepped_aside = true;
    plat::hide_window(app.window.handle);
    return true;
}

core::Rect compact_window_rect(core::Rect work, std::uint32_t dpi) {
    auto scaled = [dpi](std::int64_t units) {
        // Multiplies in 64 bits and clamps before narrowing, so a huge DPI cannot overflow. At 144
        // DPI, 560 units become 840 pixels and 680 become 1020.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(units * dpi / 96, INT32_MIN, INT32_MAX));
    };
    const std::int32_t width = std::min(scaled(560), work.w), height = std::min(scaled(680), work.h);
    return {work.x + (work.w - width) / 2, work.y + (work.h - height) / 2, width, height};
}

void show_compact_window(App& app, WindowPlacement& placement) {
    // Recorded once: on a repeated call the window is already the compact panel, and its rectangle
    // would overwrite the whole window's place.
    if (!placement.full_rect) {
        placement.full_rect = plat::window_rect(app.window.handle);
        placement.full_maximized = plat::is_maximized(app.window.handle);
    }
    placement.compact = true;
    placement.hidden_to_tray = false;
    zen::hide_pill(app.zen);
    const plat::WorkArea area = plat::popup_work_area(app.window.handle);
    plat::place_window(app.window.handle, compact_window_rect(area.rect, area.dpi));
    plat::show_window(app.window.handle);
    plat::activate_popup(app.window.handle);  // in front with the keys, as the menu that asked for it goes
    app.screen.needs_frame = true;
}

void show_main_window(App& app, WindowPlacement& placement, const WindowHooks& hooks) {
    // Once the compact panel has been up, the window takes back its own place.
    if (placement.full_rect) {
        plat::place_window(app.window.handle, *placement.full_rect);
        if (placement.full_maximized) plat::set_maximized(app.window.handle, true);
        // Emptied so that the next compact panel records the window's place afresh.
        placement.full_rect.reset();
    }
    placement.compact = false;
    if (placement.stepped_aside) {
        if (hooks.hide_notch) hooks.hide_notch();
        placement.stepped_aside = false;
    }
    placement.hidden_to_tray = false;
    zen::hide_pill(app.zen);
    plat::show_window(app.window.handle);
    app.screen.needs_frame = true;
}

void close_main_window(App& app, Project& project, WindowPlacement& placement, CloseChoice choice, bool zen_mode,
                       const WindowHooks& hooks) {
    if (!zen_mode) {
        if (choice == CloseChoice::Quit) {
            if (hooks.request_quit) hooks.request_quit();
            return;
        }
        // When the notch cannot come up, this falls through to the tray, so the close still takes
        // the window away.
        if (choice == CloseChoice::Zen && step_aside(app, project, placement, hooks)) return;
    }
    hide_to_tray(app, project, placement);
}

}  // namespace app
