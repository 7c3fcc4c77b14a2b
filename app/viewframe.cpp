#include "app/viewframe.h"

#include <algorithm>

#include "app/actions.h"
#include "app/panes/activity.h"
#include "app/panes/agentpanes.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/fade.h"
#include "app/board/minimap.h"
#include "app/manager.h"
#include "app/managerpanel.h"
#include "app/hosts/zen.h"
#include "app/pickers.h"
#include "app/rolesdialog.h"
#include "app/work.h"
#include "app/settingsrows.h"
#include "app/panes/shellkind.h"
#include "app/board/strip.h"
#include "app/taskpage.h"
#include "app/uilayer.h"
#include "app/panes/zoom.h"
#include "core/names.h"
#include "core/path.h"
#include "core/workspace.h"
#include "plat/autostart.h"
#include "plat/open.h"
#include "plat/paths.h"
#include "plat/window.h"
#include "space/agents/tools.h"
#include "space/views/glyphs.h"
#include "space/views/mainbuild.h"
#include "space/views/settings.h"
#include "space/zen/notchmode.h"

namespace app {

namespace {

template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

constexpr std::string_view index_task_text =
    "Write index.md at the project's root: a map of the project every agent can read first. Name its parts, "
    "where each one lives and how they fit together.";

// The project's tab: ids of spaces start at 1, so 0 is free for it.
constexpr std::uint64_t project_tab = 0;

void run_command(App& app, AppCommand c) { dispatch_command(app, app.project, app.views, c); }

void run_action(App& app, const PaneAction& a) {
    if (auto problem = apply_action(app, app.project, app.views, a)) show_toast(app, *problem, "", 4);
}

void zoom_to(App& app, std::uint8_t step) { set_zoom_step(app, step); }

// The folder the folder search starts in for a new space: beside the
// project, else the home folder.
std::string space_search_start(const App& app) {
    if (app.project.open) {
        const auto parent = core::path_from_utf8(app.project.open->folder).parent_path();
        if (!parent.empty()) return core::path_to_utf8(parent);
    }
    return plat::home_dir();
}

void open_folder(App& app, const views::act::OpenFolder& open) {
    if (open.target == views::new_space_target) {
        core::Space space;
        space.name = core::path_to_utf8(core::path_from_utf8(open.path).filename());
        if (space.name.empty()) space.name = open.path;
        space.dir = open.path;
        if (auto problem = open_saved_space(app, app.views, space)) show_toast(app, *problem, "", 3);
        return;
    }
    // A pane's folder: its shell changes to it, in the shell's own words.
    for (Pane& pane : app.panes)
        if (pane.id == open.target && !pane.closing) pane.program.input.write(cd_command(app.derived.shell, open.path));
}

void save_space_tab(App& app, std::uint64_t id) {
    // A space is saved with its terminals and their notes; the project tab
    // by its name and folder.
    std::string name;
    std::expected<std::optional<std::string>, std::string> saved;
    if (id == project_tab) {
        if (!app.project.open) return;
        core::Space space;
        space.name = name = app.project.open->name;
        space.dir = app.project.open->folder;
        saved = core::write_spaces(app.project.settings_dir, app.spaces, std::move(space));
    } else if (const OpenSpace* open = find_space(app.views, id)) {
        name = open->name;
        saved = save_space(app, app.views, app.project.settings_dir, id);
    } else {
        return;
    }
    if (!saved) show_toast(app, "The space was not saved", saved.error(), 4);
    else if (*saved) show_toast(app, "Space saved", **saved, 3);
    else show_toast(app, "Space saved", name, 2);
}

// The live pane of a terminal id.
std::optional<std::size_t> live_pane(const App& app, std::uint64_t node) {
    auto index = pane_index(app, node);
    if (index && app.panes[*index].closing) return std::nullopt;
    return index;
}

agents::AgentKind agent_kind_of(std::uint32_t agent) {
    return agent == 1 ? agents::AgentKind::Codex : agents::AgentKind::ClaudeCode;
}

// The install runs in a terminal that shows its progress; otherwise the agent
// opens in a new terminal. Both go through the one agent start, which checks
// whether the tool is there and makes the choice the default.
void open_agent(App& app, std::uint32_t agent, bool install) {
    constexpr std::uint64_t open_new_pane = 2;
    start_agent(app, install ? 0 : open_new_pane, 0, agent_kind_of(agent));
}

// The views' note commands in the notes panel's own numbering: the three
// styles are one toggle with the style as its value.
std::optional<action::NoteCommand> note_command_of(const views::act::NoteFormat& f) {
    switch (f.command) {
        case 0: case 1: case 2: return action::NoteCommand{0, f.command};
        case 3: return action::NoteCommand{2, 0};
        case 4: return action::NoteCommand{3, 0};
        case 5: return action::NoteCommand{1, f.argument};
        case 6: return action::NoteCommand{4, 0};
        default: return std::nullopt;
    }
}

// A backlog task that has an agent write the map of the project that every
// agent reads first.
void add_index_task(App& app) {
    if (!app.project.open || !app.work.project) {
        show_toast(app, "No project is open", "The task goes to a project's backlog: open one first.", 3);
        return;
    }
    tasks::add_task(app.work.store, tasks::TaskKind::Feature, index_task_text, false, {}, std::nullopt,
                    core::unix_now());
    tasks::save_tasks(app.work, work_host(app, app.project));
    show_toast(app, "Task added", "Write index.md: it waits in the backlog.", 2);
}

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
    for (const Pane& pane : app.panes)
        if (!pane.closing) return std::nullopt;
    views::StartPageModel model;
    const auto top = px(40, app.ui_scale);
    model.rect = {0, top, app.frame_width, std::max(0, app.frame_height - top)};
    const std::uint64_t now = core::unix_now();
    for (const RecentEntry& entry : app.project.recent)
        model.recent.push_back({entry.name, entry.path, last_use_text(entry.opened, now), !core::is_folder(entry.path)});
    model.projects_folder = plat::home_dir();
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

std::uint8_t note_state(const Pane& pane) {
    if (core::trim_white_space(pane.note.text).empty()) return views::no_note;
    return pane.note.dirty ? views::note_not_saved : views::note_saved;
}

// "01", "02", ... "100": a pane's place in its view.
std::string number_label(std::size_t position) {
    std::string digits = std::to_string(position + 1);
    return digits.size() < 2 ? "0" + digits : digits;
}

// The headers of the cards on screen, as the space view draws them.
void add_card_items(const App& app, views::SpaceInput& space) {
    const std::vector<PaneCard> cards = app_pane_cards(app);
    const std::vector<std::optional<core::Rect>> bands = views_header_bands(app, cards);
    std::vector<std::size_t> view;
    for (std::size_t i = 0; i < app.panes.size(); ++i)
        if (in_shown_view(app, app.panes[i])) view.push_back(i);
    const bool board = board_shown(app);
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!bands[i]) continue;
        const Pane& pane = app.panes[cards[i].pane];
        const std::size_t position =
            static_cast<std::size_t>(std::find(view.begin(), view.end(), cards[i].pane) - view.begin());
        views::CardItem item;
        item.node = static_cast<std::uint32_t>(pane.id);
        item.header = {bands[i]->x, bands[i]->y, bands[i]->w, bands[i]->h};
        item.opacity = std::clamp(tween_value(pane.fade), 0.0f, 1.0f);
        item.focused = cards[i].pane == app.focused;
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
            item.notes_open = app.notes.open && app.notes.pane == pane.id;
        }
        space.cards.push_back(std::move(item));
    }
}

// A space on screen: its grid header in the frame's header strip, and the
// board's notice while its Canvas layout is picked.
void add_space_header(const App& app, views::SpaceInput& space) {
    if (app_top_band(app) != TopBand::space_header || !app.view.ui) return;
    const core::Rect strip = space_header_strip(app.frame_width, app.frame_height, app.ui_scale);
    const bool canvas = space_canvas_shown(app);
    space.grid_header = {{strip.x, strip.y, strip.w, strip.h}, canvas ? 1 : 0,
                         static_cast<std::uint8_t>(space_has_room(app, app.views) ? 1 : 0)};
    if (canvas) {
        const core::Rect area = pane_content_rect(app);
        space.empty_rect = {area.x, area.y, area.w, area.h};
        space.empty_kind = 2;
    }
}

}  // namespace

std::optional<Clock::time_point> next_card_activity_change(const App& app, Clock::time_point now) {
    if (!board_shown(app) || !app.view.ui) return std::nullopt;
    std::vector<PaneActivity> panes;
    for (const Pane& pane : app.panes)
        if (in_shown_view(app, pane) && !pane.closing) panes.push_back(pane_activity(pane));
    // Only what lies ahead: a badge that has gone off was drawn so.
    const Clock::time_point none = Clock::time_point::max();
    const Clock::time_point next = next_activity_deadline(panes, now + stale_deadline, none);
    return next == none ? std::nullopt : std::optional(next);
}

std::vector<std::optional<core::Rect>> views_header_bands(const App& app, const std::vector<PaneCard>& cards) {
    std::vector<std::optional<core::Rect>> bands(cards.size());
    if (!app.view.ui || task_page_shown(app)) return bands;
    const core::Rect content = pane_content_rect(app);
    // The minimap lies over the board: a header under it is the frame's.
    const std::optional<Minimap> map = board_minimap(app);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (app.panes[cards[i].pane].closing) continue;
        bands[i] = card_header_band(cards, i, content, app.ui_scale);
        const core::Rect* b = bands[i] ? &*bands[i] : nullptr;
        if (b && map && map->frame.x < b->x + b->w && b->x < map->frame.x + map->frame.w &&
            map->frame.y < b->y + b->h && b->y < map->frame.y + map->frame.h)
            bands[i].reset();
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
    in.client_width = app.frame_width;
    in.client_height = app.frame_height;
    in.scale = app.ui_scale;
    const core::TerminalPalette& p = app.palettes[static_cast<std::size_t>(app.theme)];
    in.colours = {p.background, p.foreground, p.cursor, p.selection, p.ui_background, p.header_background,
                  p.ui_foreground, p.border, p.accent, p.on_accent, p.muted, p.green};

    views::ViewFlags& f = in.flags;
    // The project and its spaces are the title bar's tabs.
    f.view = 1;
    if (app.project.open) {
        f.tabs.push_back({app.project.open->name, project_tab, !app.views.space_view, false, false});
    } else {
        f.tabs.push_back({"Terminals", project_tab, !app.views.space_view, false, false});
    }
    for (const OpenSpace& space : app.views.spaces)
        f.tabs.push_back({space.name, space.id, app.views.space_view && app.views.active_space == space.id, false, false});
    for (views::TabItem& tab : f.tabs) {
        for (const Pane& pane : app.panes) {
            const bool here = tab.id == project_tab ? !pane.group.space : pane.group.space == tab.id;
            if (here && pane.attention && !pane.closing) tab.waiting = true;
        }
    }
    f.can_add = app.views.spaces.size() < max_open_spaces;
    f.terminals_per_window = app.derived.four_per_screen ? 1 : 0;
    f.paging = app.derived.slider_paging ? 1 : 0;
    f.theme_names = {"Light", "Dark", "Friendly"};
    f.theme = static_cast<std::uint32_t>(app.theme);
    f.zoom_percent = static_cast<std::uint32_t>(zoom_factor(app.zoom_step) * 100 + 0.5f);
    f.can_zoom_in = std::size_t{app.zoom_step} + 1 < zoom_factors.size();
    f.can_zoom_out = app.zoom_step > 0 ? 1 : 0;
    f.not_saved = app.project.save_problem;
    f.maximised = app.view.maximized && *app.view.maximized;
    f.preferred_agent = app.derived.agent == CodingAgent::Codex ? 1 : 0;
    f.zen_available = true;
    f.zen_on = app.zen.mode;
    f.show_window_offered = !app.zen.has_tray && app.placement.compact;
    if (auto start = start_page_model(app)) {
        in.space.emplace();
        in.space->start = std::move(*start);
    } else {
        views::SpaceInput space;
        add_card_items(app, space);
        if (!task_page_shown(app)) space.strip = strip_model(app);
        add_space_header(app, space);
        if (!space.cards.empty() || space.strip.state != 2 || space.grid_header.can_add != 2)
            in.space = std::move(space);
    }
    // The Manager chat of the shown session, beside the terminals or the page.
    f.manager_offered = app.project.open.has_value();
    if (views::ManagerChatModel chat = manager_chat_model(app); chat.agent_state != 2) {
        f.manager_open = true;
        if (!in.space) in.space.emplace();
        in.space->manager = std::move(chat);
    }
    if (auto add = terminals_add_node(app)) {
        if (!in.space) in.space.emplace();
        in.space->add_node = std::move(*add);
    }
    // The project's own terminals tile or lie on the board, as the user picks.
    f.layout_switch_allowed = app.project.open && !app.views.space_view && !task_page_shown(app);
    f.layout = board_shown(app) ? 1 : 0;
    // The settings rows: text size, line height, letter spacing, start-up and notch.
    const std::vector<std::uint64_t> order(std::begin(settings_sheet_order), std::end(settings_sheet_order));
    for (const SettingsRow& row : settings_rows(order, app.choices)) {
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

void apply_overlay_action(App& app, const views::OverlayAction& a) {
    namespace act = views::act;
    std::visit(
        overloaded{
            [&](const act::WindowRequest& r) {
                switch (r.code) {
                    case 0: plat::begin_window_drag(app.main_window); break;
                    case 1: run_action(app, action::Minimize{}); break;
                    case 2: run_action(app, action::ToggleMaximize{}); break;
                    case 3: app.close_requested = true; break;
                    default: break;
                }
            },
            [&](const act::SetTheme& t) { run_action(app, action::SetTheme{static_cast<int>(std::min(t.index, 2u))}); },
            [&](const act::SwitchView& v) {
                if (v.index == 0) run_command(app, command::ShowProject{});
            },
            [&](const act::SetTerminalsPerWindow& p) { run_action(app, action::SetPerWindow{p.index == 1}); },
            [&](const act::SetPaging& p) { run_action(app, action::SetPaging{p.index == 1}); },
            [&](const act::ShowPage& p) { run_action(app, action::ShowPage{static_cast<std::size_t>(p.id)}); },
            [&](const act::ShowSpace& s) {
                if (s.id == project_tab) run_command(app, command::ShowProject{});
                else run_command(app, command::ShowSpace{s.id});
            },
            [&](const act::SaveSpaceTab& s) { save_space_tab(app, s.id); },
            [&](const act::LoadSpace& l) {
                run_command(app, command::OpenSavedSpacesPopup{{l.rect.x, l.rect.y, l.rect.w, l.rect.h}, {}});
            },
            [&](const act::CloseSpace& s) {
                if (s.id == project_tab) run_command(app, command::CloseProject{});
                else run_command(app, command::CloseSpace{s.id});
            },
            [&](const act::RenameSpace& r) {
                if (r.id == project_tab) run_command(app, command::RenameProject{r.name});
                else run_command(app, command::RenameSpace{r.name, r.id});
            },
            [&](const act::RenameWorkspace& r) { run_command(app, command::RenameProject{r.name}); },
            [&](const act::RenameTerminal& r) {
                for (std::size_t i = 0; i < app.panes.size(); ++i)
                    if (app.panes[i].id == r.node) run_command(app, command::RenamePane{i, r.name});
            },
            [&](const act::SaveWorkspace&) {
                if (!app.project.open) return;
                save_workspace_command(app, app.project);
                // Saved only when the write went through: the problem is gone.
                if (!app.project.save_problem) show_toast(app, "Workspace saved", "", 2);
                else show_toast(app, "Still can't save the workspace", *app.project.save_problem, 4);
            },
            [&](const act::SetSettingChoice& s) { run_action(app, action::SetSetting{s.kind, s.index}); },
            [&](const act::SaveApiKey& k) {
                // Sealed in the settings folder; the key itself is never shown or logged.
                const auto kind = k.agent == 1 ? agents::AgentKind::Codex : agents::AgentKind::ClaudeCode;
                agents::KeySaved saved = agents::save_agent_key(kind, k.key);
                show_toast(app, saved.title, saved.text, saved.saved ? 2 : 4);
            },
            [&](const act::LoadFolder&) { run_command(app, command::OpenSpaceFolder{}); },
            [&](const act::OpenLayout&) { run_command(app, command::OpenLayout{}); },
            [&](const act::SaveWorkspaceAs&) { run_command(app, command::SaveLayoutAs{}); },
            [&](const act::CloseWorkspace&) { run_command(app, command::CloseProject{}); },
            [&](const act::ChooseFolder&) {
                views::open_folder_search(app.overlay, views::new_space_target, space_search_start(app));
            },
            [&](const act::NewTerminal&) { run_action(app, action::NewTerminal{}); },
            [&](const act::ToggleZenMode&) { zen::toggle_zen_mode(app.zen, zen_host(app)); },
            [&](const act::QuitApp&) { app.quit_requested = true; },
            [&](const act::ShowMainWindow&) { zen::leave_compact_window(app.zen, zen_host(app)); },
            [&](const act::ZoomStep& z) {
                if (z.step == 0) zoom_to(app, default_zoom_step);
                else if (z.step < 0 && app.zoom_step > 0) zoom_to(app, static_cast<std::uint8_t>(app.zoom_step - 1));
                else if (z.step > 0) zoom_to(app, static_cast<std::uint8_t>(app.zoom_step + 1));
            },
            [&](const act::FitAllTerminals&) {
                zoom_to(app, default_zoom_step);
                app.layout_changed = true;
            },
            [&](const act::OpenFolder& o) { open_folder(app, o); },
            [&](const act::OpenLink& l) {
                if (!is_web_link(l.link)) {
                    show_toast(app, "Only web links open here", l.link, 3);
                    return;
                }
                if (auto opened = plat::open_link(core::LinkUrl{l.link}, std::nullopt); !opened)
                    show_toast(app, "The link did not open", opened.error(), 4);
            },
            [&](const act::OpenAgent& o) {
                // Without a place: the install, in a terminal that shows its
                // progress; with one, the agent at that terminal's prompt.
                if (!o.has_target) return open_agent(app, o.agent, true);
                if (auto index = pane_index(app, o.target))
                    start_agent(app, start_in_pane, *index, agent_kind_of(o.agent));
            },
            [&](const act::InstallAgent& i) { open_agent(app, i.agent, true); },
            [&](const act::NewTerminalOf& n) {
                if (n.kind == "shell") run_action(app, action::NewTerminal{});
                else if (n.kind == "agent") open_agent(app, app.derived.agent == CodingAgent::Codex ? 1 : 0, false);
                else open_worker_pane(app, n.kind);  // a role's worker; a refusal shows its toast
            },
            [&](const act::ChangeFolder& c) {
                if (auto pane = live_pane(app, c.node)) run_action(app, action::BrowsePaneFolder{*pane});
            },
            [&](const act::ToggleNotes& t) {
                if (t.node == ~std::uint64_t{0}) run_action(app, action::ToggleNote{std::nullopt});
                else if (auto pane = live_pane(app, t.node)) run_action(app, action::ToggleNote{*pane});
            },
            [&](const act::ClearTerminal& c) {
                if (auto pane = live_pane(app, c.node)) run_action(app, action::ClearPane{*pane});
            },
            [&](const act::ToggleCollapse& c) {
                if (live_pane(app, c.node)) toggle_card_collapse(app, c.node);
            },
            [&](const act::SetLayout& l) {
                if (app.views.space_view) set_space_layout(app, l.index != 0);
                else set_board_layout(app, l.index != 0);
            },
            [&](const act::ScrollStrip& s) { scroll_pane_rows(app, static_cast<std::size_t>(s.position)); },
            [&](const act::ShowWaiting& s) { show_strip_column(app, static_cast<std::size_t>(s.position)); },
            [&](const act::CloseTerminal& c) {
                if (auto pane = live_pane(app, c.node)) run_action(app, action::ClosePane{*pane});
            },
            [&](const act::NoteFormat& f) {
                if (auto command = note_command_of(f)) run_action(app, *command);
            },
            [&](const act::SaveSpace&) { run_action(app, action::SaveNote{}); },
            [&](const act::AskManager& a) { run_command(app, command::SendToManager{a.text}); },
            [&](const act::StopManager&) { run_command(app, command::StopManager{}); },
            [&](const act::NewManagerChat&) { run_command(app, command::NewManagerChat{}); },
            [&](const act::SetManagerAgent& m) {
                run_command(app, command::ChooseManagerAgent{static_cast<std::uint8_t>(m.agent == 1 ? 1 : 0)});
            },
            [&](const act::ToggleManager&) { run_command(app, command::ToggleManagerChat{}); },
            [&](const act::OpenManagerFiles&) { open_manager_files(app); },
            [&](const act::SaveProjectFile& f) { save_prompt_file(app, f.path, f.text); },
            [&](const act::OpenRecent& o) { open_start_project(app, o.path); },
            [&](const act::RemoveRecent& r) { run_command(app, command::ForgetRecent{r.path}); },
            [&](const act::CancelClone&) { handle_start_action(app, CancelCloneRequest{}); },
            [&](const act::OpenRoles&) { open_roles_dialog(app); },
            [&](const act::SaveRole& r) {
                agents::RoleForm form;
                form.name = r.name;
                form.allow = r.allow;
                form.skills = r.skills;
                form.prompt = r.prompt;
                form.icon = r.icon;
                form.agent = r.agent;
                form.shell = r.shell;
                form.is_new = r.is_new;
                save_role_from_dialog(app, form);
            },
            [&](const act::ApproveRole& r) { approve_role_from_dialog(app, r.name); },
            [&](const act::DeleteRole& r) { delete_role_from_dialog(app, r.name); },
            // The Log & Stats panel is the workspace's pulse panel; its fold is saved with it.
            [&](const act::ToggleLog&) { run_command(app, command::FoldPulse{}); },
            [&](const act::WriteIndexTask&) { add_index_task(app); },
            // Raised only by views that come later (the Manager, the
            // environment, the API key, the set-up questions, Zen mode and the
            // hooks); nothing to do here yet.
            [&](const auto&) {},
        },
        a);
    // Cards may have come, gone or moved: they are laid out again.
    app.layout_changed = true;
    app.needs_frame = true;
}

void apply_overlay_actions(App& app) {
    std::vector<views::OverlayAction> actions = std::exchange(app.overlay.actions, {});
    for (const views::OverlayAction& a : actions) apply_overlay_action(app, a);
}

}  // namespace app
