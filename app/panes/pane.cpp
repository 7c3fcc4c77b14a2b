#include "app/panes/pane.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/canvaslayout.h"
#include "app/app.h"
#include "app/hosts/notes.h"
#include "app/panes/cards.h"
#include "app/layout.h"
#include "app/record.h"
#include "app/records.h"
#include "app/hosts/tasks.h"
#include "app/uilayer.h"
#include "core/json.h"
#include "core/palette.h"
#include "core/path.h"
#include "core/utf8.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "space/views/spaces.h"
#include "space/zen/floats.h"
#include "term/prompt.h"
#include "term/reflow.h"
#include "term/vt.h"

namespace app {

namespace {

constexpr int start_cols = 80;
constexpr int start_rows = 24;

}  // namespace

namespace {

PaneLaunchInputs launch_inputs(const App& app, const PaneSpec& launch, std::uint64_t id) {
    PaneLaunchInputs inputs;
    inputs.shell_setting = app.settings.derived.shell;
    inputs.gui_program_path = plat::program_path();
    inputs.gui_process_id = plat::own_process_id();
    inputs.terminal_id = id;
    inputs.path_value = plat::refreshed_path();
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

std::string pane_title(const Pane& pane) {
    if (pane.custom_title || !pane.grid.folder) return pane.title;
    std::string_view folder = *pane.grid.folder;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
    const auto slash = folder.find_last_of("/\\");
    std::string_view last = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    return last.empty() ? pane.title : std::string(last);
}

std::optional<std::string> pane_folder(const Pane& pane) {
    if (pane.grid.folder && !pane.grid.folder->empty()) return pane.grid.folder;
    if (pane.start_folder) return pane.start_folder;
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    return core::path_to_utf8(here);
}

std::optional<std::size_t> pane_index(const std::vector<Pane>& panes, std::uint64_t id) {
    for (std::size_t i = 0; i < panes.size(); ++i)
        if (panes[i].id == id) return i;
    return std::nullopt;
}

std::vector<views::SpacePane> space_panes(const std::vector<Pane>& panes) {
    std::vector<views::SpacePane> shown;
    shown.reserve(panes.size());
    for (const Pane& pane : panes) shown.push_back({pane.id, pane.group.space, pane.closing});
    return shown;
}

OutputEffects apply_pane_output(Pane& pane, std::string_view bytes) {
    const std::size_t offset_before = pane.grid.view_offset;
    term::vt_parse(pane.grid, bytes);
    pane.last_output = std::chrono::steady_clock::now();
    const std::size_t offset_after = pane.grid.view_offset;
    if (offset_after != offset_before) {
        // The terminal moved its view (scrolled back rows stay put, a clear
        // returns to the live screen); the shown and aimed positions follow it.
        const float moved = static_cast<float>(offset_after) - static_cast<float>(offset_before);
        pane.scroll = offset_after == 0 ? 0 : std::max(0.0f, pane.scroll + moved);
        pane.scroll_target = offset_after == 0 ? 0 : std::max(0.0f, pane.scroll_target + moved);
    }
    if (!pane.grid.reply.empty()) {
        pane.program.input.write(pane.grid.reply);  // a program that went away loses its answers
        pane.grid.reply.clear();
    }
    OutputEffects effects;
    effects.bell = std::exchange(pane.grid.bell, false);
    effects.clipboard_text = std::exchange(pane.grid.clipboard_text, std::nullopt);
    return effects;
}

std::optional<HookEvent> read_hook_event(const term::HookMessage& message) {
    std::uint64_t pane = 0;
    const auto [end, error] = std::from_chars(message.pane.data(), message.pane.data() + message.pane.size(), pane);
    if (error != std::errc{} || end != message.pane.data() + message.pane.size()) return std::nullopt;
    std::optional<core::Json> body = core::json_parse(message.json);
    if (!body) return std::nullopt;
    const core::JsonText* name = json_member(*body, "hook_event_name").as_string();
    if (!name) return std::nullopt;
    HookEvent event{pane, *name, std::nullopt};
    if (const core::JsonText* session = json_member(*body, "session_id").as_string(); session && !session->empty())
        event.session = *session;
    return event;
}

bool apply_hook_event(Terminals& terminals, Screen& screen, bool window_focused, const HookEvent& event) {
    auto index = pane_index(terminals.panes, event.pane);
    if (!index) return false;
    Pane& pane = terminals.panes[*index];
    if (event.session && pane.agent_session != event.session) pane.agent_session = event.session;
    if (!pane.agent_session) return false;
    if (event.name == "UserPromptSubmit") {
        pane.working = true;
    } else if (event.name == "Stop" || event.name == "Notification") {
        pane.working = false;
        // The agent waits for the user: marked unless the user is looking at it.
        if (!window_focused || *index != terminals.focused) pane.attention = true;
    } else if (event.name == "SessionEnd") {
        pane.working = false;
        pane.agent_session.reset();
    } else {
        return false;
    }
    screen.needs_frame = true;
    return true;
}

AgentCode agent_of_prompt_line(std::string_view line) {
    const AgentCode whole = agents::agent_kind_of_command(line);
    if (whole != AgentCode::None) return whole;
    // The line may begin with the shell's prompt: the command follows the
    // first prompt character and blank.
    for (std::size_t at = 0; at + 1 < line.size(); ++at)
        if (std::string_view("$#>%").find(line[at]) != std::string_view::npos && line[at + 1] == ' ')
            return agents::agent_kind_of_command(line.substr(at + 2));
    return AgentCode::None;
}

void send_to_focused_pane(Terminals& terminals, std::string_view bytes) {
    send_to_pane(terminals.panes, terminals.focused, bytes);
}

void send_to_pane(std::vector<Pane>& panes, std::size_t index, std::string_view bytes) {
    if (bytes.empty() || index >= panes.size()) return;
    Pane& pane = panes[index];
    // Enter at the shell's prompt: the line tells which coding agent, if
    // any, now runs in the pane.
    if (const std::size_t end = bytes.find('\r');
        end != std::string_view::npos && !pane.grid.alt_screen() && term::at_prompt_line(pane.grid))
        if (auto line = term::input_line_text(pane.grid))
            pane.agent = agent_of_prompt_line(*line + core::valid_utf8(bytes.substr(0, end)));
    // Typing shows the live screen.
    pane.scroll = 0;
    pane.scroll_target = 0;
    pane.grid.view_offset = 0;
    pane.program.input.write(bytes);
}

void close_all_panes(Terminals& terminals) { close_panes_before(terminals, UINT64_MAX); }

void close_panes_before(Terminals& terminals, std::uint64_t first_kept) {
    for (Pane& pane : terminals.panes) {
        if (pane.id >= first_kept) continue;
        pane.program.input.close();
        pane.program.console.close();
    }
    std::erase_if(terminals.panes, [&](const Pane& pane) { return pane.id < first_kept; });
    terminals.focused = 0;
}

term::NoteReply answer_note(Terminals& terminals, notes::NotesState& notes, Screen& screen,
                            const term::NoteRequest& request) {
    auto index = pane_index(terminals.panes, request.pane);
    if (!index) return {false, "no pane " + std::to_string(request.pane) + " in this window"};
    auto answer = notes::apply_note_request(terminals.panes[*index].note, request.operation, request.text);
    if (!answer) return {false, "unknown note operation \"" + request.operation + "\""};
    notes::pane_note_changed(notes, request.pane);
    screen.needs_frame = true;
    return {true, *answer};
}

}  // namespace app
