#include "app/route.h"

#include <algorithm>
#include <cmath>

#include "app/spawn.h"
#include "app/layout.h"
#include "app/canvaslayout.h"
#include "app/hosts/notes.h"
#include "app/hosts/spaces.h"
#include "app/hosts/zen.h"
#include "app/panes/closeguard.h"
#include "app/panes/input.h"
#include "app/panes/panelist.h"
#include "app/panes/panepointer.h"
#include "app/project/pickers.h"
#include "plat/clipboard.h"
#include "plat/open.h"
#include "plat/window.h"
#include "core/link.h"
#include "core/suggest.h"
#include "term/keys.h"
#include "term/mouse.h"
#include "term/prompt.h"
#include "term/selection.h"

namespace app {

namespace {

constexpr float wheel_rows_per_notch = 3;
constexpr std::uint8_t plat_middle = 2;  // the window's button numbers: 0 left, 1 right, 2 middle

bool live_focused(const App& app) { return app.terminals.focused < app.terminals.panes.size() && !app.terminals.panes[app.terminals.focused].closing; }

// The focused pane is on screen: the Space view with no space open, or on
// another space, keeps the focus of a pane it does not show, and what is
// typed there must not reach that pane unseen.
bool focused_pane_shown(const App& app) {
    return live_focused(app) && views::in_shown_view(app.views.open, app.terminals.panes[app.terminals.focused].group.space);
}

std::size_t first_drawn_row(const Pane& pane) {
    const std::size_t sb = pane.grid.scrollback.size();
    const auto back = static_cast<std::size_t>(std::lround(std::max(0.0f, pane.scroll)));
    return sb - std::min(sb, back);
}

struct Hit {
    std::size_t pane = 0;
    PaneCard card;
    std::optional<GridCell> cell;  // absolute row
};

std::optional<Hit> hit_at(const App& app, std::int32_t x, std::int32_t y) {
    if (y < px(40, app.window.scale)) return std::nullopt;  // the top bar lies over every card
    auto cards = app_pane_cards(app);
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
        if (!it->card.contains(x, y) || app.terminals.panes[it->pane].closing) continue;
        Hit hit{it->pane, *it, std::nullopt};
        const Pane& pane = app.terminals.panes[it->pane];
        if (app.terminals.pane_fonts.current.pane)
            hit.cell = cell_at(it->text, x, y, app.terminals.pane_fonts.current.pane->cell_width, app.terminals.pane_fonts.current.pane->line_height, pane.grid.cols,
                               first_drawn_row(pane), pane.grid.total_rows());
        return hit;
    }
    return std::nullopt;
}

struct ScrollbarHit {
    std::size_t pane = 0;
    Scrollbar bar;
};

std::optional<ScrollbarHit> scrollbar_at(const App& app, std::int32_t x, std::int32_t y) {
    if (y < px(40, app.window.scale)) return std::nullopt;
    auto cards = app_pane_cards(app);
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
        const Pane& pane = app.terminals.panes[it->pane];
        if (pane.closing || pane.grid.modes.mouse_tracking != term::mouse_tracking::off) continue;
        auto bar = card_scrollbar(it->card, scrollbar_rows(pane.grid.scrollback.size(), pane.grid.alt_screen()),
                                  pane.grid.rows, pane.scroll, app.window.scale);
        if (bar && bar->track.contains(x, y)) return ScrollbarHit{it->pane, *bar};
    }
    return std::nullopt;
}

// The wheel glides to its rows (the frame animation moves the drawn
// position); a dragged scroll bar goes there at once.
void scroll_to(App& app, std::size_t index, float rows_back, bool glide = false) {
    Pane& pane = app.terminals.panes[index];
    pane.scroll_target = std::clamp(rows_back, 0.0f, static_cast<float>(pane.grid.scrollback.size()));
    if (!glide) pane.scroll = pane.scroll_target;
    pane.grid.view_offset = static_cast<std::size_t>(std::lround(pane.scroll_target));
    app.screen.needs_frame = true;
}

// The report's button number: 0 left, 1 middle, 2 right.
std::uint8_t report_button(std::uint8_t button) { return button == 0 ? 0 : button == plat_middle ? 1 : 2; }

std::uint8_t report_modifiers(const App& app) {
    return static_cast<std::uint8_t>((app.terminals.modifiers.alt ? term::mouse_modifier::alt : 0) |
                                     (app.terminals.modifiers.control ? term::mouse_modifier::ctrl : 0));
}

// The program takes the pointer while it asked for mouse reports, unless
// Shift is held: then the pointer selects text as in any other pane.
bool pane_takes_mouse(const App& app, std::size_t index) {
    return app.terminals.panes[index].grid.modes.mouse_tracking != term::mouse_tracking::off &&
           !app.terminals.modifiers.shift;
}

// A report at a screen cell (reports count rows from the top of the screen).
// A move or drag is reported once per cell it reaches: the program learns
// nothing from the pixels between.
bool send_report(App& app, std::size_t index, std::uint16_t event, const GridCell& cell) {
    Pane& pane = app.terminals.panes[index];
    const std::size_t sb = pane.grid.scrollback.size();
    if (cell.row < sb) return false;
    const std::uint8_t kind = event & 0xFF;
    const bool motion = kind == term::mouse_event::move || kind == term::mouse_event::drag;
    const Pointer::ReportedCell at{pane.id, cell.col, cell.row};
    if (motion && app.pointer.reported_cell == at) return true;
    auto bytes = term::mouse_report(pane.grid, event, cell.col, static_cast<int>(cell.row - sb), report_modifiers(app));
    if (!bytes) return false;
    pane.program.input.write(*bytes);
    if (motion) app.pointer.reported_cell = at;
    return true;
}

bool has_selection(const Pane& pane) {
    if (!pane.selection) return false;
    return pane.selection->start_row != pane.selection->end_row || pane.selection->start_col != pane.selection->end_col;
}

void copy_selection(App& app) {
    if (!live_focused(app)) return;
    const Pane& pane = app.terminals.panes[app.terminals.focused];
    if (!has_selection(pane)) return;
    const CellSelection& s = *pane.selection;
    plat::set_clipboard_text(app.window.handle,
                             term::selection_text(pane.grid, s.start_row, s.start_col, s.end_row, s.end_col));
}

// In Zen mode a line sent to Codex marks it at work at once: its hooks
// report only the end of its turn. The line typed at the shell's prompt
// (the one that starts Codex) is no prompt for it.
void mark_codex_at_work(App& app, std::string_view bytes) {
    if (!app.zen.mode || !live_focused(app) || bytes.find('\r') == std::string_view::npos) return;
    const Pane& pane = app.terminals.panes[app.terminals.focused];
    if (pane.agent != AgentCode::Codex || term::at_prompt_line(pane.grid)) return;
    zen::apply_agent_report(app.zen, pane.id, true, false, zen_host(app));
}

void type_into_focused_pane(App& app, std::string_view bytes) {
    mark_codex_at_work(app, bytes);
    send_to_focused_pane(app.terminals, bytes);
}

void paste(App& app) {
    if (!live_focused(app)) return;
    auto text = plat::clipboard_text(app.window.handle);
    if (!text || text->empty()) return;
    type_into_focused_pane(app, paste_bytes(*text, app.terminals.panes[app.terminals.focused].grid.modes.bracketed_paste));
}

// Ctrl+click: the hyperlink under the cell, else the word there read as a
// URL or as a path from the pane's folder. True when something opened.
bool open_link_at(App& app, const Pane& pane, const GridCell& cell) {
    const std::string base = pane_folder(pane).value_or(std::string());
    std::optional<core::Link> link;
    if (auto href = term::link_at(pane.grid, cell.row, cell.col)) link = core::link_from_href(*href, base);
    if (!link)
        if (auto word = term::word_at(pane.grid, cell.row, cell.col)) link = core::link_from_text(*word, base);
    if (!link) return false;
    auto opened = plat::open_link(*link, app.settings.derived.editor);
    if (!opened) {
        app.ui.notice = opened.error();
    } else if (*opened == plat::OpenOutcome::Refused) {
        app.ui.notice = "The editor setting holds a character that a command may not; nothing was opened.";
    }
    app.screen.needs_frame = true;
    return true;
}

void focus_pane(App& app, std::size_t index) {
    if (index == app.terminals.focused) return;
    views::focus_pane(app.views.open, index, spaces_host(app));
}

void move_focused(App& app, int step) {
    if (!live_focused(app)) return;
    move_pane_by_offset(app.terminals, app.pointer, app.screen, app.views.open, app.terminals.focused, step);
    app.screen.needs_frame = true;
}

// A pane that is closing still shows while it fades, but is no stop.
void next_shown_pane(App& app) {
    auto cards = app_pane_cards(app);
    std::erase_if(cards, [&](const PaneCard& c) { return app.terminals.panes[c.pane].closing; });
    if (cards.empty()) return;
    auto at = std::find_if(cards.begin(), cards.end(), [&](const PaneCard& c) { return c.pane == app.terminals.focused; });
    std::size_t next = at == cards.end() ? 0 : static_cast<std::size_t>(at - cards.begin() + 1) % cards.size();
    focus_pane(app, cards[next].pane);
}

}  // namespace

void remove_pane(App& app, std::size_t index, bool replace_last) {
    if (index >= app.terminals.panes.size()) return;
    const bool was_focused = index == app.terminals.focused;
    // The nearest pane of the same view takes the focus, chosen while the
    // closed pane still holds its place (so both neighbours are as near).
    std::size_t next_focus = app.terminals.focused > index ? app.terminals.focused - 1 : app.terminals.focused;
    if (was_focused) {
        std::vector<PaneStanding> standing;
        for (const Pane& pane : app.terminals.panes) standing.push_back({pane.closing, pane.group.space});
        standing[index].closing = true;
        const std::size_t near = nearest_pane(standing, index, 0, standing.size(), app.terminals.panes[index].group.space).index;
        next_focus = near >= standing.size() ? 0 : near > index ? near - 1 : near;
    }
    close_pane_program(app.terminals.panes[index].program);
    app.terminals.panes.erase(app.terminals.panes.begin() + static_cast<std::ptrdiff_t>(index));
    app.terminals.focused = next_focus;
    if (app.terminals.panes.empty() && replace_last)
        if (auto problem = spawn_terminal_pane(app, {}, {}, false)) app.ui.notice = *problem;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

void close_pane(App& app, std::size_t index) {
    if (index >= app.terminals.panes.size() || app.terminals.panes[index].closing) return;
    const bool project_pane = !app.terminals.panes[index].group.space;
    const auto live_project = std::count_if(app.terminals.panes.begin(), app.terminals.panes.end(), [](const Pane& pane) {
        return !pane.closing && !pane.group.space;
    });
    // The project's last terminal: with "quit" the program ends with it;
    // otherwise a fresh one in the same folder takes its place.
    if (project_pane && live_project < 2) {
        app.window.last_terminal_closed = true;
        if (static_cast<CloseChoice>(std::min<std::uint64_t>(app.settings.choices[8], 2)) != CloseChoice::Quit) {
            PaneSpec launch;
            launch.folder = pane_folder(app.terminals.panes[index]);
            if (auto problem = spawn_terminal_pane(app, std::move(launch), {}, false)) app.ui.notice = *problem;
        }
    }
    Pane& pane = app.terminals.panes[index];  // the list may have grown
    pane.closing = true;
    retarget(pane.fade, 0);
    pane.selection.reset();
    if (app.pointer.selecting == pane.id) app.pointer.selecting.reset();
    if (app.terminals.find_bar && app.terminals.find_bar->pane == pane.id) app.terminals.find_bar.reset();
    if (app.terminals.focused == index) focus_after_leave(app, index);
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

void focus_after_leave(App& app, std::size_t index) {
    if (index >= app.terminals.panes.size()) return;
    const Pane& leaving = app.terminals.panes[index];
    std::vector<PaneStanding> standing;
    for (const Pane& pane : app.terminals.panes) standing.push_back({pane.closing, pane.group.space});
    const std::size_t near = nearest_pane(standing, index, 0, standing.size(), leaving.group.space).index;
    if (near >= app.terminals.panes.size()) return;
    const Pane& chosen = app.terminals.panes[near];
    // Only the focus moves: the view shown stays.
    app.terminals.focused = near;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
    if (chosen.group == leaving.group) views::remember_pane(app.views.open, {chosen.id, chosen.group.space, chosen.closing});
}

void refresh_folder_suggestions(Pane& pane) {
    const std::optional<std::string> line =
        pane.grid.alt_screen() ? std::nullopt : term::input_line_text(pane.grid);
    if (!line) {
        pane.suggestions.reset();
        return;
    }
    // A dismissal holds only while the same argument stands.
    if (pane.dismissed_suggestions) {
        auto argument = core::cd_argument(*line);
        if (!argument || *argument != *pane.dismissed_suggestions) pane.dismissed_suggestions.reset();
    }
    pane.suggestions = update_folder_suggestions(*line, pane_folder(pane), pane.suggestions, pane.dismissed_suggestions);
}

namespace {

// Keys of an open folder list: Tab takes the selected name, Escape closes
// the list and keeps what was typed, Up and Down move the selection. True
// when the key was the list's.
bool route_suggestion_key(App& app, Pane& pane, const std::variant<plat::KeyCode, std::string>& key) {
    const auto* code = std::get_if<plat::KeyCode>(&key);
    if (!pane.suggestions || !code || app.terminals.modifiers.control || app.terminals.modifiers.alt) return false;
    FolderSuggestions& list = *pane.suggestions;
    const std::size_t count = list.candidates.size();
    if (count == 0) {
        pane.suggestions.reset();
        return false;
    }
    switch (*code) {
        case plat::KeyCode::Tab:
            pane.program.input.write(completion_insert_text(completion_list(list)));
            pane.suggestions.reset();
            break;
        case plat::KeyCode::Escape:
            if (auto line = term::input_line_text(pane.grid))
                if (auto argument = core::cd_argument(*line)) pane.dismissed_suggestions = std::string(*argument);
            pane.suggestions.reset();
            break;
        case plat::KeyCode::Up: list.selected = (list.selected + count - 1) % count; break;
        case plat::KeyCode::Down: list.selected = (list.selected + 1) % count; break;
        default: return false;
    }
    app.screen.needs_frame = true;
    return true;
}

// Keys while the find bar is open are the bar's; it closes with its pane.
bool route_find_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    if (!app.terminals.find_bar) return false;
    auto index = pane_index(app.terminals.panes, app.terminals.find_bar->pane);
    if (!index || app.terminals.panes[*index].closing) {
        app.terminals.find_bar.reset();
        return false;
    }
    Pane& pane = app.terminals.panes[*index];
    switch (find_bar_key(*app.terminals.find_bar, key, app.terminals.modifiers.shift)) {
        case FindKey::Close: app.terminals.find_bar.reset(); break;
        case FindKey::Edited:
            search_pane(*app.terminals.find_bar, pane);
            show_current_match(*app.terminals.find_bar, pane);
            break;
        case FindKey::Step: show_current_match(*app.terminals.find_bar, pane); break;
        case FindKey::Unmoved: break;
    }
    app.screen.needs_frame = true;
    return true;
}

// Ctrl+L at a shell prompt: the screen and scroll-back are emptied but for
// the prompt, and a form feed lets the shell draw its prompt again.
// Elsewhere (a full-screen program, a command running) the key is the
// program's.
bool clear_focused_pane(App& app) {
    if (!live_focused(app) || !term::at_prompt_line(app.terminals.panes[app.terminals.focused].grid)) return false;
    clear_pane(app, app.terminals.focused);
    return true;
}

}  // namespace

void clear_pane(App& app, std::size_t index) {
    if (index >= app.terminals.panes.size() || app.terminals.panes[index].closing) return;
    Pane& pane = app.terminals.panes[index];
    const bool at_prompt = term::at_prompt_line(pane.grid);
    term::clear_keep_prompt(pane.grid);
    pane.scroll = 0;
    pane.scroll_target = 0;
    pane.grid.view_offset = 0;
    pane.selection.reset();
    // A form feed lets the shell draw its prompt again.
    if (at_prompt) pane.program.input.write("\f");
    if (app.terminals.find_bar && app.terminals.find_bar->pane == pane.id) app.terminals.find_bar.reset();
    refresh_folder_suggestions(pane);
    app.screen.needs_frame = true;
}

void route_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    if (notes::key(app.notes, key, app.terminals.modifiers, notes_host(app))) return;
    if (route_find_key(app, key)) return;
    const bool shown = focused_pane_shown(app);
    const bool selected = live_focused(app) && has_selection(app.terminals.panes[app.terminals.focused]);
    switch (pane_shortcut(key, app.terminals.modifiers, selected)) {
        case PaneShortcut::NewTerminal: {
            // The new terminal starts where the focused one is.
            PaneSpec launch;
            PaneGroup group;
            if (app.terminals.focused < app.terminals.panes.size()) {
                launch.folder = pane_folder(app.terminals.panes[app.terminals.focused]);
                group = app.terminals.panes[app.terminals.focused].group;
            } else if (app.project.open) {
                launch.folder = app.project.open->folder;
            }
            if (auto problem = spawn_terminal_pane(app, std::move(launch), group, false)) app.ui.notice = *problem;
            return;
        }
        case PaneShortcut::ClosePane:
            if (shown && !notes::stops_close(app.notes, app.terminals.focused, notes_host(app)) &&
                confirm_close_pane(app.terminals.panes, app.terminals.focused))
                close_pane(app, app.terminals.focused);
            return;
        case PaneShortcut::Paste:
            if (shown) paste(app);
            return;
        case PaneShortcut::Copy: copy_selection(app); return;
        case PaneShortcut::NextPane: next_shown_pane(app); return;
        case PaneShortcut::MoveBack: move_focused(app, -1); return;
        case PaneShortcut::MoveForward: move_focused(app, 1); return;
        case PaneShortcut::OpenProject: pick_project_folder(app.wake, app.window.handle, app.project); return;
        case PaneShortcut::Find:
            if (shown) app.terminals.find_bar = FindBar{app.terminals.panes[app.terminals.focused].id, {}, 0, {}, 0};
            app.screen.needs_frame = true;
            return;
        case PaneShortcut::Clear:
            if (shown && clear_focused_pane(app)) return;
            break;
        case PaneShortcut::ZoomIn: set_zoom_step(app, app.terminals.zoom_step + 1); return;
        case PaneShortcut::ZoomOut: set_zoom_step(app, app.terminals.zoom_step - 1); return;
        case PaneShortcut::ZoomReset: set_zoom_step(app, default_zoom_step); return;
        case PaneShortcut::CommandPalette: return;  // the views' palette takes it before the panes
        case PaneShortcut::None: break;
    }
    if (!shown) return;
    Pane& pane = app.terminals.panes[app.terminals.focused];
    if (pane.scroll == 0 && route_suggestion_key(app, pane, key)) return;
    type_into_focused_pane(app, term::encode_key(key, app.terminals.modifiers, pane.grid.modes.app_cursor_keys));
    // What the key changes on screen comes back as the program's output,
    // which repaints only the cells it changes.
    if (pane.selection) {
        pane.selection.reset();
        for (const PaneCard& card : app_pane_cards(app))
            if (card.pane == app.terminals.focused) app.screen.dirty = core::union_rect(app.screen.dirty.value_or(card.card), card.card);
    }
}

namespace {

void repaint_card_of(App& app, std::uint64_t pane_id) {
    auto index = pane_index(app.terminals.panes, pane_id);
    if (!index) return;
    for (const PaneCard& card : app_pane_cards(app))
        if (card.pane == *index) app.screen.dirty = core::union_rect(app.screen.dirty.value_or(card.card), card.card);
}

// Marks the link under the pointer (its pane's card is repainted to show
// the underline, and the card of the link it leaves). True over a link.
bool hover_link(App& app, const std::optional<Hit>& hit) {
    std::optional<Pointer::HoveredLink> now;
    if (hit && hit->cell) {
        const Pane& pane = app.terminals.panes[hit->pane];
        const std::span<const term::Cell> cells = term::row_cells(pane.grid, hit->cell->row);
        if (hit->cell->col >= 0 && static_cast<std::size_t>(hit->cell->col) < cells.size() &&
            cells[static_cast<std::size_t>(hit->cell->col)].link != 0)
            now = Pointer::HoveredLink{pane.id, cells[static_cast<std::size_t>(hit->cell->col)].link};
    }
    if (now != app.pointer.hovered_link) {
        if (app.pointer.hovered_link) repaint_card_of(app, app.pointer.hovered_link->pane);
        if (now) repaint_card_of(app, now->pane);
        app.pointer.hovered_link = now;
    }
    return now.has_value();
}

// The scroll bar under the pointer is drawn highlighted.
void hover_scrollbar(App& app, std::int32_t x, std::int32_t y) {
    std::optional<std::uint64_t> now;
    if (auto bar = scrollbar_at(app, x, y)) now = app.terminals.panes[bar->pane].id;
    if (now == app.pointer.hovered_scrollbar) return;
    if (app.pointer.hovered_scrollbar) repaint_card_of(app, *app.pointer.hovered_scrollbar);
    if (now) repaint_card_of(app, *now);
    app.pointer.hovered_scrollbar = now;
}

// The pointer's shape: the resize edges, the hand over a link, the I-beam
// over a pane's text (the arrow when the program takes the mouse), else
// the arrow.
void update_cursor(App& app, std::int32_t x, std::int32_t y) {
    int shape = cursor::arrow;
    const std::uint8_t zone = window_resize_zone(app, x, y);
    std::optional<Hit> hit = hit_at(app, x, y);
    if (hit && !hit->card.text.contains(x, y)) hit.reset();
    const bool over_link = hover_link(app, hit);
    if (zone != no_resize_zone) {
        shape = resize_zone_cursor(zone);
    } else if (auto edge = board_cursor(app, x, y)) {
        shape = *edge;
    } else if (over_link) {
        shape = cursor::hand;
    } else if (hit) {
        const bool reporting = app.terminals.panes[hit->pane].grid.modes.mouse_tracking != term::mouse_tracking::off;
        shape = reporting && !app.terminals.modifiers.shift ? cursor::arrow : cursor::ibeam;
    }
    if (shape == app.pointer.cursor_shape) return;
    app.pointer.cursor_shape = shape;
    plat::set_cursor(app.window.handle, shape);
}

}  // namespace

std::uint8_t window_resize_zone(const App& app, std::int32_t x, std::int32_t y) {
    // A maximised or full-screen window has no edges to drag.
    const bool fills_screen = plat::is_maximized(app.window.handle) || plat::is_full_screen();
    return resize_zone_at(x, y, app.screen.frame_width, app.screen.frame_height, fills_screen);
}

std::optional<std::size_t> drop_target(const App& app) {
    if (!app.pointer.tab_drag || !app.pointer.tab_drag->moving) return std::nullopt;
    auto hit = hit_at(app, app.pointer.x, app.pointer.y);
    if (!hit || app.terminals.panes[hit->pane].id == app.pointer.tab_drag->pane) return std::nullopt;
    return hit->pane;
}

std::optional<std::size_t> page_drop_target(const App& app) {
    if (!app.pointer.tab_drag || !app.pointer.tab_drag->moving || app.views.open.space_view || !page_tabs_offered(app))
        return std::nullopt;
    const std::vector<std::size_t> panes = project_page_panes(app);
    const auto at = std::find_if(panes.begin(), panes.end(), [&](std::size_t i) {
        return app.terminals.panes[i].id == app.pointer.tab_drag->pane;
    });
    if (at == panes.end()) return std::nullopt;
    const std::size_t per_page = views::panes_per_page(app.settings.derived.four_per_screen);
    const std::size_t own_page = static_cast<std::size_t>(at - panes.begin()) / per_page;
    for (const views::PageTabRect& tab : app.ui.overlay.page_tabs) {
        if (!tab.rect.contains(app.pointer.x, app.pointer.y)) continue;
        if (tab.page == own_page || tab.page * per_page >= panes.size()) return std::nullopt;
        return static_cast<std::size_t>(tab.page);
    }
    return std::nullopt;
}

namespace {

// A pane dropped on another page's tab joins that page: at its front when
// the page lies before the pane's own, else at its end.
void move_to_page(App& app, std::size_t from, std::size_t page) {
    const std::vector<std::size_t> panes = project_page_panes(app);
    const std::size_t per_page = views::panes_per_page(app.settings.derived.four_per_screen);
    const auto at = std::find(panes.begin(), panes.end(), from);
    if (at == panes.end() || page * per_page >= panes.size()) return;
    const std::size_t own_page = static_cast<std::size_t>(at - panes.begin()) / per_page;
    const std::size_t position = page < own_page ? page * per_page : std::min((page + 1) * per_page, panes.size()) - 1;
    move_pane(app.terminals, app.pointer, app.screen, from, panes[position]);
}

}  // namespace

void route_pointer_move(App& app, std::int32_t x, std::int32_t y) {
    app.pointer.x = x;
    app.pointer.y = y;
    if (notes::pointer_move(app.notes, x, y, notes_host(app))) return;
    if (board_pointer_move(app, x, y)) return;
    if (app.pointer.tab_drag) {
        Pointer::TabDrag& drag = *app.pointer.tab_drag;
        const double dx = x - drag.press_x, dy = y - drag.press_y;
        if (!drag.moving && std::sqrt(dx * dx + dy * dy) >= 3 * app.window.scale) {
            drag.moving = true;
            app.pointer.cursor_shape = cursor::move;
            plat::set_cursor(app.window.handle, cursor::move);
        }
        if (drag.moving) app.screen.needs_frame = true;  // the drop target's outline follows
        return;
    }
    update_cursor(app, x, y);
    if (!app.pointer.scroll_drag && !app.pointer.selecting) hover_scrollbar(app, x, y);
    if (app.pointer.scroll_drag) {
        auto index = pane_index(app.terminals.panes, app.pointer.scroll_drag->pane);
        if (!index) return;
        for (const PaneCard& card : app_pane_cards(app)) {
            if (card.pane != *index) continue;
            const Pane& pane = app.terminals.panes[*index];
            auto bar = card_scrollbar(card.card, scrollbar_rows(pane.grid.scrollback.size(), pane.grid.alt_screen()),
                                  pane.grid.rows, pane.scroll, app.window.scale);
            if (bar) scroll_to(app, *index, scroll_for_thumb(*bar, pane.grid.scrollback.size(), y, app.pointer.scroll_drag->grab));
        }
        return;
    }
    if (app.pointer.selecting) {
        auto index = pane_index(app.terminals.panes, *app.pointer.selecting);
        auto hit = hit_at(app, x, y);
        if (index && hit && hit->pane == *index && hit->cell && app.terminals.panes[*index].selection) {
            CellSelection& s = *app.terminals.panes[*index].selection;
            if (s.end_row != hit->cell->row || s.end_col != hit->cell->col) {
                s.end_row = hit->cell->row;
                s.end_col = hit->cell->col;
                app.screen.needs_frame = true;
            }
        }
        // Past the top or bottom of the grid the frame animation scrolls the selection on.
        if (index && !app.screen.animating)
            for (const PaneCard& card : app_pane_cards(app))
                if (card.pane == *index && (y < card.text.y || y >= card.text.y + card.text.h)) {
                    app.screen.animating = true;
                    app.screen.needs_frame = true;
                }
        return;
    }
    if (app.pointer.pending_press) {
        auto index = pane_index(app.terminals.panes, app.pointer.pending_press->pane);
        auto hit = hit_at(app, x, y);
        if (index && hit && hit->pane == *index && hit->cell)
            send_report(app, *index, term::mouse_event::make(term::mouse_event::drag, app.pointer.pending_press->button),
                        *hit->cell);
        return;
    }
    if (auto hit = hit_at(app, x, y); hit && hit->cell && pane_takes_mouse(app, hit->pane))
        send_report(app, hit->pane, term::mouse_event::make(term::mouse_event::move, 0), *hit->cell);
}

void route_button(App& app, std::uint8_t button, bool released) {
    if (button == 0 && (released ? notes::release(app.notes)
                                 : notes::press(app.notes, app.pointer.x, app.pointer.y, app.terminals.modifiers.shift,
                                                notes_host(app))))
        return;
    if (released && button == 0 && board_release(app)) return;
    if (released && button == 0 && app.pointer.tab_drag) {
        const Pointer::TabDrag drag = *app.pointer.tab_drag;
        const std::optional<std::size_t> target = drop_target(app);
        const std::optional<std::size_t> page = page_drop_target(app);
        app.pointer.tab_drag.reset();
        if (auto from = pane_index(app.terminals.panes, drag.pane); from && target) move_pane(app.terminals, app.pointer, app.screen, *from, *target);
        else if (from && page) move_to_page(app, *from, *page);
        app.screen.needs_frame = true;
        app.pointer.cursor_shape = -1;  // set again by the move below
        route_pointer_move(app, app.pointer.x, app.pointer.y);
        return;
    }
    if (released) {
        if (app.pointer.scroll_drag && button == 0) {
            app.pointer.scroll_drag.reset();
        } else if (app.pointer.selecting) {
            app.pointer.selecting.reset();
        } else if (app.pointer.pending_press && app.pointer.pending_press->button == report_button(button)) {
            auto index = pane_index(app.terminals.panes, app.pointer.pending_press->pane);
            auto hit = hit_at(app, app.pointer.x, app.pointer.y);
            if (index && hit && hit->pane == *index && hit->cell)
                send_report(app, *index, term::mouse_event::make(term::mouse_event::release, app.pointer.pending_press->button),
                            *hit->cell);
            app.pointer.pending_press.reset();
        }
        return;
    }
    // The window's edges: where the whole window is client area the system
    // sizes it only when asked (elsewhere the press never gets here).
    if (button == 0) {
        if (const std::uint8_t zone = window_resize_zone(app, app.pointer.x, app.pointer.y); zone != no_resize_zone) {
            plat::begin_resize_drag(app.window.handle, zone);
            return;
        }
    }
    // The board first: a card's resize edges lie over its scroll bar's edge.
    if (button == 0 && board_press(app, app.pointer.x, app.pointer.y)) return;
    if (button == 0) {
        if (auto bar = scrollbar_at(app, app.pointer.x, app.pointer.y)) {
            focus_pane(app, bar->pane);
            const bool on_thumb = bar->bar.thumb.contains(app.pointer.x, app.pointer.y);
            const std::int32_t grab = on_thumb ? app.pointer.y - bar->bar.thumb.y : bar->bar.thumb.h / 2;
            app.pointer.scroll_drag = Pointer::ScrollDrag{app.terminals.panes[bar->pane].id, grab};
            const std::size_t sb = app.terminals.panes[bar->pane].grid.scrollback.size();
            scroll_to(app, bar->pane, scroll_for_thumb(bar->bar, sb, app.pointer.y, grab));
            return;
        }
    }
    auto hit = hit_at(app, app.pointer.x, app.pointer.y);
    // A press on a card's header picks the pane up to move it among the others.
    if (button == 0 && hit && !hit->card.text.contains(app.pointer.x, app.pointer.y) &&
        app.pointer.y < hit->card.card.y + px(card_header_height, app.window.scale)) {
        focus_pane(app, hit->pane);
        app.pointer.tab_drag = Pointer::TabDrag{app.terminals.panes[hit->pane].id, app.pointer.x, app.pointer.y, false};
        return;
    }
    if (button == 0 || button == plat_middle) {
        if (hit && hit->cell && hit->card.text.contains(app.pointer.x, app.pointer.y) && pane_takes_mouse(app, hit->pane)) {
            focus_pane(app, hit->pane);
            const std::uint8_t b = report_button(button);
            if (send_report(app, hit->pane, term::mouse_event::make(term::mouse_event::press, b), *hit->cell))
                app.pointer.pending_press = Pointer::PendingPress{app.terminals.panes[hit->pane].id, b};
            return;
        }
    }
    if (button == 0 && hit && hit->cell && app.terminals.modifiers.control && !app.terminals.modifiers.alt &&
        open_link_at(app, app.terminals.panes[hit->pane], *hit->cell))
        return;
    if (button == 0 && hit) {
        focus_pane(app, hit->pane);
        Pane& pane = app.terminals.panes[hit->pane];
        pane.selection.reset();
        if (hit->cell) {
            pane.selection = CellSelection{hit->cell->row, hit->cell->col, hit->cell->row, hit->cell->col};
            app.pointer.selecting = pane.id;
        }
        app.screen.needs_frame = true;
        return;
    }
    if (button == 1) {
        if (live_focused(app) && has_selection(app.terminals.panes[app.terminals.focused])) copy_selection(app);
        else paste(app);
    }
}

void route_wheel(App& app, float vertical) {
    if (notes::wheel(app.notes, vertical, app.terminals.modifiers.control, notes_host(app))) return;
    if (app.terminals.modifiers.control && board_wheel_zoom(app, vertical)) return;
    auto hit = hit_at(app, app.pointer.x, app.pointer.y);
    if (!hit) return;
    Pane& pane = app.terminals.panes[hit->pane];
    if (pane.grid.modes.mouse_tracking != term::mouse_tracking::off && !app.terminals.modifiers.shift && hit->cell) {
        if ((app.pointer.wheel_rest > 0) != (vertical > 0)) app.pointer.wheel_rest = 0;
        app.pointer.wheel_rest += vertical;
        while (std::fabs(app.pointer.wheel_rest) >= 1) {
            const bool up = app.pointer.wheel_rest > 0;
            send_report(app, hit->pane,
                        term::mouse_event::make(up ? term::mouse_event::wheel_up : term::mouse_event::wheel_down, 0),
                        *hit->cell);
            app.pointer.wheel_rest += up ? -1 : 1;
        }
        return;
    }
    const float lines = vertical * wheel_rows_per_notch;
    if (pane.grid.alt_screen() && pane.grid.modes.alternate_scroll && !app.terminals.modifiers.shift &&
        pane.grid.modes.mouse_tracking == term::mouse_tracking::off) {
        // A full-screen program without mouse reports scrolls by cursor keys.
        if ((app.pointer.wheel_rest > 0) != (lines > 0)) app.pointer.wheel_rest = 0;
        app.pointer.wheel_rest += lines;
        const char* up = pane.grid.modes.app_cursor_keys ? "\x1bOA" : "\x1b[A";
        const char* down = pane.grid.modes.app_cursor_keys ? "\x1bOB" : "\x1b[B";
        while (std::fabs(app.pointer.wheel_rest) >= 1) {
            const bool towards_older = app.pointer.wheel_rest > 0;
            pane.program.input.write(towards_older ? up : down);
            app.pointer.wheel_rest += towards_older ? -1 : 1;
        }
        return;
    }
    app.pointer.wheel_rest = 0;
    scroll_to(app, hit->pane, pane.scroll_target + lines, true);
}

void leave_shown_view(App& app) {
    app.terminals.find_bar.reset();
    app.terminals.board.card_drag.reset();
    app.terminals.board.pan_drag.reset();
    app.terminals.board.minimap_drag = false;
    app.pointer.tab_drag.reset();
    app.pointer.selecting.reset();
    app.pointer.scroll_drag.reset();
    app.pointer.pending_press.reset();
    app.pointer.reported_cell.reset();
    app.screen.needs_frame = true;
}

void route_focus(App& app, bool focused) {
    if (focused != app.window.focused && live_focused(app) && app.terminals.panes[app.terminals.focused].grid.modes.focus_reports)
        app.terminals.panes[app.terminals.focused].program.input.write(focused ? "\x1b[I" : "\x1b[O");
    // Back at the window: the Git state may have changed where no watch sees.
    if (focused && !app.window.focused) app.project.watch.read_git_again();
    app.window.focused = focused;
    if (focused && app.terminals.focused < app.terminals.panes.size()) app.terminals.panes[app.terminals.focused].attention = false;
    if (!focused) {
        app.pointer.scroll_drag.reset();
        app.pointer.selecting.reset();
        app.pointer.pending_press.reset();
    }
    app.screen.needs_frame = true;
}

}  // namespace app
