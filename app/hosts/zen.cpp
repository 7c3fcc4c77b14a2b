/*
 * Fills the host through which the floats and the notch work on the App's panes, window and
 * settings. Panes are named by id and looked up anew at each call among those not closing; when
 * none is found, the callback does nothing or gives an empty answer. Painting, resizing and
 * scrolling use the pane's own grid and state, so there is no second copy of the terminal to keep
 * in step.
 */
#include "app/hosts/zen.h"

#include <memory>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "app/accent.h"
#include "app/spawn.h"
#include "app/app.h"
#include "app/hosts/spaces.h"
#include "term/keys.h"
#include "app/mainwindow.h"
#include "app/panes/input.h"
#include "app/panes/pane.h"
#include "app/route.h"
#include "app/panes/shellkind.h"
#include "app/panes/termpaint.h"
#include "app/record.h"
#include "app/settingsrows.h"
#include "app/uilayer.h"
#include "app/viewframe.h"
#include "app/windowhooks.h"
#include "plat/popup.h"
#include "plat/window.h"
#include "space/zen/state.h"
#include "term/reflow.h"

namespace app {

namespace {

// The pointer reaches into the pane list, so it is for use within one callback and must not be
// kept while panes are added or removed.
Pane* live_pane(App& app, std::uint64_t id) {
    for (Pane& pane : app.terminals.panes)
        if (pane.id == id && !pane.closing) return &pane;
    return nullptr;
}

// Applies the same test as live_pane but gives the position, which is what sending, focusing and
// closing ask for.
std::optional<std::size_t> live_index(const App& app, std::uint64_t id) {
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
        if (app.terminals.panes[i].id == id && !app.terminals.panes[i].closing) return i;
    return std::nullopt;
}

// The main window's shortcuts as a float answers them: the clear shortcut
// goes to the terminal as a key.
zen::FloatShortcut float_shortcut(PaneShortcut shortcut) {
    switch (shortcut) {
        case PaneShortcut::None:
        case PaneShortcut::Clear: return zen::FloatShortcut::None;
        case PaneShortcut::Copy: return zen::FloatShortcut::Copy;
        case PaneShortcut::Paste: return zen::FloatShortcut::Paste;
        case PaneShortcut::NewTerminal: return zen::FloatShortcut::NewTerminal;
        case PaneShortcut::NextPane: return zen::FloatShortcut::NextPane;
        // A shortcut not named above, including one added later, ends up here as Other and not as
        // None, so it is not taken for a plain key.
        default: return zen::FloatShortcut::Other;
    }
}

}  // namespace

zen::ZenHost zen_host(App& app) {
    zen::ZenHost host;
    // Closing panes are listed too, with their flag, unlike in the lookups by id below.
    host.terminals = [&app] {
        std::vector<zen::TerminalFacts> terminals;
        terminals.reserve(app.terminals.panes.size());
        for (const Pane& pane : app.terminals.panes)
            terminals.push_back(
                {pane.id, pane.closing, pane.attention, pane.agent, pane.agent_session.has_value(), pane.working});
        return terminals;
    };
    host.terminal = [&app](std::uint64_t id) -> std::optional<zen::TerminalView> {
        Pane* pane = live_pane(app, id);
        if (!pane) return std::nullopt;
        return zen::TerminalView{pane->grid, pane->selection, pane->scroll, pane->scroll_target, pane->agent,
                                 pane->custom_background, pane->custom_foreground};
    };
    host.folder = [&app](std::uint64_t id) -> std::optional<std::string> {
        const Pane* pane = live_pane(app, id);
        return pane ? pane_folder(*pane) : std::nullopt;
    };
    host.title = [&app](std::uint64_t id) {
        const Pane* pane = live_pane(app, id);
        return pane ? pane_title(*pane) : std::string();
    };
    host.space_name = [&app](std::uint64_t id) -> std::optional<std::string> {
        const Pane* pane = live_pane(app, id);
        // A pane of the project's own has no space, and so no name; a space that is not found
        // among the open ones gives none either.
        if (!pane || !pane->group.space) return std::nullopt;
        if (const views::OpenSpace* space = views::find_space(app.views.open, *pane->group.space)) return space->name;
        return std::nullopt;
    };
    host.send = [&app](std::uint64_t id, std::string_view bytes) {
        if (const auto index = live_index(app, id)) send_to_pane(app.terminals.panes, *index, bytes);
    };
    host.write = [&app](std::uint64_t id, std::string_view bytes) {
        // Writes straight to the program's input, where send above goes through send_to_pane.
        if (Pane* pane = live_pane(app, id)) pane->program.input.write(bytes);
    };
    host.resize = [&app](std::uint64_t id, int cols, int rows) {
        Pane* pane = live_pane(app, id);
        if (!pane) return;
        // The new size is recorded before the grid changes, so in the record it stands ahead of
        // output made for that size.
        record_pane_output(pane->id, resize_marker(static_cast<std::uint32_t>(cols), static_cast<std::uint32_t>(rows)));
        term::grid_resize(pane->grid, cols, rows);
        // The selection was made on the grid at its old size and might cover other text now, so it
        // is dropped.
        pane->selection.reset();
        // Only the console's size is capped; the grid has taken the full one. Just the upper end
        // is limited, and the values become unsigned, so they must not be negative.
        pane->program.console.resize(static_cast<std::uint32_t>(std::min(cols, max_console_cells)),
                                     static_cast<std::uint32_t>(std::min(rows, max_console_cells)));
    };
    host.paint = [&app](std::uint64_t id, render::Canvas& canvas, render::SizedFont& font,
                        const core::TerminalPalette& palette, const zen::GridPaint& at) {
        const Pane* pane = live_pane(app, id);
        if (!pane) return;
        PaneLook look;
        // The look holds a pointer to the caller's palette, which is fine because it is used up
        // within this call.
        look.palette = &palette;
        // Unless the caller asks for the scrolled view, the pane's scroll and selection are left
        // out and the look keeps its defaults.
        if (at.scrolled) {
            look.scroll = pane->scroll;
            look.selection = pane->selection;
        }
        look.cursor_shown = at.cursor;
        paint_pane(canvas, font, pane->grid, look, at.x, at.y);
    };
    host.seen = [&app](std::uint64_t id) {
        if (Pane* pane = live_pane(app, id)) pane->attention = false;
    };
    host.focus = [&app](std::uint64_t id) {
        if (const auto index = live_index(app, id)) views::focus_pane(app.views.open, *index, spaces_host(app));
    };
    host.end = [&app](std::uint64_t id) {
        if (const auto index = live_index(app, id)) close_pane(app, *index);
    };
    host.new_terminal = [&app](std::optional<std::string> folder) -> std::expected<std::uint64_t, std::string> {
        PaneSpec pane;
        pane.folder = std::move(folder);
        // A folder asked for comes first, then the open project's; with neither, the spawn is
        // given none.
        if (!pane.folder && app.project.open) pane.folder = app.project.open->folder;
        if (auto problem = spawn_terminal_pane(app, std::move(pane), {}, true)) return std::unexpected(*problem);
        // The new pane is taken to be the last in the list, so its id is read before anything else
        // can add one.
        return app.terminals.panes.back().id;
    };
    host.cd_command = [&app](std::string_view folder) { return cd_command(app.settings.derived.shell, folder); };

    host.modifiers = [&app] {
        return plat::ev::Modifiers{app.terminals.modifiers.shift, app.terminals.modifiers.control, app.terminals.modifiers.alt};
    };
    host.key_event = [&app](const zen::Key& key) { return key_event(app, key); };
    host.encode_key = [&app](const zen::Key& key, bool app_cursor_keys) {
        return term::encode_key(key, app.terminals.modifiers, app_cursor_keys);
    };
    host.shortcut = [&app](const zen::Key& key, bool has_selection) {
        // Ctrl+Shift+Tab goes back through the floats as Ctrl+Tab goes forward.
        const term::KeyModifiers mods = app.terminals.modifiers;
        const auto* code = std::get_if<plat::KeyCode>(&key);
        // This is tested before the general shortcuts are asked; with Alt held as well, the key
        // goes on to them.
        if (code && *code == plat::KeyCode::Tab && mods.control && mods.shift && !mods.alt)
            return zen::FloatShortcut::NextPane;
        return float_shortcut(pane_shortcut(key, app.terminals.modifiers, has_selection));
    };
    host.composition = [&app] { return app.terminals.composition; };

    host.terminal_font = [&app](float scale) { return terminal_font(app.settings.choices, scale); };
    // The font stays owned by the App's pane fonts, so the pointer must not be freed or kept after
    // they change.
    host.pane_font = [&app] { return app.terminals.pane_fonts.current.pane.get(); };
    // The theme palettes with the accent setting applied, made anew at each
    // call: the setting may change between two.
    host.palettes = [&app, shown = std::make_shared<core::PaletteSet>()]() -> const core::PaletteSet& {
        *shown = shown_palettes(app.settings);
        // The reference is to one set that the callback keeps and overwrites at its next call, so
        // a caller that needs the old colours has to copy them.
        return *shown;
    };
    host.theme = [&app] { return app.settings.theme; };
    host.colours = [&app] { return frame_input(app).colours; };
    host.ui_scale = [&app] { return app.window.scale; };

    host.main_window = [&app] { return app.window.handle; };
    host.window_place = [&app] {
        return zen::WindowPlace{app.window.placement.stepped_aside, app.window.placement.hidden_to_tray, app.window.placement.compact};
    };
    host.ask = [&app](const zen::ZenRequest& request) {
        // The one lambda serves each kind of request, so a new kind needs a dispatch overload that
        // takes it, or this does not compile.
        std::visit([&app](const auto& r) { dispatch(app, r); }, request);
    };
    host.step_aside = [&app] { return step_aside(app, app.project, app.window.placement, notch_window_hooks(app)); };
    host.hide_window = [&app] { plat::hide_window(app.window.handle); };
    host.notch_cursor = [](bool hand) { plat::set_notch_hover_clickable(hand); };
    host.monitor_at = [](plat::ScreenPoint point) { return plat::work_area_at(point); };

    host.notch_at_bottom = [&app] { return app.settings.choices[notch_position_row] == 1; };
    host.settings_dir = [&app] { return app.project.settings_dir; };
    host.autostart = [&app](bool autostart) {
        // The effect may not be set, so it is tested before the call.
        if (app.settings.zen_row_effects.zen_cleanup) app.settings.zen_row_effects.zen_cleanup(autostart);
    };
    // Only the choice shown in the settings row changes here; nothing is registered with the
    // system by this line.
    host.starts_with_system = [&app] { app.settings.choices[start_with_system_row] = 0; };  // "On"

    host.notice = [&app](std::string text) { app.ui.notice = std::move(text); };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    // The steady clock never runs backwards, so timings hold when the system's time is changed.
    host.now = [] { return std::chrono::steady_clock::now(); };
    return host;
}

}  // namespace app
