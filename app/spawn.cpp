#include "app/spawn.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/app.h"
#include "app/projectenv.h"
#include "app/uilayer.h"
#include "core/palette.h"
#include "core/path.h"
#include "plat/paths.h"
#include "plat/search_path.h"

namespace app {

namespace {

constexpr int start_cols = 80;
constexpr int start_rows = 24;

PaneLaunchInputs launch_inputs(const App& app, const PaneSpec& launch, std::uint64_t id) {
    PaneLaunchInputs inputs;
    inputs.shell_setting = app.settings.derived.shell;
    inputs.gui_program_path = plat::program_path();
    inputs.gui_process_id = plat::own_process_id();
    inputs.terminal_id = id;
    ProjectEnv env = project_env(app);
    inputs.path_value = std::move(env.path);
    inputs.extra_env = std::move(env.variables);
    if (app.relay.server) inputs.relay = PaneRelayInfo{app.relay.server->hook_port(), app.relay.server->note_port(), app.relay.server->token()};
    if (launch.folder && core::is_folder(*launch.folder)) inputs.folder = launch.folder;
    return inputs;
}

// The new pane's record, its program not yet in it.
Pane new_pane(const PaneSpec& launch, PaneGroup group, const PaneLaunchInputs& inputs, std::uint64_t id) {
    Pane pane;
    pane.group = group;
    pane.grid = term::new_terminal(start_cols, start_rows);
    pane.custom_title = !launch.title.empty();
    pane.title = pane.custom_title ? launch.title : "Terminal " + std::to_string(id + 1);
    pane.path_value = inputs.path_value;
    pane.start_folder = inputs.folder;
    auto colour = [](const std::optional<std::string>& text) -> std::optional<std::uint32_t> {
        if (!text) return std::nullopt;
        return core::parse_hex_colour(*text);
    };
    pane.custom_background = colour(launch.background);
    pane.custom_foreground = colour(launch.foreground);
    pane.custom_accent = colour(launch.accent);
    pane.created = std::chrono::steady_clock::now();
    pane.id = id;
    return pane;
}

void add_pane(App& app, Pane pane, bool background) {
    app.terminals.panes.push_back(std::move(pane));
    app.ui.notice.reset();  // a terminal runs again: an earlier start problem is over
    if (!background) app.terminals.focused = app.terminals.panes.size() - 1;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

}  // namespace

std::optional<std::string> spawn_terminal_pane(App& app, PaneSpec launch, PaneGroup group, bool background) {
    const std::uint64_t id = app.terminals.next_id++;
    const PaneLaunchInputs inputs = launch_inputs(app, launch, id);
    auto started = start_pane_program(inputs, app.wake);
    if (!started) return started.error();

    if (launch.startup_command) started->input.write(*launch.startup_command + "\r");  // a failed write is ignored

    Pane pane = new_pane(launch, group, inputs, id);
    pane.program = std::move(*started);
    add_pane(app, std::move(pane), background);
    return std::nullopt;
}

void add_waiting_pane(App& app, PaneSpec launch, PaneGroup group) {
    const std::uint64_t id = app.terminals.next_id++;
    PaneLaunchInputs inputs = launch_inputs(app, launch, id);
    Pane pane = new_pane(launch, group, inputs, id);
    pane.waiting_start = std::move(inputs);
    add_pane(app, std::move(pane), true);
}

void start_waiting_panes(App& app) {
    for (Pane& pane : app.terminals.panes) {
        if (!pane.waiting_start) continue;
        const PaneLaunchInputs inputs = std::move(*pane.waiting_start);
        pane.waiting_start.reset();
        auto started = start_pane_program(inputs, app.wake);
        if (!started) {
            pane.exited = true;
            show_toast(app, "A terminal did not start", started.error(), 4);
            app.screen.needs_frame = true;
            continue;
        }
        pane.program = std::move(*started);
        // The card may have sized the grid already; the console follows it.
        if (pane.grid.cols != start_cols || pane.grid.rows != start_rows)
            pane.program.console.resize(static_cast<std::uint32_t>(std::min(pane.grid.cols, max_console_cells)),
                                        static_cast<std::uint32_t>(std::min(pane.grid.rows, max_console_cells)));
    }
}

}  // namespace app
