/*
 * Carries data between a pane's grid, its program and the window. Output goes through
 * apply_pane_output into the grid, and the emulator's replies go back to the program; typed bytes
 * go through send_to_pane, which also notes which agent a command line starts. Hook messages are
 * read by read_hook_event and then applied by apply_hook_event to the pane's session, working and
 * attention marks. Events and notes name a pane by id, which pane_index turns into a position that
 * holds only until the list changes.
 */
#include "app/panes/pane.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/app.h"
#include "app/hosts/notes.h"
#include "app/panes/cards.h"
#include "app/records.h"
#include "core/json.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "space/views/spaces.h"
#include "term/prompt.h"
#include "term/selection.h"
#include "term/vt.h"

namespace app {

// Trailing separators are cut first, so "C:\work\site\" gives "site" and "C:\" gives "C:". A bare
// "/" leaves nothing and falls back to the stored title.
std::string pane_title(const Pane& pane) {
    if (pane.custom_title || !pane.grid.folder) return pane.title;
    std::string_view folder = *pane.grid.folder;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
    const auto slash = folder.find_last_of("/\\");
    std::string_view last = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    return last.empty() ? pane.title : std::string(last);
}

std::optional<std::string> pane_folder(const Pane& pane) {
    // An empty reported folder counts as none, so that the start folder is used instead.
    if (pane.grid.folder && !pane.grid.folder->empty()) return pane.grid.folder;
    if (pane.start_folder) return pane.start_folder;
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    return core::path_to_utf8(here);
}

// A negative code is shown as its unsigned value: -1073741502 becomes 3221225794, which is
// 0xC0000142.
std::string ended_at_once_notice(const Pane& pane, int exit_code) {
    std::string last;
    // Goes from the bottom row up and stops at the first row that is not blank after trimming.
    for (int y = pane.grid.rows - 1; y >= 0 && last.empty(); --y)
        last = core::trim(term::row_text(pane.grid.screen.row_span(y)));
    const std::string program = pane.program.program.empty() ? std::string("shell") : pane.program.program;
    // Windows' status codes are unsigned (0xC0000142 and the like).
    const std::string code = exit_code < 0 ? std::to_string(static_cast<std::uint32_t>(exit_code)) : std::to_string(exit_code);
    std::string text = "The shell " + program + " ended as soon as it started (exit code " + code + ")";
    if (!last.empty()) text += ": " + last;
    return text + ". Ctrl+Shift+N opens a new terminal.";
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
    // Taken before parsing, since the parser itself may move the offset.
    const std::size_t offset_before = pane.grid.view_offset;
    term::vt_parse(pane.grid, bytes);
    pane.last_output = std::chrono::steady_clock::now();
    const std::size_t offset_after = pane.grid.view_offset;
    if (offset_after != offset_before) {
        // The terminal moved its view (scrolled back rows stay put, a clear
        // returns to the live screen); the shown and aimed positions follow it.
        const float moved = static_cast<float>(offset_after) - static_cast<float>(offset_before);
        // Both positions shift by the same amount, so a glide under way keeps its remaining
        // distance: at 9.5 on the way to 10, an offset growing from 10 to 13 gives 12.5 and 13. An
        // offset of 0 ends the glide at the live screen.
        pane.scroll = offset_after == 0 ? 0 : std::max(0.0f, pane.scroll + moved);
        pane.scroll_target = offset_after == 0 ? 0 : std::max(0.0f, pane.scroll_target + moved);
    }
    if (!pane.grid.reply.empty()) {
        pane.program.input.write(pane.grid.reply);  // a program that went away loses its answers
        // Without this the same replies would be sent again with the next chunk.
        pane.grid.reply.clear();
    }
    OutputEffects effects;
    // Taking the values out of the grid reports each bell and clipboard text once.
    effects.bell = std::exchange(pane.grid.bell, false);
    effects.clipboard_text = std::exchange(pane.grid.clipboard_text, std::nullopt);
    return effects;
}

std::optional<HookEvent> read_hook_event(const term::HookMessage& message) {
    std::uint64_t pane = 0;
    const auto [end, error] = std::from_chars(message.pane.data(), message.pane.data() + message.pane.size(), pane);
    // The whole text must be the number: "12x" parses as 12 but stops early and is refused, as is
    // an empty string.
    if (error != std::errc{} || end != message.pane.data() + message.pane.size()) return std::nullopt;
    std::optional<core::Json> body = core::json_parse(message.json);
    if (!body) return std::nullopt;
    const core::JsonText* name = json_member(*body, "hook_event_name").as_string();
    if (!name) return std::nullopt;
    HookEvent event{pane, *name, std::nullopt};
    // A missing or empty session is left out and does not spoil the event, so the pane keeps the
    // session it already has.
    if (const core::JsonText* session = json_member(*body, "session_id").as_string(); session && !session->empty())
        event.session = *session;
    return event;
}

bool apply_hook_event(Terminals& terminals, Screen& screen, bool window_focused, const HookEvent& event) {
    auto index = pane_index(terminals.panes, event.pane);
    if (!index) return false;
    Pane& pane = terminals.panes[*index];
    // Done before the event's name is looked at, so a session can be learned from whichever event
    // first carries it.
    if (event.session && pane.agent_session != event.session) pane.agent_session = event.session;
    // Events for a pane with no known session change no marks.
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

// Tries the whole line first, then the text after the first prompt character that a blank follows.
// For "~/site$ codex" that is "codex"; this first split decides, even when it names no agent.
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

// The grid is read before the bytes are written, because it does not show them yet: a line
// "~/site$ cod" and the bytes "ex\r" are joined to "~/site$ codex". An ordinary command sets the
// agent back to None. Programs on the alternate screen are skipped, since their Enter does not run
// a shell command.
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
    // The target and the grid's offset are reset too; otherwise the view would glide back to its
    // old place.
    pane.scroll_target = 0;
    pane.grid.view_offset = 0;
    pane.program.input.write(bytes);
}

void close_all_panes(Terminals& terminals) { close_panes_before(terminals, UINT64_MAX); }

// Programs are closed while their panes still hold the handles, and only then are the panes
// erased.
void close_panes_before(Terminals& terminals, std::uint64_t first_kept) {
    for (Pane& pane : terminals.panes)
        if (pane.id < first_kept) close_pane_program(pane.program);
    std::erase_if(terminals.panes, [&](const Pane& pane) { return pane.id < first_kept; });
    // Erasing shifts the indexes, so the old focus could name another pane or none. With an empty
    // list 0 is out of range, which send_to_pane checks.
    terminals.focused = 0;
}

term::NoteReply answer_note(Terminals& terminals, notes::NotesState& notes, Screen& screen,
                            const term::NoteRequest& request) {
    auto index = pane_index(terminals.panes, request.pane);
    if (!index) return {false, "no pane " + std::to_string(request.pane) + " in this window"};
    auto answer = notes::apply_note_request(terminals.panes[*index].note, request.operation, request.text);
    if (!answer) return {false, "unknown note operation \"" + request.operation + "\""};
    // Reached only for a known pane and operation, so a refused request leaves the notes state and
    // the frame alone.
    notes::pane_note_changed(notes, request.pane);
    screen.needs_frame = true;
    return {true, *answer};
}

}  // namespace app
