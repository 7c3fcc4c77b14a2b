/*
 * Runs one Manager per session of the open project, from typed message to the agent's reply. A
 * message goes to the chat's current agent, or first through start_manager when none is set up or
 * another agent is wanted. Replies come back through the sink as AgentLineArrived, and
 * apply_manager_event finds their chat by key. Chats sit in app.manager_chats at their session's
 * index, and app.work.tools holds the located tools that decide which agent can run. A run is
 * begun before its chat is switched to it, and ended after its process is stopped.
 */
#include "app/manager.h"

#include "app/app.h"
#include "app/project.h"
#include "core/file.h"
#include "core/path.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "space/agents/conversation.h"
#include "space/agents/managerconfig.h"
#include "space/agents/managerrun.h"
#include "space/agents/stream.h"
#include "space/agents/tools.h"

namespace app {

namespace {

using agents::AgentKind;
using Clock = std::chrono::steady_clock;

constexpr auto install_search_pause = std::chrono::seconds(3);
constexpr auto install_search_limit = std::chrono::seconds(900);

bool located(const App& app, AgentKind kind) {
    // The kind's value is the index, so it must match the slots relocate_agent_tools fills: 0 for
    // Claude Code, 1 for Codex. None is ruled out before it can index anything.
    return kind != AgentKind::None && app.work.tools.located[static_cast<std::size_t>(kind)].has_value();
}

AgentKind default_agent(const App& app) {
    return app.derived.agent == CodingAgent::Codex ? AgentKind::Codex : AgentKind::ClaudeCode;
}

// The session's own choice as the workspace keeps it: "claude", "codex" or none.
AgentKind session_choice(const App& app, std::size_t session) {
    // Needs an open project; the callers check that before they get here.
    const core::Workspace& record = *app.project.open;
    if (session >= record.sessions.size()) return AgentKind::None;
    return agents::agent_kind_of_name(agents::trim_white_space(record.sessions[session].manager.agent));
}

// Worked out anew at each call from the saved choice, the default and the last tool search, so the
// answer can differ between two messages. None means that no agent can be started.
std::optional<AgentKind> wanted_agent(const App& app, std::size_t session) {
    return agents::wanted_manager_agent(session_choice(app, session), default_agent(app),
                                        located(app, AgentKind::ClaudeCode), located(app, AgentKind::Codex));
}

std::string settings_folder(const App& app) {
    return app.project.settings_dir.empty() ? plat::settings_dir() : app.project.settings_dir;
}

void toast(App& app, std::string title, std::string detail, int level) {
    app.project.toasts.push_back({std::move(title), std::move(detail), level});
    app.project.needs_redraw = true;
}

void touch(App& app) {
    app.needs_frame = true;
    app.project.needs_redraw = true;
}

std::string in_project(const App& app, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(app.project.open->folder) / core::path_from_utf8(name));
}

// The Manager's instructions: manager.md, written with the built-in text when
// it is missing; a file that cannot be read is left as it is and the
// built-in text is used.
std::string manager_instructions(const std::string& path) {
    auto text = core::read_file(path);
    if (text) return *text;
    // A failed write is ignored: the built-in text is used either way, and the next start tries
    // again if the file is still missing.
    if (text.error().missing) (void)core::write_file_atomic(path, agents::kBuiltInManagerPrompt);
    return std::string(agents::kBuiltInManagerPrompt);
}

// Clearing the run's number makes a second call do nothing, so the stop, restart and close paths
// can each call it without asking whether a run exists.
void end_run(App& app, agents::ManagerChat& chat) {
    if (!chat.run) return;
    agents::end_manager_run(*app.manager_runs, settings_folder(app), plat::own_process_id(), *chat.run);
    chat.run.reset();
}

agents::SharedSink manager_sink(const WakeHandle& wake) {
    // The sink holds its own copy of the wake handle and no reference to the App; events reach the
    // App as messages.
    return std::make_shared<agents::AgentEventSink>(
        [wake](std::uint64_t key, std::uint64_t generation, agents::AgentEvent event) {
            wake_app(wake, AgentLineArrived{key, generation, std::move(event)});
        });
}

// Steps of a (re)start: the tool, the prompt, the run's files; false when a
// toast says why it did not start.
bool start_manager(App& app, std::size_t session, agents::ManagerChat& chat) {
    // Searches at each start, so a tool installed since the last search is found without
    // restarting the program.
    relocate_agent_tools(app);
    const std::optional<AgentKind> wanted = wanted_agent(app, session);
    if (!wanted) {
        const AgentKind named = session_choice(app, session);
        if (named == AgentKind::None)
            toast(app, "Choose a coding agent", "Pick the manager's agent in the prompt box first.", 3);
        else
            toast(app, "No coding agent",
                  "Install " + std::string(agents::tool_name(named)) + " first: pick it in the prompt box.", 3);
        return false;
    }
    const std::string manager_md = in_project(app, ".tessaloo/manager.md");
    const std::string instructions = manager_instructions(manager_md);
    const std::string executable = plat::program_path();
    if (!app.tool_server || executable.empty()) {
        toast(app, "The manager can't start", "tessaloo's tool relay is not running.", 4);
        return false;
    }
    agents::ManagerLaunchInput input;
    input.agent = *wanted;
    input.executable = executable;
    input.port = app.tool_server->port();
    input.session = session;
    // A fresh number for each attempt. It names the run and becomes part of the chat's key below.
    input.manager = app.next_id++;
    input.project = app.project.open->folder;
    input.manager_md = manager_md;
    input.instructions = instructions;
    // Begun before the old Manager is touched: if this fails, the chat keeps its process, run and
    // agent as they were.
    auto config = agents::begin_manager_run(*app.manager_runs, settings_folder(app), plat::own_process_id(), input);
    if (!config) {
        toast(app, "The manager can't start", config.error(), 4);
        return false;
    }

    agents::AgentSession& agent = *chat.session;
    if (*wanted != chat.agent) agent.conversation.session_id.reset();  // the other tool cannot resume it
    // The process goes before its run is ended, so it is not left working with a run that has been
    // taken away. Both steps must come before chat.run gets the new number, or the old run could
    // no longer be ended.
    agents::stop_manager_process(chat);
    end_run(app, chat);
    agent.kind = *wanted;
    // Relies on wanted_agent naming an agent whose tool the search above has located.
    agent.program = *app.work.tools.located[static_cast<std::size_t>(*wanted)];
    agent.arguments = std::move(config->args);
    // Starts from an empty list, so the key variable of an earlier agent is not handed to this
    // one.
    agent.environment.clear();
    if (auto key = agents::load_agent_key(*wanted))
        agent.environment.emplace_back(std::string(agents::key_variable(*wanted)), *key);
    agent.folder = app.project.open->folder;
    // The tag marks the key as a Manager chat's, which apply_manager_event tests first. As the
    // number is new, a late line from the replaced process carries the old key and matches no
    // chat.
    agent.key = agents::kManagerChatKeyTag | input.manager;
    chat.set_up = true;
    chat.agent = *wanted;
    chat.run = input.manager;
    agents::append_activity_line(chat, "Manager ready (" + std::string(agents::tool_name(*wanted)) + ")");
    return true;
}

}  // namespace

void relocate_agent_tools(App& app) {
    const std::string search = plat::refreshed_path();
    app.work.tools.located[0] = agents::locate_agent_tool(AgentKind::ClaudeCode, search);
    app.work.tools.located[1] = agents::locate_agent_tool(AgentKind::Codex, search);
    app.work.tools.preferred = default_agent(app);
    // Stamped by each search, whoever asked for it, so a search made for a message also puts off
    // the next timed one.
    app.tools_searched_at = Clock::now();
    if (located(app, default_agent(app))) app.tool_wait_since.reset();
}

void relocate_while_installing(App& app, Clock::time_point now) {
    if (!app.tool_wait_since || now - *app.tool_wait_since >= install_search_limit) return;
    // Exactly 3 s after the last search is still too early; next_tool_search allows for this.
    if (app.tools_searched_at && now - *app.tools_searched_at <= install_search_pause) return;
    relocate_agent_tools(app);
    app.needs_frame = true;
}

std::optional<Clock::time_point> next_tool_search(const App& app, Clock::time_point now) {
    if (!app.tool_wait_since || now - *app.tool_wait_since >= install_search_limit) return std::nullopt;
    const Clock::time_point last = app.tools_searched_at.value_or(now);
    // The extra millisecond gets past the "at most 3 s" test in relocate_while_installing. After a
    // search at 10.000 s the next is due at 13.001 s; waking at 13.000 s would search nothing. A
    // time already past becomes now.
    return std::max(now, last + install_search_pause + std::chrono::milliseconds(1));
}

agents::ManagerChat* current_manager_chat(App& app) {
    if (!app.project.open) return nullptr;
    const std::size_t sessions = app.project.open->sessions.size();
    // Grows the list to one chat per session and does not shrink it here. Don't keep the returned
    // pointer: a later resize may move the chats, and close_manager_chats clears them.
    if (app.manager_chats.size() < sessions) app.manager_chats.resize(sessions);
    const std::size_t index = app.project.open->active_session;
    return index < app.manager_chats.size() ? &app.manager_chats[index] : nullptr;
}

void send_to_manager(App& app, std::string_view text) {
    const std::string message(agents::trim_white_space(text));
    agents::ManagerChat* chat = current_manager_chat(app);
    if (!chat || message.empty()) return;
    const std::size_t session = app.project.open->active_session;
    // During a turn the Manager is not replaced, even if another agent has been chosen; the switch
    // waits for a message sent between turns.
    if (!chat->turn()) {
        const std::optional<AgentKind> wanted = wanted_agent(app, session);
        // With Claude Code set up and Codex now wanted this is false, so start_manager runs and
        // drops the old conversation's id. When the start fails, its toast has told why and the
        // message is not added to the thread.
        const bool runs_wanted = chat->set_up && wanted && chat->agent == *wanted;
        if (!runs_wanted && !start_manager(app, session, *chat)) return;
    }
    agents::AgentSession& agent = *chat->session;
    // The message joins the thread before it is sent, so a failed send ends a turn that already
    // shows what was asked.
    agents::push_user_message(agent.conversation, message);
    if (chat->set_up) {
        auto sent = agents::send_message(agent, message, agent.conversation.session_id, manager_sink(app.wake));
        if (!sent) agents::fail_turn(agent.conversation, sent.error());
    } else {
        // Nothing was sent, so no reply would come to end the busy state.
        agent.conversation.busy = false;
    }
    touch(app);
}

void stop_manager(App& app, std::size_t session) {
    if (session >= app.manager_chats.size()) return;
    agents::ManagerChat& chat = app.manager_chats[session];
    agents::stop_manager_process(chat);
    end_run(app, chat);
    // Makes the next message go through start_manager again, which begins a new run.
    chat.set_up = false;
    agents::append_activity_line(chat, "Manager stopped");
    touch(app);
}

void new_manager_chat(App& app) {
    agents::ManagerChat* chat = current_manager_chat(app);
    if (!chat) return;
    // The stop comes first, so the old Manager is not still answering into the emptied thread. The
    // line about the new chat is added last, after the clearing that could take it away.
    stop_manager(app, app.project.open->active_session);
    agents::clear_conversation(chat->session->conversation);
    agents::append_activity_line(*chat, "New manager chat");
    touch(app);
}

void choose_manager_agent(App& app, AgentKind agent) {
    agents::ManagerChat* chat = current_manager_chat(app);
    if (!chat || agent == AgentKind::None) return;
    core::Workspace& record = *app.project.open;
    // Stored as text that session_choice must be able to read back. A running Manager is left
    // alone here; send_to_manager compares the agents and makes the switch.
    record.sessions[record.active_session].manager.agent = std::string(agents::program_name(agent));
    schedule_workspace_save(app.project, Clock::now());
    if (chat->set_up && chat->agent != agent)
        toast(app, "Manager agent changed",
              std::string(agents::tool_name(agent)) + " answers your next message, in a new conversation.", 0);
    touch(app);
}

// Call this while app.project still has the settings folder the runs were begun in, because
// end_run looks it up again for each chat.
void close_manager_chats(App& app) {
    for (agents::ManagerChat& chat : app.manager_chats) {
        agents::stop_manager_process(chat);
        end_run(app, chat);
    }
    app.manager_chats.clear();
}

bool apply_manager_event(App& app, const AgentLineArrived& line) {
    // False leaves the line to other receivers. A tagged key that matches no chat still returns
    // true below: it belongs to a replaced or closed Manager and is dropped.
    if ((line.key & agents::kManagerChatKeyTag) == 0) return false;
    for (agents::ManagerChat& chat : app.manager_chats) {
        if (chat.session->key != line.key) continue;
        agents::apply_agent_event(*chat.session, line.generation, line.event);
        if (chat.shown) app.needs_frame = true;
        app.project.needs_redraw = true;
        break;
    }
    return true;
}

void open_prompt_editor(App& app) {
    if (!app.project.open) return;
    auto tab = [&](std::string title, std::string file, std::string_view fallback) {
        PromptTab made{std::move(title), std::move(file), std::string(fallback), false};
        // Read from disk at each opening. A file that is missing or unreadable shows the fallback
        // with from_file false, and nothing is written until it is saved.
        if (auto text = core::read_file(in_project(app, made.file))) {
            made.content = std::move(*text);
            made.from_file = true;
        }
        return made;
    };
    // With no agent available the comparison is false, so the tab falls back to CLAUDE.md.
    const bool codex = wanted_agent(app, app.project.open->active_session) == AgentKind::Codex;
    const std::string instructions = codex ? "AGENTS.md" : "CLAUDE.md";
    PromptEditor editor;
    editor.tabs.push_back(tab("Manager prompt", ".tessaloo/manager.md", agents::kBuiltInManagerPrompt));
    editor.tabs.push_back(tab(instructions, instructions, ""));
    editor.tabs.push_back(tab("index.md", "index.md", ""));
    app.prompt_editor = std::move(editor);
    touch(app);
}

void save_prompt_file(App& app, std::string_view name, std::string_view content) {
    // The name is joined to the project folder and written to, so it is checked against the known
    // prompt files first.
    if (!app.project.open || !agents::is_prompt_file(name)) return;
    const std::string title(name);
    if (auto written = core::write_file_atomic(in_project(app, name), content); !written) {
        toast(app, title + " was not saved", written.error(), 4);
        return;
    }
    // start_manager reads manager.md once into the launch input, so a Manager that is already set
    // up keeps its earlier instructions.
    toast(app, title + " saved", name == ".tessaloo/manager.md" ? "The manager reads it from its next start." : "", 2);
}

}  // namespace app
