#include "app/notchview.h"

#include <bit>
#include <chrono>
#include <cstdio>

#include "app/app.h"
#include "app/floats.h"
#include "app/mainwindow.h"
#include "app/panes/pane.h"
#include "app/panes/route.h"
#include "app/settingsrows.h"
#include "app/panes/termpaint.h"
#include "app/views.h"
#include "core/config.h"
#include "term/selection.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

bool notch_active(const App& app) { return app.notch && app.placement.stepped_aside; }

// One capsule per pane that is not closing; a pane wants the user when it
// rang the bell while the user looked elsewhere, or when its agent's last
// report through the Zen pipe says it waits.
std::vector<zen::NotchCapsule> notch_capsules(const App& app) {
    std::vector<zen::NotchCapsule> capsules;
    for (const Pane& pane : app.panes) {
        if (pane.closing) continue;
        const auto state = app.zen_states.find(pane.id);
        const bool waiting = state != app.zen_states.end() && !state->second;
        // In Zen mode a terminal in a visible float is in view already.
        const bool shown = app.zen_mode && shown_in_float(app, pane.id);
        capsules.push_back({pane.id, app.zen_mode ? waiting && !shown : pane.attention || waiting, shown});
    }
    return capsules;
}

Pane* live_pane(App& app, std::uint64_t id) {
    for (Pane& pane : app.panes)
        if (pane.id == id && !pane.closing) return &pane;
    return nullptr;
}

// The lower of the last line in use and the cursor's line, counted from 1.
std::int32_t used_lines(const term::Terminal& grid) {
    std::int32_t used = grid.y + 1;
    for (int y = grid.rows - 1; y >= used; --y)
        if (term::row_text(grid.screen.row_span(y)).find_first_not_of(' ') != std::string::npos) return y + 1;
    return used;
}

std::string last_component(const std::string& folder) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    const std::size_t cut = trimmed.find_last_of("/\\");
    return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

std::optional<zen::NotchPreview> card_preview(App& app) {
    const zen::NotchState& state = app.notch->state;
    const std::optional<std::uint64_t> target = state.card_target ? state.card_target : state.card_open;
    if (!target || !app.pane_fonts.current.pane) return std::nullopt;
    Pane* pane = live_pane(app, *target);
    if (!pane) return std::nullopt;
    render::SizedFont& font = *app.pane_fonts.current.pane;
    const core::TerminalPalette& palette = app.palettes[static_cast<std::size_t>(app.theme)];
    zen::NotchPreview preview;
    if (auto folder = pane_folder(*pane)) preview.folder_name = last_component(*folder);
    const std::int32_t used = used_lines(pane->grid);
    preview.size = {pane->grid.cols, pane->grid.rows, used, font.cell_width, font.line_height};
    preview.background = palette.background;
    preview.draw = [&app, pane, used, &palette](render::Canvas& canvas, std::int32_t x, std::int32_t y,
                                                std::int32_t lines) {
        PaneLook look;
        look.palette = &palette;
        look.cursor_shown = false;
        render::SizedFont& face = *app.pane_fonts.current.pane;
        paint_pane(canvas, face, pane->grid, look, x, y - (used - lines) * face.line_height);
    };
    return preview;
}

void update(App& app, Clock::time_point now) {
    const std::vector<zen::NotchCapsule> capsules = notch_capsules(app);
    const std::optional<zen::NotchPreview> preview = card_preview(app);
    zen::update_notch(*app.notch, capsules, preview ? &*preview : nullptr, app.main_window, now);
}

void leave_notch(App& app, std::optional<std::uint64_t> to) {
    show_main_window(app, app.placement, WindowHooks{[] { return true; }, [&app] { hide_app_notch(app); }, [] {}});
    if (!to) return;
    for (std::size_t i = 0; i < app.panes.size(); ++i)
        if (app.panes[i].id == *to && !app.panes[i].closing) focus_pane(app, app.views, i);
}

// The first time Zen mode is entered (`zen_startup` not set yet), the
// program starts with the user's session from then on, and says so in
// config.toml, so that the settings show it and a later start asks nothing.
void first_zen_start_up(App& app) {
    const std::string& folder = app.project.settings_dir;
    if (folder.empty()) return;  // an App without a settings folder (a test's)
    if (core::load_config(folder).settings.zen_startup.has_value()) return;
    if (app.zen_row_effects.zen_cleanup) app.zen_row_effects.zen_cleanup(true);
    if (auto saved = core::set_config_keys(folder, {{"zen_startup", "true"}}); !saved)
        std::fprintf(stderr, "tessaloo: %s\n", saved.error().c_str());
    app.choices[start_with_system_row] = 0;  // "On"
}

}  // namespace

bool open_app_notch(App& app) {
    const Clock::time_point now = Clock::now();
    if (!app.notch) {
        const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count();
        app.notch = zen::open_notch_window(now, nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0x9E3779B9u);
        if (!app.notch) return false;
    }
    app.notch->state.zen = app.zen_mode;
    app.notch->state.bottom = app.choices[notch_position_row] == 1;
    app.notch->state.per_page = app.zen_mode ? zen::kZenCapsulesPerPage : zen::kCapsulesPerPage;
    app.notch->state.dirty = true;
    update(app, now);
    return true;
}

void move_app_notch(App& app, bool bottom) {
    if (!app.notch || app.notch->state.bottom == bottom) return;
    app.notch->state.bottom = bottom;
    app.notch->state.dirty = true;
    if (app.notch->visible) update(app, Clock::now());
}

void hide_app_notch(App& app) {
    if (app.notch) zen::hide_notch(*app.notch);
}

void toggle_zen_mode(App& app) {
    if (app.zen_mode) {
        app.zen_mode = false;
        leave_notch(app, std::nullopt);
        return;
    }
    app.zen_mode = true;
    first_zen_start_up(app);
    if (app.placement.stepped_aside) {
        open_app_notch(app);  // the notch changes its mode in place
        return;
    }
    const WindowHooks hooks{[&app] { return open_app_notch(app); }, [&app] { hide_app_notch(app); }, [] {}};
    if (!step_aside(app, app.project, app.placement, hooks)) app.zen_mode = false;
}

void leave_compact_window(App& app) {
    if (!app.placement.compact) return;
    app.zen_mode = false;
    leave_notch(app, std::nullopt);
}

void apply_notch_pointer(App& app, const plat::ev::NotchPointer& pointer) {
    if (!notch_active(app)) return;
    zen::NotchPointerEvent event;
    switch (pointer.action) {
        case 0: event = {zen::NotchPointerKind::Move, pointer.x, pointer.y, 0}; break;
        case 1: event = {zen::NotchPointerKind::Leave, 0, 0, 0}; break;
        case 2: event = {zen::NotchPointerKind::Click, pointer.x, pointer.y, 0}; break;
        case 3: event = {zen::NotchPointerKind::RightClick, pointer.x, pointer.y, 0}; break;
        case 4: event = {zen::NotchPointerKind::Wheel, 0, 0, std::bit_cast<float>(pointer.x)}; break;
        default: return;
    }
    const Clock::time_point now = Clock::now();
    const std::size_t live = notch_capsules(app).size();
    const zen::NotchAction action = zen::handle_notch_event(app.notch->state, event, live, now);
    if (app.zen_mode) {
        switch (action.kind) {
            case zen::NotchActionKind::Leave: app.quit_requested = true; return;
            case zen::NotchActionKind::Float:
                float_terminal(app, action.terminal);
                app.notch->state.dirty = true;
                return;
            case zen::NotchActionKind::NewTerminal:
                new_terminal_here(app);
                app.notch->state.dirty = true;
                return;
            case zen::NotchActionKind::Close:
                close_float_terminal(app, action.terminal);
                app.notch->state.dirty = true;
                return;
            case zen::NotchActionKind::CardOpened:
            case zen::NotchActionKind::Redraw: app.notch->state.dirty = true; return;
            case zen::NotchActionKind::TrayMenu: open_tray_menu(app, action.at.x, action.at.y); return;
            default: return;
        }
    }
    switch (action.kind) {
        case zen::NotchActionKind::Leave: leave_notch(app, std::nullopt); return;
        case zen::NotchActionKind::LeaveTo: leave_notch(app, action.terminal); return;
        case zen::NotchActionKind::CardOpened:
            if (Pane* pane = live_pane(app, action.terminal)) pane->attention = false;
            app.notch->state.dirty = true;
            return;
        case zen::NotchActionKind::Redraw: app.notch->state.dirty = true; return;
        case zen::NotchActionKind::TrayMenu: open_tray_menu(app, action.at.x, action.at.y); return;
        default: return;
    }
}

std::optional<Clock::time_point> tick_notch(App& app, Clock::time_point now) {
    if (!notch_active(app)) return std::nullopt;
    if (app.notch->state.dirty || now >= zen::notch_window_next_wake(*app.notch)) update(app, now);
    return zen::notch_window_next_wake(*app.notch);
}

}  // namespace app
