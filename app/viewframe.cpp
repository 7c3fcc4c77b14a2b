#include "app/viewframe.h"

#include <algorithm>
#include <cmath>

#include "app/accent.h"
#include "app/canvaslayout.h"
#include "app/project/project.h"
#include "app/hosts/spaces.h"
#include "app/panes/activity.h"
#include "app/app.h"
#include "app/fade.h"
#include "app/board/minimap.h"
#include "app/hosts/manager.h"
#include "app/layout.h"
#include "app/route.h"
#include "app/hosts/zen.h"
#include "app/settingsrows.h"
#include "app/board/strip.h"
#include "app/hosts/tasks.h"
#include "app/hosts/views.h"
#include "app/uilayer.h"
#include "app/panes/zoom.h"
#include "core/names.h"
#include "term/prompt.h"
#include "core/path.h"
#include "plat/autostart.h"
#include "plat/paths.h"
#include "space/views/glyphs.h"
#include "space/views/logpanel.h"
#include "space/agents/managermodel.h"
#include "space/agents/managerview.h"
#include "space/agents/rolesdialog.h"
#include "space/views/settings.h"
#include "space/zen/notchmode.h"

namespace app {

namespace {

// A card's prompt bar, in units: room for the agent's button and its menu.
constexpr float prompt_bar_width = 150;
constexpr float prompt_bar_height = 42;


// How long ago a recent project was opened, in the start page's words.
std::string last_use_text(std::uint64_t opened, std::uint64_t now) {
    if (opened == 0 || opened > now) return {};
    const std::uint64_t days = (now - opened) / 86400;
    if (days == 0) return "Today";
    if (days == 1) return "Yesterday";
    if (days < 30) return std::to_string(days) + " days ago";
    return std::to_string(days / 30) + (days < 60 ? " month ago" : " months ago");
}

// While no project is open and no terminal runs, the space area is the start page.
std::optional<views::StartPageModel> start_page_model(const App& app) {
    if (app.project.open) return std::nullopt;
    for (const Pane& pane : app.terminals.panes)
        if (!pane.closing) return std::nullopt;
    views::StartPageModel model;
    const auto top = px(40, app.window.scale);
    model.rect = {0, top, app.screen.frame_width, std::max(0, app.screen.frame_height - top)};
    const std::uint64_t now = core::unix_now();
    for (const views::RecentEntry& entry : app.project.recent)
        model.recent.push_back({entry.name, entry.path, last_use_text(entry.opened, now), !core::is_folder(entry.path)});
    model.projects_folder = plat::home_dir();
    model.setup_questions = app.settings.derived.setup_questions;
    if (app.project.opening) model.opening = app.project.opening->name;
    return model;
}

PaneActivity pane_activity(const Pane& pane) {
    PaneActivity a;
    a.activity = pane.agent == AgentCode::None ? activity_settled : 0;
    a.has_session = pane.agent_session.has_value();
    a.last_output = pane.last_output;
    a.working = pane.working;
    a.attention = pane.attention;
    return a;
}

// The activity a canvas card shows: a coding agent at work, waiting for
// the user, or resting between prompts; nothing for a plain shell.
views::Activity card_activity(const Pane& pane, Clock::time_point now) {
    if (pane.agent == AgentCode::None && !pane.agent_session) return views::Activity::none;
    if (pane.attention) return views::Activity::waiting;
    if (shows_working_agent(pane_activity(pane), now)) return views::Activity::working;
    return views::Activity::idle;
}

// The Log & Stats panel beside the project's terminals: its place, the
// terminals by activity and the project's session log.
std::optional<views::LogPanelModel> log_panel_model(const App& app) {
    const std::optional<core::Rect> rect = log_panel_rect(app);
    if (!rect) return std::nullopt;
    views::LogPanelModel model;
    model.rect = *rect;
    model.space = project_tab;
    model.open = !app.project.open->pulse_folded;
    model.lines = app.project.space_log;
    const Clock::time_point now = Clock::now();
    for (const Pane& pane : app.terminals.panes) {
        if (pane.closing || pane.group.space) continue;
        switch (card_activity(pane, now)) {
            case views::Activity::working: ++model.working; break;
            case views::Activity::waiting: ++model.waiting; break;
            default: ++model.idle; break;
        }
    }
    return model;
}

std::uint8_t note_state(const Pane& pane) {
    if (core::trim_white_space(pane.note.text).empty()) return views::no_note;
    return pane.note.dirty ? views::note_not_saved : views::note_saved;
}

// "01", "02", ... "100": a pane's place in its view.
std::string number_label(std::size_t position) {
    std::string digits = std::to_string(position + 1);
    return digits.size() < 2 ? "0" + digits : digits;
}

// The title bar's tabs: the project (or the window's own terminals) and
// each open space.
void add_space_tabs(const App& app, views::ViewFlags& f) {
    if (app.project.open) {
        f.tabs.push_back({app.project.open->name, project_tab, !app.views.open.space_view, false, false});
    } else {
        f.tabs.push_back({"Terminals", project_tab, !app.views.open.space_view, false, false});
    }
    for (const views::OpenSpace& space : app.views.open.spaces)
        f.tabs.push_back({space.name, space.id, app.views.open.space_view && app.views.open.active_space == space.id, false, false});
    for (views::TabItem& tab : f.tabs) {
        for (const Pane& pane : app.terminals.panes) {
            const bool here = tab.id == project_tab ? !pane.group.space : pane.group.space == tab.id;
            if (here && pane.attention && !pane.closing) tab.waiting = true;
        }
    }
}

// A tab per page of the project's terminals, named by the numbers of its
// first and last ("01-04" with an en dash, or "09" alone); its id is the
// page's number.
void add_page_tabs(const App& app, views::ViewFlags& f) {
    const std::vector<std::size_t> panes = project_page_panes(app);
    const std::size_t per_page = views::panes_per_page(app.settings.derived.four_per_screen);
    const std::optional<std::size_t> drop_page = page_drop_target(app);
    for (std::size_t first = 0; first < panes.size(); first += per_page) {
        const std::size_t last = std::min(first + per_page, panes.size()) - 1;
        views::TabItem tab;
        tab.name = number_label(first) + (last > first ? "\xE2\x80\x93" + number_label(last) : std::string());
        tab.id = first / per_page;
        tab.drop_target = drop_page == tab.id;
        for (std::size_t k = first; k <= last; ++k) {
            if (panes[k] == app.terminals.focused) tab.active = true;
            if (app.terminals.panes[panes[k]].attention) tab.waiting = tab.page_waiting = true;
        }
        f.tabs.push_back(std::move(tab));
    }
}

std::size_t live_terminals(const App& app) {
    std::size_t live = 0;
    for (const Pane& pane : app.terminals.panes) live += pane.closing ? 0 : 1;
    return live;
}

// Where a card's prompt bar stands, offering a coding agent: at the right
// end of the cursor's row while the shell waits at its prompt (its prompt
// mark is on the cursor's line, no full-screen program runs), the live
// screen is shown and the typing has not reached the bar. None otherwise,
// and none on a card too small to hold it beside the prompt.
std::optional<core::Rect> prompt_bar_rect(const App& app, const Pane& pane, const core::Rect& text) {
    const render::SizedFont* font = app.terminals.pane_fonts.current.pane.get();
    if (!font || font->cell_width <= 0 || font->line_height <= 0) return std::nullopt;
    if (pane.exited || pane.closing || pane.grid.view_offset != 0 || pane.scroll != 0) return std::nullopt;
    if (!term::at_prompt_line(pane.grid)) return std::nullopt;
    const float s = app.window.scale > 0 ? app.window.scale : 1.0f;
    core::Rect bar;
    bar.w = static_cast<std::int32_t>(std::lround(prompt_bar_width * s));
    bar.h = static_cast<std::int32_t>(std::lround(prompt_bar_height * s));
    if (text.w < 2 * bar.w || text.h < 2 * bar.h) return std::nullopt;
    bar.x = text.x + text.w - bar.w;
    const std::int32_t cursor_right = text.x + (pane.grid.x + 1) * font->cell_width;
    if (cursor_right > bar.x) return std::nullopt;
    const std::int32_t row_middle = text.y + pane.grid.y * font->line_height + font->line_height / 2;
    bar.y = std::clamp(row_middle - bar.h / 2, text.y, text.y + text.h - bar.h);
    return bar;
}

// The headers of the cards on screen, as the space view draws them.
void add_card_items(const App& app, views::SpaceInput& space) {
    const std::vector<PaneCard> cards = app_pane_cards(app);
    const std::vector<std::optional<core::Rect>> bands = views_header_bands(app, cards);
    std::vector<std::size_t> view;
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
        if (views::in_shown_view(app.views.open, app.terminals.panes[i].group.space)) view.push_back(i);
    const bool board = board_shown(app);
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!bands[i]) continue;
        const Pane& pane = app.terminals.panes[cards[i].pane];
        const std::size_t position =
            static_cast<std::size_t>(std::find(view.begin(), view.end(), cards[i].pane) - view.begin());
        views::CardItem item;
        item.node = static_cast<std::uint32_t>(pane.id);
        item.header = {bands[i]->x, bands[i]->y, bands[i]->w, bands[i]->h};
        item.opacity = std::clamp(tween_value(pane.fade), 0.0f, 1.0f);
        item.focused = cards[i].pane == app.terminals.focused;
        if (const std::optional<core::Rect> bar = prompt_bar_rect(app, pane, cards[i].text)) {
            item.prompt = true;
            item.prompt_rect = *bar;
        }
        const std::string title = pane_title(pane) + (pane.exited ? " (ended)" : "");
        if (board) {
            std::uint64_t number = position + 1;
            bool collapsed = false;
            for (const PaneNode& entry : app.project.nodes)
                if (entry.pane_id == pane.id) {
                    if (entry.node.n) number = entry.node.n;
                    collapsed = entry.node.collapsed;
                }
            item.kind = collapsed ? views::CardKind::collapsed : views::CardKind::expanded;
            item.name = title;
            item.icon = pane.agent != AgentCode::None ? views::glyph::agent : views::glyph::terminal;
            item.number = number;
            item.activity = card_activity(pane, now);
        } else {
            item.kind = views::CardKind::grid_panel;
            item.display_name = number_label(position) + "  " + title;
            item.folder = pane.grid.folder.value_or(pane.start_folder.value_or(""));
            item.working = pane.working && !pane.attention;
            item.notes_button = true;
            item.notes_state = note_state(pane);
            item.notes_open = notes::shows_pane(app.notes, pane.id);
        }
        space.cards.push_back(std::move(item));
    }
}

// A space on screen: its grid header in the frame's header strip, and the
// board's notice while its Canvas layout is picked.
void add_space_header(const App& app, views::SpaceInput& space) {
    if (app_top_band(app) != TopBand::space_header || !app.ui.view.ui) return;
    const core::Rect strip = space_header_strip(app.screen.frame_width, app.screen.frame_height, app.window.scale);
    const bool canvas = space_canvas_shown(app);
    space.grid_header = {{strip.x, strip.y, strip.w, strip.h}, canvas ? 1 : 0,
                         static_cast<std::uint8_t>(views::space_has_room(app.views.open, space_panes(app.terminals.panes)) ? 1 : 0)};
    if (canvas) {
        const core::Rect area = pane_content_rect(app);
        space.empty_rect = {area.x, area.y, area.w, area.h};
        space.empty_kind = 2;
    }
}

// The add-node button's model from the roles, the coding agent that is
// installed and the panes; none while the terminals are not shown.
std::optional<views::AddNodeModel> terminals_add_node(const App& app) {
    if (!tasks::terminals_page_shown(app.tasks.page, app.tasks.work, project_in_view(app))) return std::nullopt;
    agents::AddNodePlace place;
    place.width = app.screen.frame_width;
    place.scale = app.window.scale;
    const bool codex = app.settings.derived.agent == CodingAgent::Codex;
    if (app.tasks.work.tools.located[codex ? 1 : 0]) place.agent = codex ? "Codex" : "Claude Code";
    std::size_t live = 0;
    for (const Pane& pane : app.terminals.panes) live += pane.closing ? 0 : 1;
    place.can_add = live < max_restored_terminals;
    return agents::terminals_add_node(app.project.roles, place);
}

// The reads of the open project the status row's "Indexing" counts: its
// file list, its languages, the scan's lists and routes, and the code map.
constexpr std::uint8_t indexing_parts = 5;

// The server box's size in units: room for the upcoming environment's badge,
// its wrapped text and "Back to Local".
constexpr float server_box_width = 380, server_box_height = 340;

}  // namespace

std::optional<views::StatusModel> status_model(const App& app) {
    const std::optional<core::Rect> row = status_row_rect(app);
    if (!row) return std::nullopt;
    views::StatusModel status;
    status.row = *row;
    const scan::StackState& stack = app.stack;
    const std::uint8_t running = static_cast<std::uint8_t>(
        stack.file_index_reading + stack.languages_reading + (stack.scan.pending != 0 && stack.scan.lists_pending) +
        (stack.scan.pending != 0 && stack.scan.routes_pending) + app.code_map.running);
    if (running > 0)
        status.progress = views::StatusProgress{"Indexing", static_cast<std::uint8_t>((indexing_parts - running) * 100 / indexing_parts)};
    views::LanguageSummary summary;
    if (stack.languages) {
        summary.read = true;
        summary.files = stack.languages->file_count;
        summary.folders = stack.languages->folder_count;
        for (const scan::LanguageShare& language : stack.languages->languages)
            summary.languages.push_back({language.name, language.bytes, language.colour});
    }
    status.languages = std::move(summary);
    // While the chosen environment is Staging or Prod, the box beside the row
    // stands over the panes' lower right corner, above the row.
    if (app.project.open && (app.db.environment == 1 || app.db.environment == 2)) {
        const core::Rect area = app_pane_area(app);
        const std::int32_t right = std::min(area.x + area.w, row->x + row->w);
        const std::int32_t w = std::min(px(server_box_width, app.window.scale), std::max(right - area.x, 0));
        const std::int32_t h = std::min(px(server_box_height, app.window.scale), std::max(area.h, 0));
        status.server_box = w > 0 && h > 0;
        status.server = {right - w, area.y + area.h - h, w, h};
        status.environment = app.db.environment;
    }
    return status;
}

std::optional<Clock::time_point> next_card_activity_change(const App& app, Clock::time_point now) {
    if (!board_shown(app) || !app.ui.view.ui) return std::nullopt;
    std::vector<PaneActivity> panes;
    for (const Pane& pane : app.terminals.panes)
        if (views::in_shown_view(app.views.open, pane.group.space) && !pane.closing) panes.push_back(pane_activity(pane));
    // Only what lies ahead: a badge that has gone off was drawn so.
    const Clock::time_point none = Clock::time_point::max();
    const Clock::time_point next = next_activity_deadline(panes, now + stale_deadline, none);
    return next == none ? std::nullopt : std::optional(next);
}

std::vector<std::optional<core::Rect>> views_header_bands(const App& app, const std::vector<PaneCard>& cards) {
    std::vector<std::optional<core::Rect>> bands(cards.size());
    if (!app.ui.view.ui || tasks::task_page_shown(app.tasks.page, app.tasks.work, project_in_view(app))) return bands;
    const core::Rect content = pane_content_rect(app);
    // The minimap lies over the board, and the note card over the panes: a
    // header under either is theirs.
    const std::optional<Minimap> map = board_minimap(app);
    const std::optional<core::Rect> note = note_card_place(app);
    const auto meet = [](const core::Rect& a, const core::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (app.terminals.panes[cards[i].pane].closing) continue;
        bands[i] = card_header_band(cards, i, content, app.window.scale);
        const core::Rect* b = bands[i] ? &*bands[i] : nullptr;
        if (b && ((map && meet(*b, map->frame)) || (note && meet(*b, *note)))) bands[i].reset();
    }
    return bands;
}

bool is_web_link(std::string_view link) {
    auto starts = [&](std::string_view scheme) {
        if (link.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(link[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

views::FrameInput frame_input(const App& app) {
    views::FrameInput in;
    in.client_width = app.screen.frame_width;
    in.client_height = app.screen.frame_height;
    in.scale = app.window.scale;
    const core::TerminalPalette p = shown_palette(app.settings);
    // A chosen accent colours the views' cursor too.
    const std::uint32_t cursor = accent_colour(app.settings.choices[accent_row]) ? p.accent : p.cursor;
    in.colours = {p.background, p.foreground, cursor, p.selection, p.ui_background, p.header_background,
                  p.ui_foreground, p.border, p.accent, p.on_accent, p.muted, p.green};

    views::ViewFlags& f = in.flags;
    // The project's terminals past one page: a tab per page, and the switch
    // to the spaces beside them. Otherwise the project and its spaces are
    // the title bar's tabs.
    if (!app.views.open.space_view && page_tabs_offered(app)) {
        f.view = 0;
        f.view_switch_offered = true;
        add_page_tabs(app, f);
        f.can_add = live_terminals(app) < max_restored_terminals;
    } else {
        f.view = 1;
        add_space_tabs(app, f);
        f.can_add = app.views.open.spaces.size() < views::max_open_spaces;
    }
    f.terminals_per_window = app.settings.derived.four_per_screen ? 1 : 0;
    f.paging = app.settings.derived.slider_paging ? 1 : 0;
    f.theme_names = {"Light", "Dark", "Friendly"};
    f.theme = static_cast<std::uint32_t>(app.settings.theme);
    f.zoom_percent = static_cast<std::uint32_t>(zoom_factor(app.terminals.zoom_step) * 100 + 0.5f);
    f.can_zoom_in = std::size_t{app.terminals.zoom_step} + 1 < zoom_factors.size();
    f.can_zoom_out = app.terminals.zoom_step > 0 ? 1 : 0;
    f.not_saved = app.project.save_problem;
    // The environment switch stands in the title bar while the database page
    // is open: the environment is where that page reads and writes. (Shown on
    // every page, it covered the Eco switch in a title bar of 1280.)
    if (app.project.open && app.db.workspace) f.environment = app.db.environment;
    f.maximised = app.ui.view.maximized && *app.ui.view.maximized;
    f.preferred_agent = app.settings.derived.agent == CodingAgent::Codex ? 1 : 0;
    // The agent menus offer Install or the agent by what the last search found.
    f.claude_installed = app.tasks.work.tools.located[0].has_value();
    f.codex_installed = app.tasks.work.tools.located[1].has_value();
    f.zen_available = true;
    f.zen_on = app.zen.mode;
    // The hooks are Claude Code's: the menu offers them once it is found.
    f.hooks_item_offered = f.claude_installed;
    f.hooks_installed = app.settings.choices[idle_glow_hooks_row] == 0;
    // The settings dialog offers the set-up questions as config.toml holds them.
    f.ask_setup = app.settings.derived.setup_questions ? 1 : 0;
    f.setup_wording = !app.settings.derived.setup_wording ? 2
                      : *app.settings.derived.setup_wording == SetupWording::Technical ? 1 : 0;
    f.show_window_offered = !app.zen.has_tray && app.window.placement.compact;
    if (auto start = start_page_model(app)) {
        f.start_page = true;
        in.space.emplace();
        in.space->start = std::move(*start);
    } else {
        views::SpaceInput space;
        add_card_items(app, space);
        if (!tasks::task_page_shown(app.tasks.page, app.tasks.work, project_in_view(app)) && !board_shown(app))
            space.strip = strip_model(app_card_inputs(app), pane_content_rect(app), app.terminals.panes);
        add_space_header(app, space);
        space.status = status_model(app);
        space.log = log_panel_model(app);
        if (space.log) {
            in.log_panel = views::LogPanel{space.log->rect, std::uint8_t(space.log->open ? 1 : 0)};
            // A line that lands changes what the frame shows.
            if (const quorl::LogBuffer* lines = space.log->lines.get())
                for (std::size_t i = 0; auto line = lines->line(i); ++i)
                    in.log_lines.push_back({std::string(line->text), lines->first_number() + i});
            const views::LogPanelModel& m = *space.log;
            in.log_lines.push_back({views::activity_counts(m.working, m.waiting, m.idle), 0});
        }
        if (!space.cards.empty() || space.strip.state != 2 || space.grid_header.can_add != 2 || space.status || space.log)
            in.space = std::move(space);
    }
    // The Manager chat of the shown session, beside the terminals or the page.
    f.manager_offered = app.project.open.has_value();
    if (views::ManagerChatModel chat = agents::manager_chat_model(app.manager, manager_context(app), manager_chat_rect(app));
        chat.agent_state != 2) {
        f.manager_open = true;
        if (!in.space) in.space.emplace();
        in.space->manager = std::move(chat);
        in.space->manager_chat = agents::place_manager_chat;
    }
    if (auto add = terminals_add_node(app)) {
        if (!in.space) in.space.emplace();
        in.space->add_node = std::move(*add);
    }
    // The project's own terminals tile or lie on the board, as the user picks.
    f.layout_switch_allowed = app.project.open && !app.views.open.space_view &&
                              !tasks::task_page_shown(app.tasks.page, app.tasks.work, project_in_view(app));
    f.layout = board_shown(app) ? 1 : 0;
    // The settings rows: text size, line height, letter spacing, start-up and
    // notch, then what the close button does (the sheet's "More").
    const std::vector<std::uint64_t> order(std::begin(settings_sheet_order), std::end(settings_sheet_order));
    std::vector<SettingsRow> rows = settings_rows(order, app.settings.choices);
    rows.push_back({std::string(row_label(close_button_row)), row_options(close_button_row), close_button_row,
                    app.settings.choices[close_button_row]});
    for (const SettingsRow& row : rows) {
        const bool autostart = row.index == start_with_system_row;
        f.setting_kinds.push_back(static_cast<std::uint32_t>(row.index));
        f.setting_titles.push_back(autostart ? std::string(plat::autostart_title()) : row.label);
        f.setting_options.push_back(row.options);
        f.setting_values.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(row.current, 255)));
        f.setting_hints.push_back(autostart ? std::string(plat::autostart_hint())
                                            : std::string(views::setting_hint(row.index)));
    }
    return in;
}

}  // namespace app
