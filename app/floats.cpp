/*
 * Runs terminals in small windows of their own, apart from the main window. A FloatRecord ties a
 * terminal's id to its window, while the terminal itself stays in app.panes and is looked up by id
 * when it is needed. Event handlers change state and queue a repaint with mark_float_dirty;
 * tick_floats then drops the floats whose terminal has gone and paints the queued ones.
 * paint_float works out the layout, fits the terminal's grid to it and stores it in the record,
 * and the mouse handlers test their points against that stored layout.
 */
#include "app/floats.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/panes/cards.h"
#include "app/panes/input.h"
#include "app/panes/pane.h"
#include "app/record.h"
#include "app/panes/route.h"
#include "app/panes/shellkind.h"
#include "app/panes/termpaint.h"
#include "app/uilayer.h"
#include "app/viewframe.h"
#include "plat/clipboard.h"
#include "plat/popup.h"
#include "plat/present.h"
#include "plat/window.h"
#include "render/canvas.h"
#include "render/paint.h"
#include "space/views/picker.h"
#include "space/zen/floatpaint.h"
#include "term/keys.h"
#include "term/mouse.h"
#include "term/reflow.h"
#include "term/selection.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kWheelLinesPerNotch = 3;
// About a sixtieth of a second: the wait for the next tick while the folder list wants to be
// redrawn.
constexpr auto kLayerFrame = std::chrono::nanoseconds(16'666'668);

// Take the pointer as good only until the list changes. Code that may add or remove a float has to
// look the record up again by its id.
FloatRecord* find_float(App& app, std::uint64_t terminal) {
    for (FloatRecord& record : app.floats.list)
        if (record.terminal == terminal) return &record;
    return nullptr;
}

FloatRecord* float_of_window(App& app, plat::WindowHandle window) {
    for (FloatRecord& record : app.floats.list)
        if (record.window == window) return &record;
    return nullptr;
}

// A closing pane counts as gone already. The index holds only until app.panes changes, which is
// why floats keep ids and not indices.
std::optional<std::size_t> live_index(const App& app, std::uint64_t terminal) {
    for (std::size_t i = 0; i < app.panes.size(); ++i)
        if (app.panes[i].id == terminal && !app.panes[i].closing) return i;
    return std::nullopt;
}

// 96 DPI is scale 1 and anything lower counts as 96: 144 gives 1.5, and 0 gives 1.
float scale_of(plat::WindowHandle window) {
    return static_cast<float>(std::max<std::uint32_t>(plat::window_dpi(window), 96)) / 96.0f;
}

// Loads a set at the first use of its scale and keeps it, so floats of equal scale share one. The
// sets are held by pointer, so a returned reference stays good when the vector grows.
render::FontSet& font_set(App& app, float scale) {
    for (auto& set : app.floats.font_sets)
        if (set->scale == scale) return *set;
    app.floats.font_sets.push_back(
        std::make_unique<render::FontSet>(render::load_font_set(terminal_font(app.choices, scale), scale)));
    return *app.floats.font_sets.back();
}

// Looks up without loading, so a mouse event does not pay for reading fonts. On null the callers
// leave out whatever needs the cell size.
render::FontSet* existing_font_set(App& app, float scale) {
    for (auto& set : app.floats.font_sets)
        if (set->scale == scale) return set.get();
    return nullptr;
}

void refresh_notch(App& app) {
    if (app.notch) app.notch->state.dirty = true;
}

// One folder list serves all floats, so its owner is checked by id. The id alone is not enough:
// folder_terminal keeps its old value after the list closes.
bool folder_layer_of(const App& app, std::uint64_t terminal) {
    return app.floats.folder_layer && app.floats.folder_terminal == terminal;
}

void close_folder_layer(App& app, std::uint64_t terminal) {
    if (!folder_layer_of(app, terminal)) return;
    app.floats.folder_layer.reset();
    mark_float_dirty(app, terminal);
}

// A click without a drag leaves both ends on the same cell, which counts as no selection.
bool has_selection(const Pane& pane) {
    return pane.selection && (pane.selection->start_row != pane.selection->end_row ||
                              pane.selection->start_col != pane.selection->end_col);
}

// What the terminal gets as typed text: in Zen mode a line sent to Codex
// marks its agent at work at once (its hooks report the end only).
void send_to_terminal(App& app, std::size_t index, std::string_view bytes) {
    Pane& pane = app.panes[index];
    // The carriage return tells a line that is sent from text still being typed.
    if (app.zen_mode && pane.agent == AgentCode::Codex && bytes.find('\r') != std::string_view::npos)
        app.zen_states[pane.id] = true;
    send_to_pane(app, index, bytes);
}

void copy_float_selection(App& app, std::size_t index, plat::WindowHandle window) {
    Pane& pane = app.panes[index];
    if (!has_selection(pane)) return;
    // Copied out before the reset, which empties the optional it comes from.
    const CellSelection s = *pane.selection;
    pane.selection.reset();
    plat::set_clipboard_text(window, term::selection_text(pane.grid, s.start_row, s.start_col, s.end_row, s.end_col));
    app.needs_frame = true;
}

void paste_into(App& app, std::size_t index, plat::WindowHandle window) {
    const std::optional<std::string> text = plat::clipboard_text(window);
    if (!text || text->empty()) return;
    // The terminal's own bracketed paste mode shapes the text, which then goes the way of typed
    // text, the Codex check included.
    send_to_terminal(app, index, zen::float_paste_text(*text, app.panes[index].grid.modes.bracketed_paste));
}

// Counts from 1 and leaves out closing panes: with A, a closing B and C, the position of C is 2.
// An id that is not found gives the number of live panes.
std::size_t live_position(const App& app, std::uint64_t terminal) {
    std::size_t position = 0;
    for (const Pane& pane : app.panes) {
        if (pane.closing) continue;
        ++position;
        if (pane.id == terminal) return position;
    }
    return position;
}

std::string chip_label(const Pane& pane) {
    zen::FloatTerminalKind kind = zen::FloatTerminalKind::Shell;
    if (pane.agent == AgentCode::ClaudeCode) kind = zen::FloatTerminalKind::Claude;
    if (pane.agent == AgentCode::Codex) kind = zen::FloatTerminalKind::Codex;
    std::string name;
    if (auto folder = pane_folder(pane)) {
        // "/srv/web/" loses its trailing slash, then everything up to the last separator, and the
        // chip shows "web". Both kinds of slash count.
        std::string trimmed = *folder;
        while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
        const std::size_t cut = trimmed.find_last_of("/\\");
        name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    }
    return zen::float_chip_label(kind, name);
}

// The terminal's cells, cursor, composition and scroll bar in the text area.
void draw_terminal(App& app, render::Canvas& canvas, const core::Rect& text, Pane& pane, render::SizedFont& font,
                   const core::TerminalPalette& palette, bool focused) {
    PaneLook look;
    look.palette = &palette;
    look.scroll = pane.scroll;
    look.selection = pane.selection;
    look.cursor_shown = focused;
    paint_pane(canvas, font, pane.grid, look, text.x, text.y);
    // The same measures serve the composition and the scroll thumb, so both line up with the cells
    // painted above.
    render::GridView grid;
    grid.columns = pane.grid.cols;
    grid.rows = pane.grid.rows;
    grid.cursor_column = pane.grid.x;
    grid.cursor_row = pane.grid.y;
    grid.cell_width = font.cell_width;
    grid.cell_height = font.line_height;
    grid.baseline = font.ascent;
    grid.scrollback_lines = static_cast<std::int64_t>(pane.grid.scrollback.size());
    grid.alternate_screen = pane.grid.alt_screen();
    // Text being composed sits at the cursor, so it is drawn only in the focused float and only
    // while the view is not scrolled back from the cursor's row.
    if (focused && pane.scroll == 0 && !app.composition.empty())
        render::draw_composition(canvas, font, app.composition, grid,
                                 {palette.background, palette.foreground, palette.cursor}, text.x, text.y);
    render::draw_scroll_thumb(canvas, grid, static_cast<std::int64_t>(std::lround(pane.scroll)), palette.muted,
                              {text.x, text.y, text.w, text.h}, 0, 1.0f, false);
}

// Draws the whole window into a pixel buffer and presents it at once. The order is fixed: the
// scale picks the fonts, the fonts measure the labels, these give the layout, and the layout gives
// the grid size. Without a record, a live pane or a window of at least one pixel, nothing happens.
void paint_float(App& app, std::uint64_t terminal) {
    FloatRecord* record = find_float(app, terminal);
    const std::optional<std::size_t> index = live_index(app, terminal);
    if (!record || !index) return;
    const plat::ClientSize size = plat::client_size(record->window);
    if (size.width < 1 || size.height < 1) return;
    const float scale = scale_of(record->window);
    render::FontSet& fonts = font_set(app, scale);
    Pane& pane = app.panes[*index];

    const std::string title = zen::float_title(live_position(app, terminal));
    const std::string label = chip_label(pane);
    const zen::FloatLayout layout =
        zen::layout_float(size.width, size.height, scale, zen::measure_float(fonts, title, label));

    const zen::FloatGridSize grid =
        zen::float_grid_size(layout.text, fonts.font.cell_width, fonts.font.line_height);
    // The terminal follows the window here, so a resize reaches it at the next paint. The
    // selection is dropped because its rows and columns belong to the old grid. The console's size
    // is capped at max_console_cells; the grid's is not.
    if (grid.cols != pane.grid.cols || grid.rows != pane.grid.rows) {
        record_pane_output(pane.id, resize_marker(static_cast<std::uint32_t>(grid.cols), static_cast<std::uint32_t>(grid.rows)));
        term::grid_resize(pane.grid, grid.cols, grid.rows);
        pane.selection.reset();
        pane.program.console.resize(static_cast<std::uint32_t>(std::min(grid.cols, max_console_cells)),
                                    static_cast<std::uint32_t>(std::min(grid.rows, max_console_cells)));
    }

    // Both parts are needed: float_terminal sets the keyboard before its window is active, and the
    // keyboard stays with a float whose window loses the focus.
    const bool focused = app.floats.keyboard == terminal && record->window_focused;
    const core::TerminalPalette& theme = app.palettes[static_cast<std::size_t>(app.theme)];
    const core::TerminalPalette panel = zen::float_terminal_palette(app.palettes, app.theme);
    const zen::FloatColours colours =
        zen::float_colours(theme.header_background, theme.ui_foreground, theme.muted, theme.border);

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
    render::Canvas canvas = render::canvas_over(pixels.data(), size.width, size.height);
    zen::FloatPicture picture;
    picture.title = title;
    picture.label = label;
    picture.focused = focused;
    picture.hovered = record->pointer.hovered;
    // The callback refers to locals of this call, so the picture must not outlive it.
    picture.terminal = [&](render::Canvas& c, const core::Rect& text) {
        draw_terminal(app, c, text, pane, fonts.font, panel, focused);
    };
    zen::draw_float(canvas, layout, fonts, colours, picture);

    std::vector<views::OverlayAction> actions;
    if (folder_layer_of(app, terminal)) {
        views::FolderLayer& layer = *app.floats.folder_layer;
        const core::Rect anchor{layout.chip.x, layout.chip.y, layout.chip.w, layout.chip.h};
        const bool left = views::folder_layer_frame(layer, size.width, size.height, scale, frame_input(app).colours,
                                                    anchor, Clock::now());
        views::paint_folder_layer(layer, pixels.data(), pixels.size(), size.width, size.height);
        // The actions are taken out before the list may be dropped just below, so a folder picked
        // in its last frame still gets through. They run at the end, when the drawing is over.
        actions = std::move(layer.actions);
        layer.actions.clear();
        if (!left) app.floats.folder_layer.reset();
    }
    // Comes after the folder list is painted, so that the list is cut to the rounded corners as
    // well.
    zen::round_float_corners(pixels, size.width, size.height, zen::float_px(zen::kFloatCornerRadius, scale), scale,
                             theme.border);
    if (plat::present_layered(record->window, pixels, size.width, size.height, std::nullopt)) record->visible = true;

    // Passed on at each paint, since the layout just made may have moved the buttons or changed
    // the header's height.
    plat::set_float_caption(record->window, {layout.chip, layout.hide, layout.kill},
                            zen::float_px(zen::kFloatResizeBorder, scale), layout.header.h);
    // The input method is placed at the cursor's cell: column 3 with cells 9 pixels wide lies 27
    // pixels into the text area.
    if (focused)
        plat::place_ime(record->window, layout.text.x + pane.grid.x * fonts.font.cell_width,
                        layout.text.y + pane.grid.y * fonts.font.line_height, fonts.font.line_height);
    record->layout = layout;

    // The picked folder reaches the shell as a typed cd command. The index is looked up again in
    // case the terminal is no longer live.
    for (const views::OverlayAction& action : actions)
        if (const auto* open = std::get_if<views::act::OpenFolder>(&action))
            if (const auto still = live_index(app, terminal)) {
                send_to_terminal(app, *still, cd_command(app.derived.shell, open->path));
                mark_float_dirty(app, terminal);
            }
}

// Takes away the window and its record but leaves the terminal running. References to the record
// are dead afterwards; the id is passed by value, so it outlives the erase.
void remove_float(App& app, std::uint64_t terminal) {
    close_folder_layer(app, terminal);
    auto& list = app.floats.list;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->terminal != terminal) continue;
        plat::destroy_window(it->window);
        list.erase(it);
        break;
    }
    // Has to follow close_folder_layer, which can queue this very terminal for a repaint.
    std::erase(app.floats.to_repaint, terminal);
    if (app.floats.keyboard == terminal) app.floats.keyboard.reset();
}

// Shift is left out of the modifiers because in a float it takes moves and wheel turns back from
// the program. When mouse_report gives no bytes, nothing is written.
void send_report(App& app, std::size_t index, std::uint8_t kind, std::uint8_t code, const zen::GridPoint& cell) {
    Pane& pane = app.panes[index];
    const std::uint8_t mods = static_cast<std::uint8_t>((app.modifiers.alt ? term::mouse_modifier::alt : 0) |
                                                        (app.modifiers.control ? term::mouse_modifier::ctrl : 0));
    if (auto bytes = term::mouse_report(pane.grid, term::mouse_event::make(kind, code), cell.col, cell.row, mods))
        pane.program.input.write(*bytes);
}

bool reporting(const Pane& pane) { return pane.grid.modes.mouse_tracking != term::mouse_tracking::off; }

void float_mouse_button(App& app, FloatRecord& record, std::size_t index, std::uint8_t button, bool released,
                        std::int32_t x, std::int32_t y) {
    if (!record.layout) return;
    const render::FontSet* fonts = existing_font_set(app, record.layout->scale);
    if (!fonts) return;
    // Copies, so that nothing below leans on the record once a button's action has removed it.
    const zen::FloatLayout layout = *record.layout;
    const std::uint64_t terminal = record.terminal;
    Pane& pane = app.panes[index];
    const std::int32_t cw = fonts->font.cell_width, ch = fonts->font.line_height;
    const zen::FloatMouseEvent event{button, released, x, y, reporting(pane), app.modifiers.shift};
    // Works out what the event means from the pointer's state, the layout and whether the program
    // wants the mouse; the switch only carries it out.
    const zen::FloatMouseOutcome outcome = zen::float_mouse_step(record.pointer, layout, event);
    switch (outcome.kind) {
        case zen::FloatMouseKind::Report:
            send_report(app, index, released ? term::mouse_event::release : term::mouse_event::press,
                        outcome.report_code,
                        zen::cell_at_point(layout.text.x, layout.text.y, cw, ch, pane.grid.cols, pane.grid.rows, x, y));
            return;
        case zen::FloatMouseKind::CopyOrPaste:
            // Copying clears the selection, so the same gesture made twice copies first and pastes
            // next.
            if (has_selection(pane)) {
                copy_float_selection(app, index, record.window);
                mark_float_dirty(app, terminal);
            } else {
                paste_into(app, index, record.window);
            }
            return;
        case zen::FloatMouseKind::StartSelection: {
            // The scrollback and the scroll position go in, so the selection is kept in lines of
            // the whole history. A mouse report uses cell_at_point instead, which knows only the
            // cells on the screen.
            const zen::GridLine at = zen::line_at_point(layout.text.x, layout.text.y, cw, ch, pane.grid.cols,
                                                        pane.grid.rows, pane.grid.scrollback.size(), pane.scroll, x, y);
            // Both ends start on one cell; float_pointer_move then drags the end along.
            pane.selection = CellSelection{at.row, at.col, at.row, at.col};
            mark_float_dirty(app, terminal);
            return;
        }
        case zen::FloatMouseKind::LeftReleased:
            if (outcome.ended_selection) {
                // A press and release on one cell selected nothing, so the empty selection is
                // dropped and not kept for later copies.
                if (pane.selection && !has_selection(pane)) pane.selection.reset();
                mark_float_dirty(app, terminal);
            }
            // Buttons act on release. This stays last: closing the terminal removes its record and
            // closes its pane, so neither reference may be used after it.
            if (outcome.run == zen::kFolderChip) toggle_float_folder_picker(app, terminal);
            else if (outcome.run == zen::kHideButton) hide_float(app, terminal);
            else if (outcome.run == zen::kKillButton) close_float_terminal(app, terminal);
            return;
        case zen::FloatMouseKind::None: return;
    }
}

// The button hover and the cursor shape are updated first, whatever else is going on. Then one
// taker gets the move: the folder list, a selection being dragged, or the program in the terminal.
void float_pointer_move(App& app, FloatRecord& record, std::size_t index, std::int32_t x, std::int32_t y) {
    if (!record.layout) return;
    const zen::FloatLayout& layout = *record.layout;
    const std::uint8_t over = zen::float_button_at(layout, x, y);
    if (over != record.pointer.hovered) {
        record.pointer.hovered = over;
        mark_float_dirty(app, record.terminal);
    }
    Pane& pane = app.panes[index];
    const bool in_text = layout.text.contains(x, y);
    // Shape 1 is for the buttons, 2 for text that can be selected, 0 for the rest. Text whose
    // mouse goes to the program gets 0 until Shift is held.
    plat::set_float_cursor(over != zen::kNoFloatButton ? 1 : in_text && !(reporting(pane) && !app.modifiers.shift) ? 2 : 0);
    if (folder_layer_of(app, record.terminal)) {
        views::folder_layer_pointer_move(*app.floats.folder_layer, x, y, layout.scale);
        mark_float_dirty(app, record.terminal);
        return;
    }
    const render::FontSet* fonts = existing_font_set(app, layout.scale);
    if (!fonts) return;
    const std::int32_t cw = fonts->font.cell_width, ch = fonts->font.line_height;
    if (record.pointer.selecting && pane.selection) {
        const zen::GridLine at = zen::line_at_point(layout.text.x, layout.text.y, cw, ch, pane.grid.cols,
                                                    pane.grid.rows, pane.grid.scrollback.size(), pane.scroll, x, y);
        // Many moves stay within one cell, so a repaint is asked for only when the end reaches
        // another.
        if (pane.selection->end_row != at.row || pane.selection->end_col != at.col) {
            pane.selection->end_row = at.row;
            pane.selection->end_col = at.col;
            mark_float_dirty(app, record.terminal);
        }
        return;
    }
    if (!reporting(pane) || app.modifiers.shift) return;
    const zen::GridPoint cell = zen::cell_at_point(layout.text.x, layout.text.y, cw, ch, pane.grid.cols, pane.grid.rows, x, y);
    // A drag is reported even when it leaves the text area, so the program can follow it to the
    // end; a move with no button held is reported only over the text.
    if (record.pointer.button_held)
        send_report(app, index, term::mouse_event::drag, record.pointer.held_code, cell);
    else if (in_text)
        send_report(app, index, term::mouse_event::move, 0, cell);
}

// The wheel has four takers, tried in order: the folder list, a program that asked for the mouse,
// a full-screen program through cursor keys, and the terminal's own history. Shift passes over the
// two programs.
void float_wheel(App& app, FloatRecord& record, std::size_t index, float notches, std::int32_t x, std::int32_t y) {
    if (folder_layer_of(app, record.terminal)) {
        views::folder_layer_wheel(*app.floats.folder_layer, notches);
        mark_float_dirty(app, record.terminal);
        return;
    }
    if (!record.layout) return;
    Pane& pane = app.panes[index];
    const render::FontSet* fonts = existing_font_set(app, record.layout->scale);
    if (fonts && reporting(pane) && !app.modifiers.shift) {
        const zen::FloatLayout& l = *record.layout;
        const zen::GridPoint cell = zen::cell_at_point(l.text.x, l.text.y, fonts->font.cell_width,
                                                       fonts->font.line_height, pane.grid.cols, pane.grid.rows, x, y);
        // One report a notch, rounded: 2 notches send two, and a turn of less than half a notch
        // sends none.
        for (int i = 0; i < static_cast<int>(std::lround(std::fabs(notches))); ++i)
            send_report(app, index, notches > 0 ? term::mouse_event::wheel_up : term::mouse_event::wheel_down, 0, cell);
        return;
    }
    const float lines = notches * kWheelLinesPerNotch;
    if (pane.grid.alt_screen() && pane.grid.modes.alternate_scroll && !app.modifiers.shift) {
        // A full-screen program without mouse reports scrolls by cursor keys.
        const char* key = lines > 0 ? (pane.grid.modes.app_cursor_keys ? "\x1bOA" : "\x1b[A")
                                    : (pane.grid.modes.app_cursor_keys ? "\x1bOB" : "\x1b[B");
        // One notch is 3 lines and so 3 key presses.
        for (int i = 0; i < static_cast<int>(std::lround(std::fabs(lines))); ++i) pane.program.input.write(key);
        return;
    }
    // The target stays between 0, the newest output, and the length of the history: with 100
    // lines, a notch up from 99 stops at 100.
    pane.scroll_target = std::clamp(pane.scroll_target + lines, 0.0f, static_cast<float>(pane.grid.scrollback.size()));
    // A float jumps to the target at once, so the position and its target stay equal here.
    pane.scroll = pane.scroll_target;
    pane.grid.view_offset = static_cast<std::size_t>(std::lround(pane.scroll_target));
    mark_float_dirty(app, record.terminal);
}

// The keyboard focus moves to the next (or previous) visible float.
void focus_next_float(App& app, std::uint64_t from, int step) {
    std::vector<std::uint64_t> shown;
    for (const FloatRecord& record : app.floats.list)
        if (record.visible) shown.push_back(record.terminal);
    // With one float shown there is nowhere to go.
    if (shown.size() < 2) return;
    const auto at = std::find(shown.begin(), shown.end(), from);
    const std::size_t here = at == shown.end() ? 0 : static_cast<std::size_t>(at - shown.begin());
    // A step back adds size - 1, which keeps the unsigned sum from dropping below 0: of three
    // floats, the first gives (0 + 2) % 3 = 2, the last. A terminal that is not among them counts
    // as the first.
    const std::size_t next = (here + (step < 0 ? shown.size() - 1 : 1)) % shown.size();
    float_terminal(app, shown[next]);
}

}  // namespace

// A hidden float keeps its record, so having one is not enough.
bool shown_in_float(const App& app, std::uint64_t terminal) {
    return std::any_of(app.floats.list.begin(), app.floats.list.end(),
                       [&](const FloatRecord& r) { return r.terminal == terminal && r.visible; });
}

void mark_float_dirty(App& app, std::uint64_t terminal) {
    const FloatRecord* record = nullptr;
    for (const FloatRecord& r : app.floats.list)
        if (r.terminal == terminal) record = &r;
    // A hidden float is not queued, since float_terminal paints it anyway when it comes back.
    if (!record || !record->visible) return;
    auto& dirty = app.floats.to_repaint;
    if (std::find(dirty.begin(), dirty.end(), terminal) == dirty.end()) dirty.push_back(terminal);
}

// Brings a terminal up in its float, making the window the first time and reusing it later. It is
// painted before it is shown, so that it does not appear empty. If no window can be made, the
// terminal is left as it was.
void float_terminal(App& app, std::uint64_t terminal) {
    const std::optional<std::size_t> index = live_index(app, terminal);
    if (!index) return;
    // The notch's open card, and any closing still pending for it, give way to the float.
    if (app.notch) {
        app.notch->state.card_open.reset();
        app.notch->state.pending_card_close.reset();
        app.notch->state.dirty = true;
    }
    FloatRecord* record = find_float(app, terminal);
    if (!record) {
        // A new float opens on the monitor under the pointer, at that monitor's scale. The running
        // count of floats made goes into its place.
        const plat::WorkArea area = plat::work_area_at(plat::pointer_on_screen());
        const float scale = static_cast<float>(std::max<std::uint32_t>(area.dpi, 96)) / 96.0f;
        const core::Rect at = zen::place_new_float(area.rect.x, area.rect.y, area.rect.right(),
                                                       area.rect.bottom(), scale, app.floats.made++);
        const std::optional<plat::WindowHandle> window = plat::create_float_window(at.x, at.y, at.w, at.h);
        if (!window) return;
        app.floats.list.push_back(FloatRecord{terminal, *window, std::nullopt, {}, false, false});
        record = &app.floats.list.back();
    }
    const core::TerminalPalette& theme = app.palettes[static_cast<std::size_t>(app.theme)];
    // The flag is true when bits 16 to 23 of the background are below 128: 0x1E2030 gives 30, so
    // true.
    plat::set_frame_colours(record->window, ((theme.background >> 16) & 0xFF) < 128, theme.border);
    // Bringing the terminal up answers its call for attention.
    app.panes[*index].attention = false;
    app.floats.keyboard = terminal;
    paint_float(app, terminal);
    // Looked up again, because painting also runs the folder list's actions.
    record = find_float(app, terminal);
    if (!record) return;
    plat::show_popup(record->window);
    plat::activate_popup(record->window);
    record->visible = true;
    refresh_notch(app);
}

void toggle_float_folder_picker(App& app, std::uint64_t terminal) {
    if (folder_layer_of(app, terminal)) {
        close_folder_layer(app, terminal);
        return;
    }
    FloatRecord* record = find_float(app, terminal);
    const std::optional<std::size_t> index = live_index(app, terminal);
    if (!record || !index) return;
    views::FolderSearchState search;
    // The list starts in the terminal's folder, or from an empty text when that is not known.
    search.picker = views::new_picker(terminal, pane_folder(app.panes[*index]).value_or(std::string()));
    app.floats.folder_layer = views::open_folder_layer(record->window, std::move(search), Clock::now());
    app.floats.folder_terminal = terminal;
    record->pointer.hovered = zen::kNoFloatButton;
    // Painted at once and not queued, so the list shows without waiting for the next tick.
    paint_float(app, terminal);
}

// Keeps the window, the record and the running terminal, so float_terminal can bring the same
// float back. The pointer's state is cleared, or a press or drag cut short here would carry on
// then.
void hide_float(App& app, std::uint64_t terminal) {
    close_folder_layer(app, terminal);
    FloatRecord* record = find_float(app, terminal);
    if (!record) return;
    plat::hide_popup(record->window);
    record->visible = false;
    record->window_focused = false;
    record->pointer = {};
    std::erase(app.floats.to_repaint, terminal);
    if (app.floats.keyboard == terminal) app.floats.keyboard.reset();
    refresh_notch(app);
}

void close_float_terminal(App& app, std::uint64_t terminal) {
    remove_float(app, terminal);
    app.zen_states.erase(terminal);
    if (const std::optional<std::size_t> index = live_index(app, terminal)) close_pane(app, *index);
    // The titles show each terminal's place among the live ones, so closing one can renumber the
    // others.
    for (const FloatRecord& record : app.floats.list) mark_float_dirty(app, record.terminal);
    refresh_notch(app);
}

void new_terminal_here(App& app) {
    PaneSpec pane;
    // The new terminal starts in the folder of the float that has the keyboard, else in the
    // project's folder; with neither, the folder is left unset.
    if (app.floats.keyboard)
        if (const auto index = live_index(app, *app.floats.keyboard)) pane.folder = pane_folder(app.panes[*index]);
    if (!pane.folder && app.project.open) pane.folder = app.project.open->folder;
    if (auto problem = spawn_terminal_pane(app, std::move(pane), {}, true)) {
        app.notice = *problem;
        return;
    }
    // Relies on spawn_terminal_pane having put the new pane last.
    float_terminal(app, app.panes.back().id);
}

void apply_float_event(App& app, const plat::ev::FloatWindow& event) {
    FloatRecord* record = float_of_window(app, event.window);
    if (!record) return;
    const std::uint64_t terminal = record->terminal;
    const std::optional<std::size_t> index = live_index(app, terminal);
    if (!index) return;
    // The action numbers are 0 pointer moved, 1 pointer left, 2 button (flag: released), 3 wheel,
    // 4 focus (flag: gained), 5 repaint and 6 hide.
    switch (event.action) {
        case 0: float_pointer_move(app, *record, *index, event.x, event.y); break;
        case 1:
            if (record->pointer.hovered != zen::kNoFloatButton) {
                record->pointer.hovered = zen::kNoFloatButton;
                mark_float_dirty(app, terminal);
            }
            if (folder_layer_of(app, terminal)) quorl::mouse_leave(*app.floats.folder_layer->context);
            break;
        case 2: {
            // Over the folder list its own buttons answer; the header's still do their part.
            const bool header = record->layout &&
                                zen::float_button_at(*record->layout, event.x, event.y) != zen::kNoFloatButton;
            // A press that began on a header button keeps its release, even over the list;
            // otherwise the button would stay pressed.
            if (folder_layer_of(app, terminal) && !header && record->pointer.pressed == zen::kNoFloatButton) {
                views::folder_layer_mouse_button(*app.floats.folder_layer, event.button, !event.flag, event.x,
                                                 event.y, record->layout ? record->layout->scale : 1.0f);
                mark_float_dirty(app, terminal);
                break;
            }
            float_mouse_button(app, *record, *index, event.button, event.flag, event.x, event.y);
            break;
        }
        case 3: float_wheel(app, *record, *index, event.delta, event.x, event.y); break;
        case 4: {
            record->window_focused = event.flag;
            if (event.flag) app.floats.keyboard = terminal;
            Pane& pane = app.panes[*index];
            if (pane.grid.modes.focus_reports) pane.program.input.write(event.flag ? "\x1b[I" : "\x1b[O");
            // The release may now go to another window, so the drag ends here; what was selected
            // stays.
            if (!event.flag) record->pointer.selecting = false;
            mark_float_dirty(app, terminal);
            break;
        }
        case 5: mark_float_dirty(app, terminal); break;
        case 6: hide_float(app, terminal); break;
        default: break;
    }
}

// False only when no visible float has the focus, which lets the key go on to other takers. A
// focused float takes every key, even one it does nothing with.
bool float_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    FloatRecord* record = nullptr;
    for (FloatRecord& r : app.floats.list)
        if (r.visible && r.window_focused) record = &r;
    if (!record) return false;
    const std::uint64_t terminal = record->terminal;
    const std::optional<std::size_t> index = live_index(app, terminal);
    // The key is swallowed while the terminal is closing, so that it does not land elsewhere.
    if (!index) return true;
    app.floats.keyboard = terminal;
    if (folder_layer_of(app, terminal)) {
        const views::KeyEvent event = key_event(app, key);
        views::folder_layer_key(*app.floats.folder_layer, event);
        mark_float_dirty(app, terminal);
        return true;
    }
    Pane& pane = app.panes[*index];
    switch (pane_shortcut(key, app.modifiers, has_selection(pane))) {
        case PaneShortcut::Copy:
            copy_float_selection(app, *index, record->window);
            mark_float_dirty(app, terminal);
            return true;
        case PaneShortcut::Paste: paste_into(app, *index, record->window); return true;
        // This can add to both the panes and the floats, so pane and record are not touched after
        // it.
        case PaneShortcut::NewTerminal: new_terminal_here(app); return true;
        case PaneShortcut::NextPane: focus_next_float(app, terminal, app.modifiers.shift ? -1 : 1); return true;
        // Clear is no shortcut in a float: the key goes to the terminal like any other.
        case PaneShortcut::None:
        case PaneShortcut::Clear: break;
        default: return true;  // the main window's own shortcuts do nothing here
    }
    send_to_terminal(app, *index, term::encode_key(key, app.modifiers, pane.grid.modes.app_cursor_keys));
    if (pane.selection) {
        pane.selection.reset();
        mark_float_dirty(app, terminal);
    }
    return true;
}

// Drops floats without a terminal, paints the queued ones and returns when it next wants to run,
// or nothing when a new event has to come first.
std::optional<Clock::time_point> tick_floats(App& app, Clock::time_point now) {
    // A terminal closed elsewhere takes its float along.
    std::vector<std::uint64_t> gone;
    for (const FloatRecord& record : app.floats.list)
        if (!live_index(app, record.terminal)) gone.push_back(record.terminal);
    // The ids were gathered first because remove_float erases from the list that the loop above
    // walks.
    for (std::uint64_t terminal : gone) {
        remove_float(app, terminal);
        refresh_notch(app);
    }
    std::optional<Clock::time_point> next;
    if (app.floats.folder_layer) {
        if (views::folder_layer_due(*app.floats.folder_layer, now)) mark_float_dirty(app, app.floats.folder_terminal);
    }
    // The queue is emptied before painting. A repaint asked for meanwhile, as after a picked
    // folder, lands in the new queue and waits for the next tick, and the loop walks a vector that
    // does not change.
    const std::vector<std::uint64_t> dirty = std::exchange(app.floats.to_repaint, {});
    for (std::uint64_t terminal : dirty) paint_float(app, terminal);
    if (app.floats.folder_layer) {
        const views::FolderLayer& layer = *app.floats.folder_layer;
        if (layer.redraw) next = now + kLayerFrame;
        else if (layer.next_frame_at) next = *layer.next_frame_at;
    }
    // Overrides the folder list's later time: something was queued during the painting, so the
    // next tick is due at once.
    if (!app.floats.to_repaint.empty()) next = now;
    return next;
}

}  // namespace app
