#include "app/dispatch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/projectopen.h"
#include "app/spawn.h"
#include "app/layout.h"
#include "app/canvaslayout.h"
#include "app/app.h"
#include "app/board/board.h"
#include "app/board/strip.h"
#include "app/hosts/linux.h"
#include "app/hosts/checks.h"
#include "app/hosts/db.h"
#include "app/hosts/deps.h"
#include "app/hosts/eco.h"
#include "app/hosts/git.h"
#include "app/hosts/manager.h"
#include "app/hosts/notes.h"
#include "app/hosts/pg.h"
#include "app/hosts/redis.h"
#include "app/hosts/roles.h"
#include "app/hosts/services.h"
#include "app/hosts/spaces.h"
#include "app/hosts/scan.h"
#include "space/git/gitjob.h"
#include "space/scan/work.h"
#include "app/hosts/tasks.h"
#include "app/hosts/views.h"
#include "app/hosts/wizard.h"
#include "app/hosts/zen.h"
#include "app/windowhooks.h"
#include "app/mainwindow.h"
#include "app/agentpanes.h"
#include "app/panes/closeguard.h"
#include "app/panes/paneedit.h"
#include "app/panes/panepointer.h"
#include "app/route.h"
#include "app/panes/shellkind.h"
#include "app/panes/zoom.h"
#include "app/project/pickers.h"
#include "app/project/project.h"
#include "app/settingsave.h"
#include "app/settingsrows.h"
#include "app/startpage.h"
#include "space/views/spacespopup.h"
#include "app/uilayer.h"
#include "app/viewframe.h"
#include "app/spaceopen.h"
#include "app/project/work.h"
#include "core/names.h"
#include "core/overloaded.h"
#include "core/path.h"
#include "core/workspace.h"
#include "plat/cacheserver.h"
#include "plat/open.h"
#include "plat/paths.h"
#include "plat/window.h"
#include "space/agents/managerpanel.h"
#include "space/agents/projectacts.h"
#include "space/agents/promptfiles.h"
#include "space/agents/tools.h"
#include "space/views/mainbuild.h"
#include "space/zen/notchmode.h"

namespace app {

namespace {

std::vector<std::uint64_t> running_services(const App& app) {
    std::vector<std::uint64_t> ids;
    for (const services::ServiceEntry& entry : app.services.work.store.entries)
        if (entry.state == services::RunState::Running) ids.push_back(entry.id);
    return ids;
}

namespace act = views::act;
using core::Overloaded;

// The click that closed the folder search over a pane does not open it again.
constexpr auto reopen_pause = std::chrono::milliseconds(300);

template <class T, class Variant>
constexpr bool variant_holds = false;
template <class T, class... Alternatives>
constexpr bool variant_holds<T, std::variant<Alternatives...>> = (std::is_same_v<T, Alternatives> || ...);

// The views' requests are the first alternatives; the clone form's and the
// set-up wizard's are raised by the views in git's own types.
bool raised_by_views(const Action& action) {
    return action.index() < std::variant_size_v<views::OverlayAction> || std::holds_alternative<git::CloneAction>(action) ||
           std::holds_alternative<git::WizardRequests>(action);
}

void show_problem(App& app, const std::optional<std::string>& problem) {
    if (problem) show_toast(app, *problem, "", 4);
}

// The next turn draws the window again, with the views built after the change.
void full_repaint(App& app) { app.project.needs_redraw = true; }

std::optional<std::string> pane_start_folder(const Pane& pane) {
    return pane.grid.folder ? pane.grid.folder : pane.start_folder;
}

// The live pane of a terminal id.
std::optional<std::size_t> live_pane(const App& app, std::uint64_t node) {
    auto index = pane_index(app.terminals.panes, node);
    if (index && app.terminals.panes[*index].closing) return std::nullopt;
    return index;
}

// A view names one of the two agents; anything else is Claude Code.
agents::AgentKind agent_kind_of(agents::AgentKind agent) {
    return agent == agents::AgentKind::Codex ? agents::AgentKind::Codex : agents::AgentKind::ClaudeCode;
}

std::optional<std::string> new_terminal(App& app) {
    Project& project = app.project;
    views::SpacesState& views = app.views.open;
    if (views.space_view) {
        views::OpenSpace* space = views.active_space ? views::find_space(views, *views.active_space) : nullptr;
        if (!space) {
            pick_project_folder(app.wake, app.window.handle, project);
            return std::nullopt;
        }
        if (!views::space_has_room(views, space_panes(app.terminals.panes))) return std::nullopt;
        space->maximized = false;
        PaneSpec launch;
        launch.folder = space->folder;
        if (auto failed = spawn_terminal_pane(app, launch, PaneGroup{space->id}, false)) return failed;
    } else {
        PaneSpec launch;
        if (app.terminals.focused < app.terminals.panes.size() && !app.terminals.panes[app.terminals.focused].group.space) {
            launch.folder = pane_start_folder(app.terminals.panes[app.terminals.focused]);
        } else if (project.open) {
            launch.folder = project.open->folder;
        }
        if (auto failed = spawn_terminal_pane(app, launch, PaneGroup{}, false)) return failed;
    }
    views::focus_pane(views, app.terminals.panes.size() - 1, spaces_host(app));
    schedule_workspace_save(project, Project::Clock::now());
    return std::nullopt;
}

void show_page(App& app, std::size_t page) {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
        if (!app.terminals.panes[i].group.space && !app.terminals.panes[i].closing) shown.push_back(i);
    const std::size_t per_page = views::panes_per_page(app.settings.derived.four_per_screen);
    const std::size_t first = page * per_page;
    if (first >= shown.size()) return;
    const std::size_t end = std::min(first + per_page, shown.size());
    for (std::size_t k = first; k < end; ++k) {
        if (app.views.open.project_remembered_pane == app.terminals.panes[shown[k]].id) return views::focus_pane(app.views.open, shown[k], spaces_host(app));
    }
    views::focus_pane(app.views.open, shown[first], spaces_host(app));
}

// Maximised or full screen goes back to the window; a window becomes
// maximised or full screen as the maximize setting says.
void toggle_maximize(App& app) {
    if (plat::is_full_screen()) {
        plat::set_full_screen(app.window.handle, false);
    } else if (plat::is_maximized(app.window.handle)) {
        plat::set_maximized(app.window.handle, false);
    } else if (app.settings.choices[5] == 1) {
        plat::set_maximized(app.window.handle, true);
    } else {
        plat::set_full_screen(app.window.handle, true);
    }
    app.terminals.layout_changed = true;
}

void leave_maximized(App& app) {
    if (!app.views.open.space_view) app.views.open.project_maximized = false;
    else if (views::OpenSpace* space = app.views.open.active_space ? views::find_space(app.views.open, *app.views.open.active_space) : nullptr)
        space->maximized = false;
    app.terminals.layout_changed = true;
}

std::optional<std::string> set_setting(App& app, std::size_t slot, std::uint64_t value) {
    if (slot >= app.settings.choices.size()) return std::nullopt;
    app.settings.choices[slot] = value;
    if (slot >= first_zen_setting_row) {
        if (auto saved = apply_zen_row(app.settings.choices, slot, app.project.settings_dir, app.settings.zen_row_effects); !saved)
            app.project.toasts.push_back({"The setting was not saved", saved.error(), 4});
        return std::nullopt;
    }
    std::optional<std::string> problem = save_settings(app);
    // The font rows change the panes' fonts and so their grids.
    rebuild_pane_fonts(app.terminals.pane_fonts, font_builders(app.settings.choices), app.window.scale, app.terminals.zoom_step);
    app.terminals.layout_changed = true;
    return problem;
}

void browse_pane_folder(App& app, std::size_t index) {
    if (index >= app.terminals.panes.size() || app.terminals.panes[index].closing) return;
    const std::optional<std::string> folder = pane_folder(app.terminals.panes[index]);
    if (!folder) return;
    const std::uint64_t id = app.terminals.panes[index].id;
    const auto now = std::chrono::steady_clock::now();
    if (const auto& dropped = app.ui.overlay.folder_search_dropped;
        dropped && dropped->first == id && now - dropped->second < reopen_pause)
        return;
    views::focus_pane(app.views.open, index, spaces_host(app));
    std::optional<core::Rect> anchor;
    for (const PaneCard& card : app_pane_cards(app))
        if (card.pane == index) anchor = core::Rect{card.text.x, card.card.y, card.text.w, px(card_header_height, app.window.scale)};
    views::open_folder_search(app.ui.overlay, id, *folder, anchor);
}

void close_terminal(App& app, std::size_t pane) {
    // Unsaved words in its note are shown before anything is asked.
    if (notes::stops_close(app.notes, pane, notes_host(app))) return;
    if (confirm_close_pane(app.terminals.panes, pane)) close_pane(app, pane);
}

// The folder the folder search starts in for a new space: beside the
// project, else the home folder.
std::string space_search_start(const App& app) {
    if (app.project.open) {
        const auto parent = core::path_from_utf8(app.project.open->folder).parent_path();
        if (!parent.empty()) return core::path_to_utf8(parent);
    }
    return plat::home_dir();
}

void open_folder(App& app, const act::OpenFolder& open) {
    // A folder the search opens for a space opens beside the project; one
    // for the project opens as the start page opens it: its task page, the
    // recent list, a first shell.
    if (open.target == views::new_space_target) {
        open_space_folder(app, open.path);
        return;
    }
    if (open.target == views::project_folder_target) {
        open_project(app, open.path);
        return;
    }
    // A pane's folder: its shell changes to it, in the shell's own words.
    for (Pane& pane : app.terminals.panes)
        if (pane.id == open.target && !pane.closing) pane.program.input.write(cd_command(app.settings.derived.shell, open.path));
}

void save_workspace(App& app) {
    if (!app.project.open) return;
    save_workspace_command(workspace_sources(app), app.project);
    // Saved only when the write went through: the problem is gone.
    if (!app.project.save_problem) show_toast(app, "Workspace saved", "", 2);
    else show_toast(app, "Still can't save the workspace", *app.project.save_problem, 4);
}

// The install runs in a terminal that shows its progress; otherwise the agent
// opens in a new terminal. Both go through the one agent start, which checks
// whether the tool is there and makes the choice the default.
void open_agent(App& app, agents::AgentKind agent, bool install) {
    constexpr std::uint64_t open_new_pane = 2;
    start_agent(app, install ? 0 : open_new_pane, 0, agent_kind_of(agent));
}

void open_link(App& app, const std::string& link) {
    if (!is_web_link(link)) {
        show_toast(app, "Only web links open here", link, 3);
        return;
    }
    if (auto opened = plat::open_link(core::LinkUrl{link}, std::nullopt); !opened)
        show_toast(app, "The link did not open", opened.error(), 4);
}

void zoom_by(App& app, std::int32_t step) {
    if (step == 0) set_zoom_step(app, default_zoom_step);
    else if (step < 0 && app.terminals.zoom_step > 0) set_zoom_step(app, static_cast<std::uint8_t>(app.terminals.zoom_step - 1));
    else if (step > 0) set_zoom_step(app, static_cast<std::uint8_t>(app.terminals.zoom_step + 1));
}

// The views' note commands in the notes panel's own numbering: the three
// styles are one toggle with the style (0 bold, 1 italic, 2 underline) as its value.
std::optional<std::pair<notes::NoteFormat, std::uint8_t>> note_command_of(const act::NoteFormat& f) {
    using C = act::NoteCommand;
    switch (f.command) {
        case C::Bold: case C::Italic: case C::Underline:
            return std::pair{notes::NoteFormat::toggle, static_cast<std::uint8_t>(f.command)};
        case C::Smaller: return std::pair{notes::NoteFormat::smaller, std::uint8_t{0}};
        case C::Larger: return std::pair{notes::NoteFormat::larger, std::uint8_t{0}};
        case C::Highlight: return std::pair{notes::NoteFormat::colour, f.argument};
        case C::LineHeight: return std::pair{notes::NoteFormat::spacing, std::uint8_t{0}};
    }
    return std::nullopt;
}

// The Log & Stats panel is the workspace's pulse panel; its fold is saved with it.
void fold_pulse(App& app) {
    if (!app.project.open) return;
    app.project.open->pulse_folded = !app.project.open->pulse_folded;
    schedule_workspace_save(app.project, Project::Clock::now());
    app.terminals.layout_changed = true;
}

void forget_recent(App& app, const std::string& folder) {
    views::remove_recent(app.project.recent, folder);
    save_recent_list(app.project);
}

// A backlog task that has an agent write the map of the project that every
// agent reads first.
// The palette's way to what the project's page holds: the page is shown
// first, as the project's tab and Ctrl+Shift+K show it. False, with a word
// of why, when no project is open.
bool show_project_page(App& app, std::string_view what) {
    if (!app.project.open) {
        show_toast(app, "No project is open", std::string(what) + " belongs to a project: open one first.", 3);
        return false;
    }
    views::switch_view(app.views.open, false, std::nullopt, spaces_host(app));
    if (app.tasks.page.page.full_page) tasks::toggle_task_page(app.tasks.page, true, task_page_host(app));
    full_repaint(app);
    return true;
}

void add_index_task(App& app) {
    if (!app.project.open || !app.tasks.work.project) {
        show_toast(app, "No project is open", "The task goes to a project's backlog: open one first.", 3);
        return;
    }
    tasks::add_task(app.tasks.work.store, tasks::TaskKind::Feature, agents::kIndexTaskText, false, {}, std::nullopt,
                    core::unix_now());
    tasks::save_tasks(app.tasks.work, work_host(app, app.project));
    const agents::JobNotice added = agents::index_task_added();
    show_toast(app, added.title, added.text, static_cast<int>(added.kind));
}

agents::RoleForm role_form(const act::SaveRole& r) {
    agents::RoleForm form;
    form.name = r.name;
    form.allow = r.allow;
    form.skills = r.skills;
    form.prompt = r.prompt;
    form.icon = r.icon;
    form.agent = r.agent;
    form.shell = r.shell;
    form.is_new = r.is_new;
    return form;
}

void click_in_popup_search(App& app, const views::ClickPopupSearch& a) {
    if (!app.views.popup) return;
    if (!app.ui.font) {
        app.views.popup->caret = app.views.popup->query.size();
        return;
    }
    views::click_popup_search(app.views.popup, *app.ui.font, a.pointer_x, {a.field_x, a.field_y, a.field_w, a.field_h},
                             app.window.scale, spaces_host(app));
}

}  // namespace

Action widen(views::OverlayAction action) {
    return std::visit([](auto&& a) -> Action { return std::move(a); }, std::move(action));
}

Action widen(tasks::PageRaised raised) {
    return std::visit(
        [](auto&& a) -> Action {
            using A = std::decay_t<decltype(a)>;
            // The page's own requests go to its handler as one alternative;
            // another feature's is its own alternative.
            if constexpr (variant_holds<A, tasks::PageAction>) return tasks::PageAction{std::move(a)};
            else return std::move(a);
        },
        std::move(raised));
}

// The requests on panes, notes, settings and the window's size close the
// saved-spaces popup before anything else.
void dispatch(App& app, const Action& action) {
    const auto shown_view = [&app] { return std::pair{app.views.open.space_view, app.views.open.active_space}; };
    const auto view_before = shown_view();
    std::visit(
        Overloaded{
            // The title bar and the window.
            [&](const act::WindowRequest& r) {
                switch (r.code) {
                    case act::WindowCode::Move: plat::begin_window_drag(app.window.handle); break;
                    case act::WindowCode::Minimise:
                        app.views.popup.reset();
                        plat::minimize_window(app.window.handle);
                        break;
                    case act::WindowCode::ToggleMaximise:
                        app.views.popup.reset();
                        toggle_maximize(app);
                        break;
                    case act::WindowCode::Close: app.window.close_requested = true; break;
                }
            },
            [&](const act::QuitApp&) { app.window.quit_requested = true; },
            [&](const act::ToggleZenMode&) { zen::toggle_zen_mode(app.zen, zen_host(app)); },
            [&](const act::ShowMainWindow&) { zen::leave_compact_window(app.zen, zen_host(app)); },
            [&](const tasks::PageAction& a) { tasks::apply_page_action(app.tasks.page, app.tasks.work, task_page_host(app), a); },
            [&](const git::SetupAction& a) { git::setup_action(app.git.start.setup, a, setup_actions_host(app)); },
            [&](const zen::ShowWindow&) { show_main_window(app, app.window.placement, notch_window_hooks(app)); },
            [&](const zen::ShowCompactPanel&) { show_compact_window(app, app.window.placement); },
            [&](const LeaveMaximized& l) {
                app.views.popup.reset();
                if (!l.keep) leave_maximized(app);
            },
            [&](const StepAside&) {
                app.views.popup.reset();
                // Without a notch window the main window stays where it is.
                step_aside(app, app.project, app.window.placement, WindowHooks{[] { return false; }, [] {}, [] {}});
            },
            // The settings and the look.
            [&](const act::SetTheme& t) {
                app.views.popup.reset();
                app.settings.theme = static_cast<int>(std::min(t.index, 2u));
                apply_window_frame_colours(app);
                show_problem(app, save_settings(app));
            },
            [&](const act::SetTerminalsPerWindow& p) {
                app.views.popup.reset();
                app.settings.derived.four_per_screen = p.count == act::TerminalsPerWindow::Four;
                app.terminals.slider_position = 0;
                const std::optional<std::string> problem = save_settings(app);
                app.terminals.layout_changed = true;
                show_problem(app, problem);
            },
            [&](const act::SetPaging& p) {
                app.views.popup.reset();
                app.settings.derived.slider_paging = p.paging == act::Paging::Slider;
                app.terminals.slider_position = 0;
                const std::optional<std::string> problem = save_settings(app);
                app.terminals.layout_changed = true;
                show_problem(app, problem);
            },
            [&](const act::SetSettingChoice& s) {
                app.views.popup.reset();
                show_problem(app, set_setting(app, s.kind, s.index));
            },
            [&](const act::SaveApiKey& k) {
                // Sealed in the settings folder; the key itself is never shown or logged.
                agents::KeySaved saved = agents::save_agent_key(agent_kind_of(k.agent), k.key);
                show_toast(app, saved.title, saved.text, saved.saved ? 2 : 4);
            },
            [&](const act::ZoomStep& z) { zoom_by(app, z.step); },
            [&](const act::FitAllTerminals&) {
                set_zoom_step(app, default_zoom_step);
                app.terminals.layout_changed = true;
            },
            // The project, its spaces and its layouts.
            [&](const act::SwitchView& v) {
                // The Space side shows the space last shown, else the first one open.
                std::optional<std::uint64_t> space = app.views.open.active_space;
                if (!space && !app.views.open.spaces.empty()) space = app.views.open.spaces.front().id;
                if (v.view == act::ShownView::Space) views::switch_view(app.views.open, true, space, spaces_host(app));
                else views::switch_view(app.views.open, false, std::nullopt, spaces_host(app));
                full_repaint(app);
            },
            [&](const act::ShowSpace& s) {
                if (s.id == project_tab) views::switch_view(app.views.open, false, std::nullopt, spaces_host(app));
                else views::switch_view(app.views.open, true, s.id, spaces_host(app));
                full_repaint(app);
            },
            [&](const act::CloseSpace& s) {
                if (s.id == project_tab) close_project(app, app.project);
                // A space closes with its terminals: a program still running
                // in one is asked about first, as closing its pane would.
                else if (!notes::space_stops_close(app.notes, s.id, notes_host(app)) &&
                         confirm_close_space(app.terminals.panes, s.id))
                    views::close_space(app.views.open, s.id, spaces_host(app));
                full_repaint(app);
            },
            [&](const act::RenameSpace& r) {
                if (r.id == project_tab) rename_project(app.project, r.name);
                else if (views::OpenSpace* space = views::find_space(app.views.open, r.id)) space->name = core::clean_name(r.name);
                full_repaint(app);
            },
            [&](const act::RenameWorkspace& r) {
                rename_project(app.project, r.name);
                full_repaint(app);
            },
            [&](const act::SaveSpaceTab& s) {
                views::save_tab(app.views.open, app.views.saved, app.project.settings_dir, s.id, s.id == project_tab,
                                spaces_host(app));
            },
            [&](const act::LoadSpace& l) {
                views::open_saved_spaces_popup(app.views.popup, l.rect, {}, spaces_host(app));
                full_repaint(app);
            },
            [&](const OpenSavedSpacesPopup& o) {
                views::open_saved_spaces_popup(app.views.popup, o.anchor, o.query, spaces_host(app));
                full_repaint(app);
            },
            [&](const views::ApplyPopupChoice& a) { show_problem(app, views::apply_popup_choice(app.views.open, app.views.popup, app.views.saved, a.row, spaces_host(app))); },
            [&](const views::ClickPopupSearch& a) { click_in_popup_search(app, a); },
            [&](const act::SaveWorkspace&) { save_workspace(app); },
            [&](const act::LoadFolder&) {
                pick_project_folder(app.wake, app.window.handle, app.project);
                full_repaint(app);
            },
            [&](const act::OpenLayout&) {
                pick_layout_file(app.wake, app.window.handle, app.project, false);
                full_repaint(app);
            },
            [&](const act::SaveWorkspaceAs&) {
                pick_layout_file(app.wake, app.window.handle, app.project, true);
                full_repaint(app);
            },
            [&](const act::CloseWorkspace&) {
                close_project(app, app.project);
                full_repaint(app);
            },
            [&](const act::LoadProject&) {
                pick_project_folder(app.wake, app.window.handle, app.project);
                full_repaint(app);
            },
            [&](const OpenProjectFolder& o) {
                open_project(app, o.folder);
                full_repaint(app);
            },
            [&](const act::OpenSpaceFolder&) { ask_space_folder(app); },
            [&](const act::ChooseSpaceFolder&) {
                if (app.views.open.spaces.size() < views::max_open_spaces)
                    views::open_folder_search(app.ui.overlay, views::new_space_target, space_search_start(app));
            },
            [&](const act::ChooseFolder&) {
                views::open_folder_search(app.ui.overlay, views::project_folder_target, space_search_start(app));
            },
            [&](const act::OpenFolder& o) { open_folder(app, o); },
            [&](const act::ToggleLog&) {
                fold_pulse(app);
                full_repaint(app);
            },
            [&](const act::SetLayout& l) {
                const bool canvas = l.layout == act::Layout::Canvas;
                if (app.views.open.space_view) views::set_space_layout(app.views.open, canvas, spaces_host(app));
                else set_board_layout(app, canvas);
            },
            // The start page.
            [&](const act::OpenRecent& o) { open_project(app, o.path); },
            [&](const act::RemoveRecent& r) {
                forget_recent(app, r.path);
                full_repaint(app);
            },
            [&](const git::CloneAction& c) {
                git::handle_clone_action(app.git.start, app.ui.overlay.space.start, c, start_host(app));
            },
            [&](const git::NewProjectAction& n) {
                namespace asked = git::new_project_action;
                std::visit(Overloaded{
                               [&](const asked::ChooseFolder&) {
                                   git::handle_start_action(git::BrowseRequest{git::BrowseTarget::NewProjectFolder},
                                                            start_host(app));
                               },
                               [&](const asked::OpenAsItIs& o) { open_project(app, o.folder); },
                               [&](const asked::Create& c) {
                                   git::create_new_project(app.git, c.folder, c.track_with_git, c.with_wizard,
                                                           wizard_host(app));
                               },
                           },
                           n);
            },
            [&](const git::WizardRequests& r) { git::apply_wizard_requests(app.git, r, wizard_host(app)); },
            [&](const git::RunPanelAction& r) { git::run_git_job(app.git, r, git_host(app)); },
            [&](const eco::EcoAction& a) { eco::handle_eco_action(app.eco, a, eco_host(app)); },
            [&](const scan::StackRequest& r) {
                std::visit(Overloaded{
                               [&](const scan::SetPlatform& s) { scan::save_platform_choice(app.stack, s.choice, scan_host(app)); },
                               [&](const scan::RunToolCommand& c) { scan::run_tool_command(app.stack, c.need, scan_host(app)); },
                           },
                           r);
            },
            [&](const db::DbRequest& r) {
                // One page fills the project page at a time.
                if (const auto* page = std::get_if<db::PageRequest>(&r); page && page->kind == db::PageRequest::Kind::Open)
                    redis::close_browser(app.redis);
                db::apply_request(app.db, r, db_host(app));
            },
            [&](const redis::BrowserRequest& r) {
                if (std::holds_alternative<redis::OpenBrowser>(r)) db::close_database_page(app.db);
                redis::apply_request(app.redis, r, redis_host(app));
                full_repaint(app);
            },
            [&](const pack::PackMessage& m) {
                pack::run_pack_message(app.pack, m, pack_host(app));
                app.screen.needs_frame = true;
            },
            [&](const deps::Request& r) { deps::handle_request(app.deps, r, deps_host(app)); },
            [&](const act::OpenLink& l) { open_link(app, l.link); },
            // Panes and cards.
            [&](const act::NewTerminal&) {
                app.views.popup.reset();
                show_problem(app, new_terminal(app));
            },
            [&](const act::NewTerminalOf& n) {
                if (n.kind == "shell") {
                    app.views.popup.reset();
                    show_problem(app, new_terminal(app));
                } else if (n.kind == "agent") {
                    open_agent(app, app.settings.derived.agent == CodingAgent::Codex ? agents::AgentKind::Codex : agents::AgentKind::ClaudeCode, false);
                } else {
                    open_worker_pane(app, n.kind);  // a role's worker; a refusal shows its toast
                }
            },
            [&](const act::ShowPage& p) {
                app.views.popup.reset();
                show_page(app, static_cast<std::size_t>(p.id));
            },
            [&](const FocusPane& f) {
                app.views.popup.reset();
                views::focus_pane(app.views.open, f.pane, spaces_host(app));
            },
            [&](const act::RenameTerminal& r) {
                for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
                    if (app.terminals.panes[i].id == r.node) {
                        rename_pane(app.terminals, app.screen, app.project, i, r.name);
                        full_repaint(app);
                    }
            },
            [&](const act::ChangeFolder& c) {
                if (auto pane = live_pane(app, c.node)) {
                    app.views.popup.reset();
                    browse_pane_folder(app, *pane);
                }
            },
            [&](const act::ClearTerminal& c) {
                if (auto pane = live_pane(app, c.node)) {
                    app.views.popup.reset();
                    clear_pane(app, *pane);
                }
            },
            [&](const act::CloseTerminal& c) {
                if (auto pane = live_pane(app, c.node)) {
                    app.views.popup.reset();
                    close_terminal(app, *pane);
                }
            },
            [&](const act::ToggleCollapse& c) {
                if (live_pane(app, c.node)) toggle_card_collapse(app, c.node);
            },
            [&](const act::ScrollStrip& s) {
                if (auto pane = scroll_pane_rows(app.terminals, app.screen, app_card_inputs(app), pane_content_rect(app),
                                                 static_cast<std::size_t>(s.position)))
                    views::focus_pane(app.views.open, *pane, spaces_host(app));
            },
            [&](const act::ShowWaiting& s) {
                if (auto pane = show_strip_column(app.terminals, app.screen, app_card_inputs(app), pane_content_rect(app),
                                                  static_cast<std::size_t>(s.position)))
                    views::focus_pane(app.views.open, *pane, spaces_host(app));
            },
            // Notes.
            [&](const act::ToggleNotes& t) {
                if (t.node == ~std::uint64_t{0}) {
                    app.views.popup.reset();
                    notes::toggle(app.notes, std::nullopt, notes_host(app));
                } else if (auto pane = live_pane(app, t.node)) {
                    app.views.popup.reset();
                    notes::toggle(app.notes, *pane, notes_host(app));
                }
            },
            [&](const act::ToggleWorkspaceNote&) {
                notes::toggle(app.notes, std::nullopt, notes_host(app));
                full_repaint(app);
            },
            [&](const act::NoteFormat& f) {
                if (auto command = note_command_of(f)) {
                    app.views.popup.reset();
                    notes::format(app.notes, command->first, command->second, notes_host(app));
                }
            },
            [&](const act::SaveSpace&) {
                app.views.popup.reset();
                notes::save(app.notes, notes_host(app));
            },
            // Coding agents, their roles and the Manager.
            [&](const act::OpenAgent& o) {
                // Without a place: the install, in a terminal that shows its
                // progress; with one, the agent at that terminal's prompt.
                if (!o.has_target) return open_agent(app, o.agent, true);
                if (auto index = pane_index(app.terminals.panes, o.target))
                    start_agent(app, start_in_pane, *index, agent_kind_of(o.agent));
            },
            [&](const act::InstallAgent& i) { open_agent(app, i.agent, true); },
            [&](const act::OpenRoles&) {
                agents::open_roles_dialog(app.project.roles, app.ui.roles_dialog, app.ui.overlay, roles_host(app));
            },
            [&](const act::SaveRole& r) {
                agents::save_role_from_dialog(app.project.roles, app.ui.roles_dialog, app.ui.overlay, role_form(r),
                                              roles_host(app));
            },
            [&](const act::ApproveRole& r) {
                agents::approve_role_from_dialog(app.project.roles, app.ui.roles_dialog, app.ui.overlay, r.name,
                                                 roles_host(app));
            },
            [&](const act::DeleteRole& r) {
                agents::delete_role_from_dialog(app.project.roles, app.ui.roles_dialog, app.ui.overlay, r.name,
                                                roles_host(app));
            },
            [&](const services::ServiceAction& s) {
                // The pack runs a listed cache server only where the system's
                // packages do not bring one.
                const auto* cache = std::get_if<services::AddCacheServer>(&s);
                if (cache && !plat::cache_servers_from_system_packages()) {
                    const auto& caches = app.services.work.store.caches;
                    const bool listed = std::ranges::any_of(
                        caches, [&](const services::CacheEntry& c) { return c.kind == cache->kind; });
                    if (!pack::admit_cache_server(app.pack, services::cache_display_name(cache->kind), listed)) return;
                }
                const std::vector<std::uint64_t> before = running_services(app);
                services::apply_action(app.services, s, services_host(app));
                // A service this started may be the API: its checks may run now.
                for (const checks::ServiceView& service : bench_services(app))
                    if (service.running && std::find(before.begin(), before.end(), service.id) == before.end())
                        checks::run_on_ready(app.checks, service.id, checks_host(app));
                // The pack's server follows the cache list.
                if (std::holds_alternative<services::AddCacheServer>(s))
                    pack::start_pack_thread(pack_host(app), pack::reconcile_pack_server(app.pack));
            },
            [&](const checks::BenchEvent& e) { checks::apply_bench_event(app.checks, e, checks_host(app)); },
            [&](const pg::PgAction& p) {
                services::handle_pg_action(app.services.work, app.pg, p, pg_host(app));
                full_repaint(app);
            },
            [&](const ReloadRoles&) {
                reload_project_roles(app.project, app.screen);
                full_repaint(app);
            },
            [&](const act::ToggleManager&) {
                agents::toggle_manager_chat(app.manager, manager_host(app));
                full_repaint(app);
            },
            [&](const act::AskManager& a) {
                agents::send_to_manager(app.manager, manager_host(app), a.text);
                full_repaint(app);
            },
            [&](const act::StopManager&) {
                if (app.project.open)
                    agents::stop_manager(app.manager, manager_host(app), app.project.open->active_session);
                full_repaint(app);
            },
            [&](const act::NewManagerChat&) {
                agents::new_manager_chat(app.manager, manager_host(app));
                full_repaint(app);
            },
            [&](const act::SetManagerAgent& m) {
                agents::choose_manager_agent(app.manager, manager_host(app), agent_kind_of(m.agent));
                full_repaint(app);
            },
            [&](const act::SetManagerModel& m) { agents::choose_manager_model(app.manager, manager_host(app), m.index); },
            [&](const act::OpenManagerFiles&) { agents::open_manager_files(app.manager, manager_host(app)); },
            [&](const act::SaveProjectFile& f) { agents::save_prompt_file(manager_host(app), f.path, f.text); },
            [&](const act::WriteIndexTask&) { add_index_task(app); },
            [&](const act::OpenCodeMap&) {
                if (show_project_page(app, "The code map"))
                    tasks::apply_page_action(app.tasks.page, app.tasks.work, task_page_host(app),
                                             tasks::PageAction{tasks::page::OpenCodeMap{}});
            },
            [&](const act::OpenApiBench&) {
                if (show_project_page(app, "The API bench"))
                    checks::apply_bench_event(app.checks, checks::OpenBench{}, checks_host(app));
            },
            [&](const act::StartCodeReview&) {
                // As the task page's "Review the code" starts one: a review
                // task reads the code and reports, changing nothing.
                if (show_project_page(app, "A code review")) {
                    app.tasks.page.cards.station.tab = 0;
                    app.tasks.page.cards.station.starter = "Review ";
                }
            },
            [&](const act::OpenReviews&) {
                // The tasks whose agents stopped wait in the Review tab; the
                // Git card's Issues tab lists the repository's issues.
                if (show_project_page(app, "Reviews")) {
                    app.tasks.page.cards.station.tab = 1;
                    app.tasks.page.git.view.tab = git::kIssuesTab;
                }
            },
            [&](const act::OpenEcoCard&) {
                if (!app.project.open) {
                    show_toast(app, "No project is open", "Eco Mode reads a project's agent sessions: open one first.", 3);
                    return;
                }
                app.ui.eco_card_request = true;
                app.ui.overlay.dirty = true;
            },
            [&](const Repaint&) { full_repaint(app); },
            [&](const act::SetEnvironment& e) {
                app.db.environment = std::min<std::uint8_t>(static_cast<std::uint8_t>(e.environment), 2);
                if (app.db.workspace) app.db.workspace->environment = app.db.environment;
                full_repaint(app);
            },
            // The settings dialog's set-up questions, kept and written as the wizard's are.
            [&](const act::SetSetupPreferences& p) {
                git::SaveSetupSettings settings{p.ask, std::nullopt};
                if (p.wording == act::SetupWording::Plain) settings.wording = git::SetupWordingSetting::Plain;
                if (p.wording == act::SetupWording::Tech) settings.wording = git::SetupWordingSetting::Technical;
                setup_actions_host(app).save_settings(settings);
            },
            // The hooks are the settings' idle-glow row: the menu's item flips it.
            [&](const act::ToggleClaudeHooks&) {
                show_problem(app, set_setting(app, idle_glow_hooks_row, app.settings.choices[idle_glow_hooks_row] == 0 ? 1 : 0));
            },
        },
        action);
    if (shown_view() != view_before) leave_shown_view(app);
    // A view's request may have opened, closed or moved cards: they are laid out again.
    if (raised_by_views(action)) app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

void dispatch_view_actions(App& app) {
    std::vector<views::OverlayAction> actions = std::exchange(app.ui.overlay.actions, {});
    for (views::OverlayAction& a : actions) dispatch(app, widen(std::move(a)));
    dispatch_queued(app);
}

void dispatch_page_actions(App& app) {
    tasks::TaskPageState& page = app.tasks.page;
    if (page.actions.empty() && page.cards.pending.empty()) return;
    tasks::PageActions actions = std::exchange(page.actions, {});
    for (tasks::PageRaised& raised : actions) dispatch(app, widen(std::move(raised)));
    tasks::apply_card_actions(page, app.tasks.work, task_page_host(app));
}

void dispatch_queued(App& app) {
    std::vector<Action> taken = std::exchange(app.ui.actions, {});
    for (const Action& a : taken) dispatch(app, a);
}

}  // namespace app
