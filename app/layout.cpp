#include "app/layout.h"

#include <algorithm>

#include "app/app.h"
#include "app/canvaslayout.h"
#include "app/hosts/notes.h"
#include "app/record.h"
#include "app/records.h"
#include "app/hosts/manager.h"
#include "app/panes/cards.h"
#include "app/panes/pane.h"
#include "app/panes/panepointer.h"
#include "space/agents/managerpanel.h"
#include "space/notes/notecard.h"
#include "space/tasks/state.h"
#include "space/views/logpanel.h"
#include "space/views/spaces.h"
#include "space/zen/floats.h"
#include "term/reflow.h"

namespace app {

namespace {

constexpr float status_row_gap = 8;  // between the panes and the status row

tasks::ColumnOrder page_columns(const ColumnOrder& order) {
    return {tasks::ColumnKind(order[0]), tasks::ColumnKind(order[1]), tasks::ColumnKind(order[2])};
}

core::Rect below_header(const core::Rect& card, float scale) {
    const std::int32_t header = std::min(px(card_header_height, scale), std::max(card.h, 0));
    return {card.x, card.y + header, card.w, card.h - header};
}

}  // namespace

std::optional<core::Rect> manager_chat_rect(const App& app) {
    return agents::manager_chat_rect(app.manager, manager_context(app),
                                     content_rect(app.screen.frame_width, app.screen.frame_height, app.window.scale), app.window.scale);
}

namespace {

// The pane area less the chat's column, before the Log & Stats panel takes its share.
core::Rect left_of_chat(const App& app) {
    core::Rect content = app_pane_area(app);
    if (auto chat = manager_chat_rect(app))
        content.w = std::max(0, agents::left_of_manager_chat(*chat, app.window.scale) - content.x);
    return content;
}

}  // namespace

std::optional<core::Rect> log_panel_rect(const App& app) {
    if (!app.project.open || !tasks::terminals_page_shown(app.tasks.page, app.tasks.work, project_in_view(app)))
        return std::nullopt;
    const core::Rect room = left_of_chat(app);
    const float scale = app.window.scale;
    const std::int32_t w = std::min(px(app.project.open->pulse_width, scale), std::max(room.w, 0));
    const std::int32_t full = std::max(room.h, 0);
    const std::int32_t h = app.project.open->pulse_folded ? std::min(px(views::log_header_height, scale), full) : full;
    if (w <= 0 || h <= 0) return std::nullopt;
    return core::Rect{room.x + room.w - w, room.y, w, h};
}

core::Rect pane_content_rect(const App& app) {
    core::Rect content = left_of_chat(app);
    // The panel keeps its column while folded, so folding it does not
    // resize every terminal beside it.
    if (auto panel = log_panel_rect(app))
        content.w = std::max(0, panel->x - px(log_panel_gap, app.window.scale) - content.x);
    return content;
}

std::int32_t page_width(const App& app) {
    if (auto chat = manager_chat_rect(app)) return std::max(0, agents::left_of_manager_chat(*chat, app.window.scale));
    return app.screen.frame_width;
}

core::Rect notes_area(const App& app) {
    if (app.notes.panel.pane)
        if (const auto index = pane_index(app.terminals.panes, *app.notes.panel.pane))
            for (const PaneCard& card : app_pane_cards(app))
                if (card.pane == *index) return below_header(card.card, app.window.scale);
    return below_header(pane_content_rect(app), app.window.scale);
}

std::optional<core::Rect> note_card_place(const App& app) {
    if (!app.notes.panel.open) return std::nullopt;
    return notes::note_card_rect(notes_area(app));
}

bool project_in_view(const App& app) { return app.project.open.has_value() && !app.views.open.space_view; }

tasks::PageWindow page_window(const App& app) {
    tasks::PageWindow window;
    window.project_in_view = project_in_view(app);
    window.scale = app.window.scale;
    window.width = page_width(app);
    window.height = app.screen.frame_height;
    window.chat_open = manager_chat_rect(app).has_value();
    window.columns = page_columns(app.settings.derived.columns);
    return window;
}

TopBand app_top_band(const App& app) {
    if (tasks::terminals_page_shown(app.tasks.page, app.tasks.work, project_in_view(app))) return TopBand::terminals_bar;
    if (app.views.open.space_view && app.views.open.active_space)
        for (const views::OpenSpace& space : app.views.open.spaces)
            if (space.id == *app.views.open.active_space) return TopBand::space_header;
    return TopBand::none;
}

std::optional<core::Rect> status_row_rect(const App& app) {
    if (!tasks::terminals_page_shown(app.tasks.page, app.tasks.work, project_in_view(app))) return std::nullopt;
    const core::Rect area = pane_area(app.screen.frame_width, app.screen.frame_height, app.window.scale, app_top_band(app));
    const std::int32_t h = std::min(px(status_row_units, app.window.scale), std::max(area.h, 0));
    core::Rect row{area.x, area.y + area.h - h, area.w, h};
    if (auto chat = manager_chat_rect(app))
        row.w = std::max(0, agents::left_of_manager_chat(*chat, app.window.scale) - row.x);
    return row;
}

core::Rect app_pane_area(const App& app) {
    core::Rect area = pane_area(app.screen.frame_width, app.screen.frame_height, app.window.scale, app_top_band(app));
    if (auto row = status_row_rect(app)) area.h = std::max(0, row->y - px(status_row_gap, app.window.scale) - area.y);
    return area;
}

bool space_canvas_shown(const App& app) {
    if (!app.views.open.space_view || !app.views.open.active_space) return false;
    for (const views::OpenSpace& space : app.views.open.spaces)
        if (space.id == *app.views.open.active_space) return space.canvas;
    return false;
}

CardInputs app_card_inputs(const App& app) {
    CardInputs in;
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
        if (views::in_shown_view(app.views.open, app.terminals.panes[i].group.space)) in.view_panes.push_back(i);
    if (app.terminals.focused < app.terminals.panes.size()) in.focused = app.terminals.focused;
    in.four_per_screen = app.settings.derived.four_per_screen;
    in.slider_paging = app.settings.derived.slider_paging;
    in.slider_position = app.terminals.slider_position;
    in.scale = app.window.scale;
    in.canvas_layout = space_canvas_shown(app);
    return in;
}

std::vector<std::size_t> project_page_panes(const App& app) {
    std::vector<std::size_t> panes;
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
        if (!app.terminals.panes[i].group.space && !app.terminals.panes[i].closing) panes.push_back(i);
    return panes;
}

bool page_tabs_offered(const App& app) {
    if (app.settings.derived.slider_paging || (app.terminals.board.shown && app.project.open)) return false;
    return project_page_panes(app).size() > views::panes_per_page(app.settings.derived.four_per_screen);
}

std::vector<PaneCard> app_pane_cards(const App& app) {
    // On the board the cards lie where they were put; in the grid they tile.
    if (board_shown(app)) return board_cards(app);
    return pane_cards(app_card_inputs(app), pane_content_rect(app));
}

bool fit_terminals(App& app) {
    if (!app.terminals.pane_fonts.current.pane) return false;
    bool changed = false;
    // On the board a terminal follows its card at zoom 1, in the font of
    // zoom 1, so zooming the board changes how it looks, not its size.
    const bool board = board_shown(app) && app.terminals.pane_fonts.base_cell_width > 0 && app.terminals.pane_fonts.base_cell_height > 0;
    const std::int32_t cell_width = board ? app.terminals.pane_fonts.base_cell_width : app.terminals.pane_fonts.current.pane->cell_width;
    const std::int32_t cell_height = board ? app.terminals.pane_fonts.base_cell_height : app.terminals.pane_fonts.current.pane->line_height;
    for (const PaneCard& card : board ? board_fit_cards(app) : app_pane_cards(app)) {
        auto size = fitted_grid(card.text, cell_width, cell_height);
        if (!size) continue;
        Pane& pane = app.terminals.panes[card.pane];
        if (pane.grid.cols == size->cols && pane.grid.rows == size->rows) continue;
        if (zen::shown_in_float(app.zen, pane.id)) continue;  // its float sizes it
        record_pane_output(pane.id, resize_marker(static_cast<std::uint32_t>(size->cols),
                                                  static_cast<std::uint32_t>(size->rows)));
        term::grid_resize(pane.grid, size->cols, size->rows);
        pane.selection.reset();
        pane.program.console.resize(static_cast<std::uint32_t>(std::min(size->cols, max_console_cells)),
                                    static_cast<std::uint32_t>(std::min(size->rows, max_console_cells)));
        changed = true;
    }
    notes::keep_focus(app.notes, notes_host(app));
    app.screen.needs_frame = true;
    return changed;
}

}  // namespace app
