#include "app/viewframe.h"

#include <algorithm>

#include "app/actions.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/notchview.h"
#include "app/pickers.h"
#include "app/shellkind.h"
#include "app/uilayer.h"
#include "app/zoom.h"
#include "core/path.h"
#include "plat/open.h"
#include "plat/paths.h"
#include "plat/window.h"
#include "space/agents/tools.h"
#include "space/views/mainbuild.h"

namespace app {

namespace {

template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

// The project's tab: ids of spaces start at 1, so 0 is free for it.
constexpr std::uint64_t project_tab = 0;

void run_command(App& app, AppCommand c) { dispatch_command(app, app.project, app.views, c); }

void run_action(App& app, const PaneAction& a) {
    if (auto problem = apply_action(app, app.project, app.views, a)) show_toast(app, *problem, "", 4);
}

void zoom_to(App& app, std::uint8_t step) {
    step = std::min<std::uint8_t>(step, static_cast<std::uint8_t>(zoom_factors.size() - 1));
    if (step == app.zoom_step) return;
    app.zoom_step = step;
    apply_pane_zoom(app.pane_fonts, font_builders(app.choices), app.ui_scale, app.zoom_step);
    app.layout_changed = true;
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

}  // namespace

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
    f.zen_on = app.zen_mode;
    // The settings dialog's rows: the text, start-up and notch choices.
    struct Row {
        std::uint32_t kind;
        const char* title;
        std::vector<std::string> options;
    };
    const Row rows[] = {
        {1, "Size", {"85%", "90%", "100%", "110%", "125%", "150%"}},
        {2, "Line height", {"Default", "1.2", "1.4", "1.6", "1.8"}},
        {3, "Letter spacing", {"0px", "0.5px", "1px", "1.5px", "2px"}},
        {9, "Start with Windows", {"On", "Off"}},
        {10, "Idle glow hooks", {"On", "Off"}},
        {11, "Notch position", {"Top", "Bottom"}},
    };
    for (const Row& row : rows) {
        f.setting_kinds.push_back(row.kind);
        f.setting_titles.push_back(row.title);
        f.setting_options.push_back(row.options);
        f.setting_values.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(app.choices[row.kind], 255)));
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
            [&](const act::ToggleZenMode&) { toggle_zen_mode(app); },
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
                // Without a place: the agent is installed in a terminal that
                // shows the progress; with one, a terminal runs it there.
                PaneSpec spec;
                if (app.project.open) spec.folder = app.project.open->folder;
                if (!o.has_target)
                    spec.startup_command = o.agent == 1 ? "npm install -g @openai/codex"
                                                        : "npm install -g @anthropic-ai/claude-code";
                else
                    spec.startup_command = o.agent == 1 ? "codex" : "claude";
                if (auto problem = spawn_terminal_pane(app, std::move(spec), {}, false)) show_toast(app, *problem, "", 4);
            },
            // Raised only by views that come later (the Manager, the
            // environment, the API key, the set-up questions, Zen mode and the
            // hooks, the saved spaces list); nothing to do here yet.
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
