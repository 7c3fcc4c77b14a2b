/*
 * Runs the floating terminal windows: opens, paints, hides and closes them and routes their mouse
 * and keyboard input. ZenState.floats holds the records, the single folder layer, the font sets
 * and the list of floats to repaint; terminals are reached by id through ZenHost. Events enter
 * through apply_float_event and float_key, whose handlers change state and mark floats dirty.
 * tick_floats then drops floats whose terminal is gone, glides the scrolling, paints what is
 * marked and says when it wants to run again. paint_float stores the layout it drew, and later
 * mouse events are tested against that.
 */
#include "space/zen/floats.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "plat/clipboard.h"
#include "plat/popup.h"
#include "plat/present.h"
#include "plat/window.h"
#include "render/canvas.h"
#include "render/paint.h"
#include "space/views/picker.h"
#include "space/zen/floatpaint.h"
#include "space/zen/state.h"
#include "term/mouse.h"
#include "term/selection.h"
#include "ui/quorl.h"

namespace zen {

namespace {

using Clock = std::chrono::steady_clock;

// Also the number of cursor keys sent per notch to a full-screen program.
constexpr float kWheelLinesPerNotch = 3;
// Design pixels left of the scroll thumb's column that still take hold of it.
constexpr float kThumbReach = 6;
// About a sixtieth of a second: the wait tick_floats asks for while the folder layer redraws or a
// scroll glides.
constexpr auto kLayerFrame = std::chrono::nanoseconds(16'666'668);

// Null when the terminal has no float. Use the pointer only until the list changes; after calls
// that may add or remove floats, look the record up again by id.
FloatRecord* find_float(ZenState& zen, std::uint64_t terminal) {
    for (FloatRecord& record : zen.floats.list)
        if (record.terminal == terminal) return &record;
    return nullptr;
}

FloatRecord* float_of_window(ZenState& zen, plat::WindowHandle window) {
    for (FloatRecord& record : zen.floats.list)
        if (record.window == window) return &record;
    return nullptr;
}

// A DPI below 96, zero included, counts as 96, so the scale is never under 1; 144 gives 1.5.
float scale_of(plat::WindowHandle window) {
    return static_cast<float>(std::max<std::uint32_t>(plat::window_dpi(window), 96)) / 96.0f;
}

// Loads a set the first time a scale is asked for and keeps it. The sets are held by pointer, so a
// returned reference stays good when the vector grows. Comparing floats exactly works because
// equal DPIs give equal quotients.
render::FontSet& font_set(ZenState& zen, float scale, const ZenHost& host) {
    for (auto& set : zen.floats.font_sets)
        if (set->scale == scale) return *set;
    zen.floats.font_sets.push_back(
        std::make_unique<render::FontSet>(render::load_font_set(host.terminal_font(scale), scale)));
    return *zen.floats.font_sets.back();
}

// For the mouse handlers, which must not load fonts: null means nothing was painted at this scale
// yet, and they ignore the event.
render::FontSet* existing_font_set(ZenState& zen, float scale) {
    for (auto& set : zen.floats.font_sets)
        if (set->scale == scale) return set.get();
    return nullptr;
}

void refresh_notch(ZenState& zen) {
    if (zen.notch) zen.notch->state.dirty = true;
}

// One layer serves all floats. The id alone does not tell, since folder_terminal keeps its old
// value after the layer is closed.
bool folder_layer_of(const ZenState& zen, std::uint64_t terminal) {
    return zen.floats.folder_layer && zen.floats.folder_terminal == terminal;
}

// Does nothing when the layer belongs to another float. The mark gets the float painted again
// without the list.
void close_folder_layer(ZenState& zen, std::uint64_t terminal) {
    if (!folder_layer_of(zen, terminal)) return;
    zen.floats.folder_layer.reset();
    mark_float_dirty(zen, terminal);
}

// A press anchors a selection whose ends are equal; until a drag moves one end it counts as none.
bool has_selection(const TerminalView& view) {
    return view.selection && (view.selection->start_row != view.selection->end_row ||
                              view.selection->start_col != view.selection->end_col);
}

// What the terminal gets as typed text: in Zen mode a line sent to Codex
// marks its agent at work at once (its hooks report the end only).
void send_to_terminal(ZenState& zen, std::uint64_t terminal, agents::AgentKind agent, std::string_view bytes,
                      const ZenHost& host) {
    // Pasted text counts as well, since float_paste_text has turned its line feeds into CR. Mouse
    // reports, focus reports and the wheel's cursor keys go through host.write and do not pass
    // here.
    if (zen.mode && agent == agents::AgentKind::Codex && bytes.find('\r') != std::string_view::npos)
        zen.agent_busy[terminal] = true;
    host.send(terminal, bytes);
}

void copy_float_selection(TerminalView& view, plat::WindowHandle window, const ZenHost& host) {
    if (!has_selection(view)) return;
    // Copied out first, because the reset below ends the selection these coordinates come from.
    const term::CellSelection s = *view.selection;
    view.selection.reset();
    plat::set_clipboard_text(window, term::selection_text(view.grid, s.start_row, s.start_col, s.end_row, s.end_col));
    host.repaint();
}

void paste_into(ZenState& zen, std::uint64_t terminal, const TerminalView& view, plat::WindowHandle window,
                const ZenHost& host) {
    const std::optional<std::string> text = plat::clipboard_text(window);
    // Stops here on an empty clipboard, so that no pair of bare paste markers is sent.
    if (!text || text->empty()) return;
    send_to_terminal(zen, terminal, view.agent, float_paste_text(*text, view.grid.modes.bracketed_paste), host);
}

// Counts from 1 and skips terminals that are closing: with 4, 7 (closing) and 9, terminal 9 is
// second and its title "02". An id that is not found gets the number of live terminals.
std::size_t live_position(std::uint64_t terminal, const ZenHost& host) {
    std::size_t position = 0;
    for (const TerminalFacts& facts : host.terminals()) {
        if (facts.closing) continue;
        ++position;
        if (facts.id == terminal) return position;
    }
    return position;
}

std::string chip_label(std::uint64_t terminal, agents::AgentKind agent, const ZenHost& host) {
    FloatTerminalKind kind = FloatTerminalKind::Shell;
    if (agent == agents::AgentKind::ClaudeCode) kind = FloatTerminalKind::Claude;
    if (agent == agents::AgentKind::Codex) kind = FloatTerminalKind::Codex;
    std::string name;
    if (auto folder = host.folder(terminal)) {
        // Trailing separators go first, or the name after the last one would be empty:
        // "/work/demo/" gives "demo". A path with no separator left is used whole.
        std::string trimmed = *folder;
        while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
        const std::size_t cut = trimmed.find_last_of("/\\");
        name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    }
    return float_chip_label(kind, name);
}

// The terminal's cells, cursor, composition and scroll bar in the text area.
render::GridView grid_view(const TerminalView& view, const render::SizedFont& font) {
    render::GridView grid;
    grid.columns = view.grid.cols;
    grid.rows = view.grid.rows;
    grid.cursor_column = view.grid.x;
    grid.cursor_row = view.grid.y;
    grid.cell_width = font.cell_width;
    grid.cell_height = font.line_height;
    grid.baseline = font.ascent;
    grid.scrollback_lines = static_cast<std::int64_t>(view.grid.scrollback.size());
    grid.alternate_screen = view.grid.alt_screen();
    return grid;
}

// The scroll bar's thumb over the float's text area as last painted.
std::optional<render::ScrollThumb> float_thumb(const FloatRecord& record, const TerminalView& view,
                                               const render::SizedFont& font) {
    if (!record.layout) return std::nullopt;
    const core::Rect& text = record.layout->text;
    // The same rounding, rectangle, scale and held flag as in draw_terminal's call, so that the
    // thumb is hit where it is seen.
    return render::scroll_thumb_place(grid_view(view, font), std::lround(view.scroll), {text.x, text.y, text.w, text.h},
                                      0, record.layout->scale, record.thumb_grab.has_value());
}

// Scrolls at once (no glide) to where the dragged thumb's top is `grab` pixels above `y`.
void drag_thumb_to(ZenState& zen, FloatRecord& record, TerminalView& view, const render::SizedFont& font,
                   std::int32_t y) {
    const std::optional<render::ScrollThumb> place = float_thumb(record, view, font);
    if (!place || !record.thumb_grab) return;
    const auto lines = static_cast<std::int64_t>(view.grid.scrollback.size());
    view.scroll_target = static_cast<float>(render::scroll_for_thumb_at(*place, lines, y, *record.thumb_grab));
    // The thumb must stay under the pointer, so shown position and target move together and
    // nothing is left to glide. view_offset has to agree as well: glide_float_scrolls takes a
    // difference for a move by the terminal and would reset the target to it.
    view.scroll = view.scroll_target;
    view.grid.view_offset = static_cast<std::size_t>(std::lround(view.scroll_target));
    mark_float_dirty(zen, record.terminal);
}

// A left press on the scroll bar: on the thumb it takes hold of it where it
// was pressed, elsewhere on its column the thumb's middle jumps there. The
// column is wider than the thin thumb so that it is easy to hit.
bool press_thumb(ZenState& zen, FloatRecord& record, TerminalView& view, const render::SizedFont& font,
                 std::int32_t x, std::int32_t y) {
    const std::optional<render::ScrollThumb> place = float_thumb(record, view, font);
    if (!place || !record.layout) return false;
    const core::Rect& text = record.layout->text;
    const std::int32_t reach = float_px(kThumbReach, record.layout->scale);
    // The column runs from the reach left of the track to the text area's right edge, and a press
    // outside it is left to the caller.
    if (x < place->track.x - reach || x >= text.x + text.w || y < place->track.y ||
        y >= place->track.y + place->track.h)
        return false;
    const bool on_thumb = y >= place->thumb.y && y < place->thumb.y + place->thumb.h;
    // The distance from the thumb's top to the pointer, kept for the whole drag. With the thumb at
    // 100 and 40 high, a press at 110 stores 10; one at 300 stores 20, which asks for a top of 280
    // and so centres the thumb there.
    record.thumb_grab = on_thumb ? y - place->thumb.y : place->thumb.h / 2;
    // Needs thumb_grab set, as it returns without doing anything otherwise.
    drag_thumb_to(zen, record, view, font, y);
    mark_float_dirty(zen, record.terminal);
    return true;
}

void draw_terminal(render::Canvas& canvas, const core::Rect& text, std::uint64_t terminal, const TerminalView& view,
                   render::SizedFont& font, const core::TerminalPalette& palette, bool focused, float scale,
                   bool thumb_held, const ZenHost& host) {
    // The cells come first: the composition and the scroll thumb are drawn over them.
    host.paint(terminal, canvas, font, palette, GridPaint{text.x, text.y, true, focused});
    const render::GridView grid = grid_view(view, font);
    // The composition sits at the cursor, whose row belongs to the live screen, so it is left out
    // while the view is scrolled back or the float has no focus.
    if (focused && view.scroll == 0) {
        const std::string composition = host.composition();
        if (!composition.empty())
            render::draw_composition(canvas, font, composition, grid,
                                     {palette.background, palette.foreground, palette.cursor}, text.x, text.y);
    }
    render::draw_scroll_thumb(canvas, grid, static_cast<std::int64_t>(std::lround(view.scroll)), palette.muted,
                              {text.x, text.y, text.w, text.h}, 0, scale, thumb_held);
}

// Draws the whole float into a fresh buffer and presents it. The order matters: measure, lay out,
// fit the terminal's grid, draw header and panel, lay the folder list on top, cut the corners,
// present. Actions chosen in the folder list wait until all this is done.
void paint_float(ZenState& zen, std::uint64_t terminal, const ZenHost& host) {
    FloatRecord* record = find_float(zen, terminal);
    std::optional<TerminalView> view = host.terminal(terminal);
    if (!record || !view) return;
    const plat::ClientSize size = plat::client_size(record->window);
    // A window without a client area has nothing to present; the layout of the last paint stays in
    // the record.
    if (size.width < 1 || size.height < 1) return;
    const float scale = scale_of(record->window);
    render::FontSet& fonts = font_set(zen, scale, host);

    const std::string title = float_title(live_position(terminal, host));
    const std::string label = chip_label(terminal, view->agent, host);
    const FloatLayout layout = layout_float(size.width, size.height, scale, measure_float(fonts, title, label));

    const FloatGridSize grid = float_grid_size(layout.text, fonts.font.cell_width, fonts.font.line_height);
    // The terminal is resized from here, before its cells are drawn, so a new window size, scale
    // or font reaches it with the next paint.
    if (grid.cols != view->grid.cols || grid.rows != view->grid.rows) host.resize(terminal, grid.cols, grid.rows);

    // floats.keyboard still names the float when its window loses the focus, so the window's own
    // flag is needed too.
    const bool focused = zen.floats.keyboard == terminal && record->window_focused;
    const core::PaletteSet& palettes = host.palettes();
    const int theme_index = host.theme();
    const core::TerminalPalette& theme = palettes[static_cast<std::size_t>(theme_index)];
    // The header follows the theme, while the panel stays dark under a light one; hence two
    // palettes.
    const core::TerminalPalette panel = float_terminal_palette(palettes, theme_index);
    const FloatColours colours = float_colours(theme.header_background, theme.ui_foreground, theme.muted, theme.border);

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
    render::Canvas canvas = render::canvas_over(pixels.data(), size.width, size.height);
    FloatPicture picture;
    picture.title = title;
    picture.label = label;
    picture.focused = focused;
    picture.hovered = record->pointer.hovered;
    // Captures locals by reference, so the picture must not outlive this call.
    picture.terminal = [&](render::Canvas& c, const core::Rect& text) {
        draw_terminal(c, text, terminal, *view, fonts.font, panel, focused, scale, record->thumb_grab.has_value(), host);
    };
    draw_float(canvas, layout, fonts, colours, picture);

    std::vector<views::OverlayAction> actions;
    // Drawn before round_float_corners, so that the list is cut to the window's shape as well.
    if (folder_layer_of(zen, terminal)) {
        views::FolderLayer& layer = *zen.floats.folder_layer;
        const core::Rect anchor{layout.chip.x, layout.chip.y, layout.chip.w, layout.chip.h};
        const bool left =
            views::folder_layer_frame(layer, size.width, size.height, scale, host.colours(), anchor, host.now());
        views::paint_folder_layer(layer, pixels.data(), pixels.size(), size.width, size.height);
        // Taken out of the layer because it may be destroyed two lines below, while the actions
        // are carried out at the end.
        actions = std::move(layer.actions);
        layer.actions.clear();
        if (!left) zen.floats.folder_layer.reset();
    }
    round_float_corners(pixels, size.width, size.height, float_px(kFloatCornerRadius, scale), scale, theme.border);
    // Alpha is final now, so the pixels can go to the window. A failed present leaves the visible
    // flag as it was.
    if (plat::present_layered(record->window, pixels, size.width, size.height, std::nullopt)) record->visible = true;

    plat::set_float_caption(record->window, {layout.chip, layout.hide, layout.kill},
                            float_px(kFloatResizeBorder, scale), layout.header.h);
    // Puts the input method's window at the cursor's cell. An unfocused float must not do this, or
    // it would pull it away from where the user types.
    if (focused)
        plat::place_ime(record->window, layout.text.x + view->grid.x * fonts.font.cell_width,
                        layout.text.y + view->grid.y * fonts.font.line_height, fonts.font.line_height);
    // From here on mouse events are tested against what is on screen, not against a layout worked
    // out anew.
    record->layout = layout;

    for (const views::OverlayAction& action : actions)
        if (const auto* open = std::get_if<views::act::OpenFolder>(&action))
            if (const std::optional<TerminalView> still = host.terminal(terminal)) {
                // The terminal is asked for again, so one that has gone gets no command and the
                // agent is the current one. The mark asks for another paint, as this one is
                // already presented.
                send_to_terminal(zen, terminal, still->agent, host.cd_command(open->path), host);
                mark_float_dirty(zen, terminal);
            }
}

// Removes the window and all that refers to it, but leaves the terminal running. Pointers to the
// record are dead afterwards.
void remove_float(ZenState& zen, std::uint64_t terminal) {
    close_folder_layer(zen, terminal);
    auto& list = zen.floats.list;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->terminal != terminal) continue;
        plat::destroy_window(it->window);
        list.erase(it);
        // The erase has ended the iterator, so the loop must not go on.
        break;
    }
    // After close_folder_layer, which may just have marked this float for repainting.
    std::erase(zen.floats.to_repaint, terminal);
    if (zen.floats.keyboard == terminal) zen.floats.keyboard.reset();
}

void send_report(std::uint64_t terminal, const TerminalView& view, std::uint8_t kind, std::uint8_t code,
                 const GridPoint& cell, const ZenHost& host) {
    // Alt and Control are passed on. Shift is not: with Shift held the callers keep the mouse for
    // the float instead of reporting it.
    const plat::ev::Modifiers held = host.modifiers();
    const std::uint8_t mods = static_cast<std::uint8_t>((held.alt ? term::mouse_modifier::alt : 0) |
                                                        (held.control ? term::mouse_modifier::ctrl : 0));
    // The encoder may give nothing for an event, and then nothing is written.
    if (auto bytes = term::mouse_report(view.grid, term::mouse_event::make(kind, code), cell.col, cell.row, mods))
        host.write(terminal, *bytes);
}

bool reporting(const TerminalView& view) { return view.grid.modes.mouse_tracking != term::mouse_tracking::off; }

void float_mouse_button(ZenState& zen, FloatRecord& record, TerminalView& view, std::uint8_t button, bool released,
                        std::int32_t x, std::int32_t y, const ZenHost& host) {
    if (!record.layout) return;
    const render::FontSet* fonts = existing_font_set(zen, record.layout->scale);
    if (!fonts) return;
    // Copied, like the id, because the actions at the end can repaint the float, replacing
    // record.layout, or remove the record altogether.
    const FloatLayout layout = *record.layout;
    const std::uint64_t terminal = record.terminal;
    const std::int32_t cw = fonts->font.cell_width, ch = fonts->font.line_height;
    // While the thumb is held, left button events belong to it up to and including the release,
    // wherever the pointer is.
    if (button == 0 && record.thumb_grab) {
        if (released) record.thumb_grab.reset();
        mark_float_dirty(zen, terminal);
        return;
    }
    // Header buttons come before the scroll bar, and the scroll bar before the text. Without this
    // order a press on the thumb would start a selection or be reported to the program.
    if (button == 0 && !released && record.pointer.pressed == kNoFloatButton &&
        float_button_at(layout, x, y) == kNoFloatButton && press_thumb(zen, record, view, fonts->font, x, y))
        return;
    const FloatMouseEvent event{button, released, x, y, reporting(view), host.modifiers().shift};
    // Decides what the event means and updates record.pointer; the switch carries it out.
    const FloatMouseOutcome outcome = float_mouse_step(record.pointer, layout, event);
    switch (outcome.kind) {
        case FloatMouseKind::Report:
            send_report(terminal, view, released ? term::mouse_event::release : term::mouse_event::press,
                        outcome.report_code,
                        cell_at_point(layout.text.x, layout.text.y, cw, ch, view.grid.cols, view.grid.rows, x, y), host);
            return;
        case FloatMouseKind::CopyOrPaste:
            // A right release copies if there is a selection and pastes if there is none.
            if (has_selection(view)) {
                copy_float_selection(view, record.window, host);
                mark_float_dirty(zen, terminal);
            } else {
                paste_into(zen, terminal, view, record.window, host);
            }
            return;
        case FloatMouseKind::StartSelection: {
            const GridLine at = line_at_point(layout.text.x, layout.text.y, cw, ch, view.grid.cols, view.grid.rows,
                                              view.grid.scrollback.size(), view.scroll, x, y);
            // Start and end are the same cell until float_pointer_move moves the end. Rows count
            // from the top of the scroll-back, so the selection keeps to its text when the view
            // scrolls.
            view.selection = term::CellSelection{at.row, at.col, at.row, at.col};
            mark_float_dirty(zen, terminal);
            return;
        }
        case FloatMouseKind::LeftReleased:
            if (outcome.ended_selection) {
                // A click without a drag leaves an empty selection behind; it is dropped here.
                if (view.selection && !has_selection(view)) view.selection.reset();
                mark_float_dirty(zen, terminal);
            }
            // Last, since closing removes the record that this function was given.
            if (outcome.run == kFolderChip) toggle_float_folder_picker(zen, terminal, host);
            else if (outcome.run == kHideButton) hide_float(zen, terminal);
            else if (outcome.run == kKillButton) close_float_terminal(zen, terminal, host);
            return;
        case FloatMouseKind::None: return;
    }
}

// Passes a move to the first that wants it: the open folder list, a held thumb, a selection being
// dragged, then the program if it takes mouse reports. Hover and cursor shape are updated before
// any of them.
void float_pointer_move(ZenState& zen, FloatRecord& record, TerminalView& view, std::int32_t x, std::int32_t y,
                        const ZenHost& host) {
    if (!record.layout) return;
    const FloatLayout& layout = *record.layout;
    const std::uint8_t over = float_button_at(layout, x, y);
    // Repaints when the hovered button changes, not on each move.
    if (over != record.pointer.hovered) {
        record.pointer.hovered = over;
        mark_float_dirty(zen, record.terminal);
    }
    const bool shift = host.modifiers().shift;
    const bool in_text = layout.text.contains(x, y);
    // 1 is asked for over a header button and 2 over text that a drag would select. Text whose
    // program takes the mouse gets 0, unless Shift gives the mouse back to the float.
    plat::set_float_cursor(over != kNoFloatButton ? 1 : in_text && !(reporting(view) && !shift) ? 2 : 0);
    if (folder_layer_of(zen, record.terminal)) {
        views::folder_layer_pointer_move(*zen.floats.folder_layer, x, y, layout.scale);
        mark_float_dirty(zen, record.terminal);
        return;
    }
    const render::FontSet* fonts = existing_font_set(zen, layout.scale);
    if (!fonts) return;
    if (record.thumb_grab) {
        drag_thumb_to(zen, record, view, fonts->font, y);
        return;
    }
    const std::int32_t cw = fonts->font.cell_width, ch = fonts->font.line_height;
    if (record.pointer.selecting && view.selection) {
        const GridLine at = line_at_point(layout.text.x, layout.text.y, cw, ch, view.grid.cols, view.grid.rows,
                                          view.grid.scrollback.size(), view.scroll, x, y);
        // Moves within one cell change nothing and cost no repaint.
        if (view.selection->end_row != at.row || view.selection->end_col != at.col) {
            view.selection->end_row = at.row;
            view.selection->end_col = at.col;
            mark_float_dirty(zen, record.terminal);
        }
        return;
    }
    if (!reporting(view) || shift) return;
    const GridPoint cell = cell_at_point(layout.text.x, layout.text.y, cw, ch, view.grid.cols, view.grid.rows, x, y);
    // A drag is reported even outside the text, with its cell clamped to the edge. A move with no
    // button held is reported over the text alone.
    if (record.pointer.button_held)
        send_report(record.terminal, view, term::mouse_event::drag, record.pointer.held_code, cell, host);
    else if (in_text)
        send_report(record.terminal, view, term::mouse_event::move, 0, cell, host);
}

// The wheel goes to the folder list, else to a program with mouse reports, else as cursor keys to
// a full-screen program, else to the scroll-back. Shift skips both program cases.
void float_wheel(ZenState& zen, FloatRecord& record, TerminalView& view, float notches, std::int32_t x,
                 std::int32_t y, const ZenHost& host) {
    if (folder_layer_of(zen, record.terminal)) {
        views::folder_layer_wheel(*zen.floats.folder_layer, notches);
        mark_float_dirty(zen, record.terminal);
        return;
    }
    if (!record.layout) return;
    const bool shift = host.modifiers().shift;
    const render::FontSet* fonts = existing_font_set(zen, record.layout->scale);
    if (fonts && reporting(view) && !shift) {
        const FloatLayout& l = *record.layout;
        const GridPoint cell = cell_at_point(l.text.x, l.text.y, fonts->font.cell_width, fonts->font.line_height,
                                             view.grid.cols, view.grid.rows, x, y);
        // One report per notch, rounded: a turn of 0.4 sends none, 1.5 sends two.
        for (int i = 0; i < static_cast<int>(std::lround(std::fabs(notches))); ++i)
            send_report(record.terminal, view, notches > 0 ? term::mouse_event::wheel_up : term::mouse_event::wheel_down,
                        0, cell, host);
        return;
    }
    const float lines = notches * kWheelLinesPerNotch;
    if (view.grid.alt_screen() && view.grid.modes.alternate_scroll && !shift) {
        // A full-screen program without mouse reports scrolls by cursor keys.
        const char* key = lines > 0 ? (view.grid.modes.app_cursor_keys ? "\x1bOA" : "\x1b[A")
                                    : (view.grid.modes.app_cursor_keys ? "\x1bOB" : "\x1b[B");
        // One notch sends three keys. Which form they take depends on the program's cursor key
        // mode.
        for (int i = 0; i < static_cast<int>(std::lround(std::fabs(lines))); ++i) host.write(record.terminal, key);
        return;
    }
    // The shown position glides after the target (tick_floats).
    view.scroll_target = std::clamp(view.scroll_target + lines, 0.0f, static_cast<float>(view.grid.scrollback.size()));
    // Set along with the target, or glide_float_scrolls would think the terminal had scrolled by
    // itself and undo the wheel's move.
    view.grid.view_offset = static_cast<std::size_t>(std::lround(view.scroll_target));
    mark_float_dirty(zen, record.terminal);
}

// The keyboard focus moves to the next (or previous) visible float.
void focus_next_float(ZenState& zen, std::uint64_t from, int step, const ZenHost& host) {
    std::vector<std::uint64_t> shown;
    for (const FloatRecord& record : zen.floats.list)
        if (record.visible) shown.push_back(record.terminal);
    // With fewer than two visible floats there is nowhere to go.
    if (shown.size() < 2) return;
    const auto at = std::find(shown.begin(), shown.end(), from);
    const std::size_t here = at == shown.end() ? 0 : static_cast<std::size_t>(at - shown.begin());
    // Going back adds size - 1 instead of subtracting, as the index is unsigned: of three floats,
    // from 0 back is (0 + 2) % 3 = 2.
    const std::size_t next = (here + (step < 0 ? shown.size() - 1 : 1)) % shown.size();
    float_terminal(zen, shown[next], host);
}

// One step of every visible float's scroll glide; `glided_at` is set while one still moves.
void glide_float_scrolls(ZenState& zen, Clock::time_point now, const ZenHost& host) {
    // Zero on the first step after a rest, so idle time is not taken for motion. That step merely
    // starts the clock, unless the position is close enough to land.
    const float dt = zen.floats.glided_at ? std::chrono::duration<float>(now - *zen.floats.glided_at).count() : 0.0f;
    bool moving = false;
    for (const FloatRecord& record : zen.floats.list) {
        if (!record.visible) continue;
        std::optional<TerminalView> view = host.terminal(record.terminal);
        if (!view) continue;
        // The terminal moved by itself (new output, a key that scrolls): follow it.
        if (std::lround(view->scroll_target) != static_cast<long>(view->grid.view_offset))
            view->scroll_target = static_cast<float>(view->grid.view_offset);
        if (view->scroll == view->scroll_target) continue;
        // The scroll-back may be shorter than the position shown, so the result is held within it.
        view->scroll = std::clamp(glide_scroll(view->scroll, view->scroll_target, dt), 0.0f,
                                  static_cast<float>(view->grid.scrollback.size()));
        mark_float_dirty(zen, record.terminal);
        if (view->scroll != view->scroll_target) moving = true;
    }
    // Clearing the time at rest makes the next glide start from zero and lets tick_floats stop
    // asking for frames.
    if (moving) zen.floats.glided_at = now;
    else zen.floats.glided_at.reset();
}

}  // namespace

// A hidden float keeps its record but does not count as shown.
bool shown_in_float(const ZenState& zen, std::uint64_t terminal) {
    return std::any_of(zen.floats.list.begin(), zen.floats.list.end(),
                       [&](const FloatRecord& r) { return r.terminal == terminal && r.visible; });
}

void mark_float_dirty(ZenState& zen, std::uint64_t terminal) {
    const FloatRecord* record = nullptr;
    for (const FloatRecord& r : zen.floats.list)
        if (r.terminal == terminal) record = &r;
    // A hidden float needs no mark, because float_terminal paints it before showing it again.
    if (!record || !record->visible) return;
    auto& dirty = zen.floats.to_repaint;
    // A terminal is listed once however often it is marked, so a burst of events costs one paint.
    if (std::find(dirty.begin(), dirty.end(), terminal) == dirty.end()) dirty.push_back(terminal);
}

// Shows the terminal's float and gives it the keyboard. A hidden float returns in its old window;
// a new window is made when there is no record.
void float_terminal(ZenState& zen, std::uint64_t terminal, const ZenHost& host) {
    if (!host.terminal(terminal)) return;
    if (zen.notch) {
        zen.notch->state.card_open.reset();
        zen.notch->state.pending_card_close.reset();
        zen.notch->state.dirty = true;
    }
    FloatRecord* record = find_float(zen, terminal);
    if (!record) {
        const plat::WorkArea area = plat::work_area_at(plat::pointer_on_screen());
        const float scale = static_cast<float>(std::max<std::uint32_t>(area.dpi, 96)) / 96.0f;
        // Counts the floats ever made, not those open, so the cascade goes on after some are
        // closed.
        const core::Rect at = place_new_float(area.rect.x, area.rect.y, area.rect.right(), area.rect.bottom(), scale,
                                              zen.floats.made++);
        const std::optional<plat::WindowHandle> window = plat::create_float_window(at.x, at.y, at.w, at.h);
        if (!window) return;
        zen.floats.list.push_back(FloatRecord{terminal, *window, std::nullopt, {}, false, false, std::nullopt});
        record = &zen.floats.list.back();
    }
    const core::TerminalPalette& theme = host.palettes()[static_cast<std::size_t>(host.theme())];
    // Tells the frame whether the theme is dark, judged by the background's red alone, as in
    // float_terminal_palette.
    plat::set_frame_colours(record->window, ((theme.background >> 16) & 0xFF) < 128, theme.border);
    host.seen(terminal);
    zen.floats.keyboard = terminal;
    // Painted before it is shown, so that the window appears with its picture and not empty.
    paint_float(zen, terminal, host);
    // Looked up again, because painting calls out to the host and the folder list before it
    // returns.
    record = find_float(zen, terminal);
    if (!record) return;
    plat::show_popup(record->window);
    plat::activate_popup(record->window);
    record->visible = true;
    refresh_notch(zen);
}

void toggle_float_folder_picker(ZenState& zen, std::uint64_t terminal, const ZenHost& host) {
    // With the list open, the chip closes it.
    if (folder_layer_of(zen, terminal)) {
        close_folder_layer(zen, terminal);
        return;
    }
    FloatRecord* record = find_float(zen, terminal);
    if (!record || !host.terminal(terminal)) return;
    views::FolderSearchState search;
    search.picker = views::new_picker(terminal, host.folder(terminal).value_or(std::string()));
    // Takes the place of a layer that is open over another float. The search starts at the
    // terminal's folder, or at an empty path when that is unknown.
    zen.floats.folder_layer = views::open_folder_layer(record->window, std::move(search), host.now());
    zen.floats.folder_terminal = terminal;
    // The list now takes the pointer, so the chip should not stay lit beneath it.
    record->pointer.hovered = kNoFloatButton;
    paint_float(zen, terminal, host);
}

// The terminal runs on and window and record are kept, so float_terminal can bring the float back
// in place.
void hide_float(ZenState& zen, std::uint64_t terminal) {
    close_folder_layer(zen, terminal);
    FloatRecord* record = find_float(zen, terminal);
    if (!record) return;
    plat::hide_popup(record->window);
    record->visible = false;
    record->window_focused = false;
    // A hidden window may not get the release of a button that is down, so no press, selection
    // drag or thumb grab may be left over.
    record->pointer = {};
    record->thumb_grab.reset();
    // Again after close_folder_layer, which may have marked the float while it was still visible.
    std::erase(zen.floats.to_repaint, terminal);
    if (zen.floats.keyboard == terminal) zen.floats.keyboard.reset();
    refresh_notch(zen);
}

void close_float_terminal(ZenState& zen, std::uint64_t terminal, const ZenHost& host) {
    // The float goes first, so nothing paints or sends input to a terminal that is ending.
    remove_float(zen, terminal);
    zen.agent_busy.erase(terminal);
    if (host.terminal(terminal)) host.end(terminal);
    // Titles are places among the live terminals, so the others may move up by one and need
    // painting.
    for (const FloatRecord& record : zen.floats.list) mark_float_dirty(zen, record.terminal);
    refresh_notch(zen);
}

// Closes the windows and leaves the terminals running.
void close_floats(ZenState& zen) {
    while (!zen.floats.list.empty()) remove_float(zen, zen.floats.list.back().terminal);
    zen.floats.glided_at.reset();
}

void new_terminal_here(ZenState& zen, const ZenHost& host) {
    std::optional<std::string> folder;
    // The new terminal opens in the folder of the float last typed in. Without one the folder
    // stays unset and the choice is the host's.
    if (zen.floats.keyboard && host.terminal(*zen.floats.keyboard)) folder = host.folder(*zen.floats.keyboard);
    const std::expected<std::uint64_t, std::string> made = host.new_terminal(std::move(folder));
    if (!made) {
        host.notice(made.error());
        return;
    }
    float_terminal(zen, *made, host);
}

// Returns false when the window is no float, so the event is someone else's. True means it was
// dealt with, even if the terminal has gone; tick_floats then removes the float. The actions are 0
// move, 1 pointer left, 2 button, 3 wheel, 4 focus, 5 repaint and 6 hide.
bool apply_float_event(ZenState& zen, const plat::ev::FloatWindow& event, const ZenHost& host) {
    FloatRecord* record = float_of_window(zen, event.window);
    if (!record) return false;
    const std::uint64_t terminal = record->terminal;
    std::optional<TerminalView> view = host.terminal(terminal);
    if (!view) return true;
    switch (event.action) {
        case 0: float_pointer_move(zen, *record, *view, event.x, event.y, host); break;
        case 1:
            if (record->pointer.hovered != kNoFloatButton) {
                record->pointer.hovered = kNoFloatButton;
                mark_float_dirty(zen, terminal);
            }
            if (folder_layer_of(zen, terminal)) quorl::mouse_leave(*zen.floats.folder_layer->context);
            break;
        case 2: {
            // Over the folder list its own buttons answer; the header's still do their part.
            const bool header =
                record->layout && float_button_at(*record->layout, event.x, event.y) != kNoFloatButton;
            // A press that began on a header button must get its release even over the list, or it
            // would stay pressed; hence the check of pointer.pressed. event.flag means released,
            // and the list wants the opposite.
            if (folder_layer_of(zen, terminal) && !header && record->pointer.pressed == kNoFloatButton) {
                views::folder_layer_mouse_button(*zen.floats.folder_layer, event.button, !event.flag, event.x,
                                                 event.y, record->layout ? record->layout->scale : 1.0f);
                mark_float_dirty(zen, terminal);
                break;
            }
            float_mouse_button(zen, *record, *view, event.button, event.flag, event.x, event.y, host);
            break;
        }
        case 3: float_wheel(zen, *record, *view, event.delta, event.x, event.y, host); break;
        case 4: {
            record->window_focused = event.flag;
            // Gaining the focus sets the keyboard's float; losing it leaves it set, so
            // new_terminal_here still knows the last one.
            if (event.flag) zen.floats.keyboard = terminal;
            if (view->grid.modes.focus_reports) host.write(terminal, event.flag ? "\x1b[I" : "\x1b[O");
            if (!event.flag) {
                // The release may go to another window, so a drag must not outlive the focus.
                record->pointer.selecting = false;
                record->thumb_grab.reset();
            }
            mark_float_dirty(zen, terminal);
            break;
        }
        case 5: mark_float_dirty(zen, terminal); break;
        case 6: hide_float(zen, terminal); break;
        default: break;
    }
    return true;
}

// Handles a key for the float that is visible and has the window focus. False leaves the key to
// the caller.
bool float_key(ZenState& zen, const Key& key, const ZenHost& host) {
    FloatRecord* record = nullptr;
    for (FloatRecord& r : zen.floats.list)
        if (r.visible && r.window_focused) record = &r;
    if (!record) return false;
    const std::uint64_t terminal = record->terminal;
    std::optional<TerminalView> view = host.terminal(terminal);
    if (!view) return true;
    zen.floats.keyboard = terminal;
    // The open list takes all keys, shortcuts included, and the terminal gets none.
    if (folder_layer_of(zen, terminal)) {
        views::folder_layer_key(*zen.floats.folder_layer, host.key_event(key));
        mark_float_dirty(zen, terminal);
        return true;
    }
    // The host is told whether text is selected, as the same key can mean copy or be input for the
    // program.
    switch (host.shortcut(key, has_selection(*view))) {
        case FloatShortcut::Copy:
            copy_float_selection(*view, record->window, host);
            mark_float_dirty(zen, terminal);
            return true;
        case FloatShortcut::Paste: paste_into(zen, terminal, *view, record->window, host); return true;
        case FloatShortcut::NewTerminal: new_terminal_here(zen, host); return true;
        case FloatShortcut::NextPane: focus_next_float(zen, terminal, host.modifiers().shift ? -1 : 1, host); return true;
        // The main window's other shortcuts are keys for the terminal here.
        case FloatShortcut::None:
        case FloatShortcut::Other: break;
    }
    send_to_terminal(zen, terminal, view->agent, host.encode_key(key, view->grid.modes.app_cursor_keys), host);
    // A key that reaches the terminal drops the selection.
    if (view->selection) {
        view->selection.reset();
        mark_float_dirty(zen, terminal);
    }
    return true;
}

// Returns when it must run again, or nothing when no animation or repaint is pending and the
// caller can wait for the next event.
std::optional<Clock::time_point> tick_floats(ZenState& zen, Clock::time_point now, const ZenHost& host) {
    // A terminal closed elsewhere takes its float along.
    std::vector<std::uint64_t> gone;
    // Collected first, because remove_float erases from the list this loop walks.
    for (const FloatRecord& record : zen.floats.list)
        if (!host.terminal(record.terminal)) gone.push_back(record.terminal);
    for (std::uint64_t terminal : gone) {
        remove_float(zen, terminal);
        refresh_notch(zen);
    }
    std::optional<Clock::time_point> next;
    if (zen.floats.folder_layer) {
        if (views::folder_layer_due(*zen.floats.folder_layer, now)) mark_float_dirty(zen, zen.floats.folder_terminal);
    }
    // Before the painting, so that scrolled floats are painted at their new position in this same
    // tick.
    glide_float_scrolls(zen, now, host);
    // The list is emptied before painting. Marks made while painting gather in the fresh list and
    // wait for the next tick instead of changing the one being walked.
    const std::vector<std::uint64_t> dirty = std::exchange(zen.floats.to_repaint, {});
    for (std::uint64_t terminal : dirty) paint_float(zen, terminal, host);
    // Asked again because painting may have closed the layer.
    if (zen.floats.folder_layer) {
        const views::FolderLayer& layer = *zen.floats.folder_layer;
        if (layer.redraw) next = now + kLayerFrame;
        else if (layer.next_frame_at) next = *layer.next_frame_at;
    }
    // Floats marked during painting want a tick at once, whatever time the layer asked for.
    if (!zen.floats.to_repaint.empty()) next = now;
    // The earlier of the two times wins; a glide alone asks for one frame from now.
    if (zen.floats.glided_at) next = next ? std::min(*next, now + kLayerFrame) : now + kLayerFrame;
    return next;
}

}  // namespace zen
