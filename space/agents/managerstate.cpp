/*
 * Keeps one Manager chat per session and decides, as a message is sent, whether the process behind
 * it can go on or has to be started afresh. send_to_manager compares what runs with the wanted
 * agent and model; on a difference start_manager begins a new run, ends the old one and fills the
 * chat's AgentSession, which send_message then uses. Output comes back through
 * apply_manager_event, matched by the session's key. The agent and model pickers just record a
 * choice, which the next comparison picks up. A run's token and folder are released through
 * end_run, after its process was stopped.
 */
#include "space/agents/managerstate.h"

#include <algorithm>

#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/roles.h"
#include "core/text.h"
#include "plat/paths.h"
#include "space/agents/conversation.h"
#include "space/agents/managerconfig.h"
#include "space/agents/stream.h"
#include "space/agents/toolsearch.h"
#include "space/agents/tools.h"

namespace agents {

namespace {

bool located(const ManagerContext& context, AgentKind kind) { return context.tool(kind).has_value(); }

// The session's own choice as the workspace keeps it: "claude", "codex" or none.
AgentKind session_choice(const ManagerContext& context, std::size_t session) {
    const core::Workspace& record = *context.project;
    if (session >= record.sessions.size()) return AgentKind::None;
    return agent_kind_of_name(core::trim_white_space(record.sessions[session].manager.agent));
}

// Reads context.project without a null test, through session_choice, so a caller has to know that
// a project is open.
std::optional<AgentKind> wanted_agent(const ManagerContext& context, std::size_t session) {
    return wanted_manager_agent(session_choice(context, session), context.default_agent,
                                located(context, AgentKind::ClaudeCode), located(context, AgentKind::Codex));
}

// The Manager's instructions: manager.md, written with the built-in text when
// it is missing; a file that cannot be read is left as it is, a notice says
// why it is not used, and the built-in text is used. One that leads
// outside the project through a link, or is no regular file, is refused: the
// agent would read that path itself, so the Manager does not start on it.
std::expected<std::string, std::string> manager_instructions(const std::string& project, const std::string& path,
                                                             const ManagerHost& host) {
    auto text = core::read_project_file(project, path, core::kMaxRoleFileBytes);
    if (text) return *text;
    // These two are tested before a missing or unreadable file, because falling back to the
    // built-in text would not help: the path of manager.md still goes into the launch input beside
    // the instructions.
    if (text.error().outside_project || text.error().not_regular)
        return std::unexpected(path + ": " + text.error().message + ".");
    if (text.error().missing)
        (void)core::write_file_atomic(path, kBuiltInManagerPrompt);
    else
        host.toast(".tessaloo/manager.md is not used",
                   path + " cannot be read (" + text.error().message + "), so it is left as it is.", 3);
    return std::string(kBuiltInManagerPrompt);
}

void end_run(ManagerChats& state, const ManagerHost& host, ManagerChat& chat) {
    if (!chat.run) return;
    end_manager_run(*state.runs, host.settings_dir(), plat::own_process_id(), *chat.run);
    chat.run.reset();
}

// The model a start passes for `agent`: the chosen one while its list still
// offers it and it is a plain name, else none (the tool picks).
std::string usable_model(const ManagerChats& state, AgentKind agent) {
    // None is turned away before it can index the two-entry array. An empty choice comes out empty
    // whichever way it leaves, which lets the tool pick.
    if (agent == AgentKind::None) return {};
    const std::string& chosen = state.model[static_cast<std::size_t>(agent)];
    if (!model_name_usable(chosen)) return {};
    for (const ModelChoice& offered : manager_models(state, agent))
        if (offered.id == chosen) return chosen;
    return {};
}

// Steps of a (re)start: the tool, the prompt, the run's files; false when a
// toast says why it did not start.
bool start_manager(ManagerChats& state, const ManagerHost& host, std::size_t session, ManagerChat& chat) {
    relocate_agent_tools(state, host);
    const ManagerContext context = host.context();
    const std::optional<AgentKind> wanted = wanted_agent(context, session);
    if (!wanted) {
        const AgentKind named = session_choice(context, session);
        if (named == AgentKind::None)
            host.toast("Choose a coding agent", "Pick the manager's agent in the prompt box first.", 3);
        else
            host.toast("No coding agent",
                       "Install " + std::string(tool_name(named)) + " first: pick it in the prompt box.", 3);
        return false;
    }
    const std::string manager_md = project_file(context, ".tessaloo/manager.md");
    const auto instructions = manager_instructions(context.project->folder, manager_md, host);
    if (!instructions) {
        host.toast("The manager can't start", instructions.error(), 4);
        return false;
    }
    const std::string executable = plat::program_path();
    if (!state.tool_server || executable.empty()) {
        host.toast("The manager can't start", "tessaloo's tool relay is not running.", 4);
        return false;
    }
    ManagerLaunchInput input;
    input.agent = *wanted;
    input.executable = executable;
    input.port = state.tool_server->port();
    input.session = session;
    // A restart takes a new number too. The folder name ends in it, so for process 4100 run 8 gets
    // 4100-8 while 4100-7 of the old run still stands.
    input.manager = host.next_id();
    input.project = context.project->folder;
    input.manager_md = manager_md;
    input.instructions = *instructions;
    input.model = usable_model(state, *wanted);
    // The new run is made while the old one still works. Should this fail, begin_manager_run
    // leaves nothing behind and the chat keeps its process, run and agent as they were.
    auto config = begin_manager_run(*state.runs, host.settings_dir(), plat::own_process_id(), input);
    if (!config) {
        host.toast("The manager can't start", config.error(), 4);
        return false;
    }

    AgentSession& agent = *chat.session;
    // chat.agent may come from restore_manager_chats as well as from an earlier start. It has to
    // be compared before it is overwritten below, or a Codex id would be offered to Claude Code.
    if (*wanted != chat.agent) agent.conversation.session_id.reset();  // the other tool cannot resume it
    stop_manager_process(chat);
    // Has to come before chat.run takes the new number: afterwards it would end the run just begun
    // and leave the old token and folder in place.
    end_run(state, host, chat);
    // Kept as passed, not as chosen: send_to_manager compares it with usable_model, so storing a
    // choice that is no longer listed would restart the Manager at each message.
    chat.model = input.model;
    agent.kind = *wanted;
    agent.program = *context.tool(*wanted);
    agent.arguments = std::move(config->args);
    agent.environment = std::move(config->environment);
    agent.preamble = std::move(config->preamble);
    if (auto key = load_agent_key(*wanted)) agent.environment.emplace_back(std::string(key_variable(*wanted)), *key);
    agent.folder = context.project->folder;
    // The key carries the run's number, so output still arriving under the former number matches
    // no chat in apply_manager_event and is dropped.
    agent.key = kManagerChatKeyTag | input.manager;
    chat.set_up = true;
    chat.agent = *wanted;
    chat.run = input.manager;
    append_activity_line(chat, "Manager ready (" + std::string(tool_name(*wanted)) + ")");
    return true;
}

}  // namespace

// The reference points into the array the context names and lasts no longer than that array.
// Without an array, or for None, it is an empty optional that lives as long as the program.
const std::optional<std::string>& ManagerContext::tool(AgentKind kind) const {
    static const std::optional<std::string> nowhere;
    if (!tools || kind == AgentKind::None) return nowhere;
    return (*tools)[static_cast<std::size_t>(kind)];
}

std::string project_file(const ManagerContext& context, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(context.project->folder) / core::path_from_utf8(name));
}

// The list grows to the record's session count and is not shrunk here: with 2 chats and 3 sessions
// it is resized to 3. Growing may move the chats, so a pointer from an earlier call must not be
// used after this one. An active session past the end gives null.
ManagerChat* current_manager_chat(ManagerChats& state, const ManagerContext& context) {
    if (!context.project) return nullptr;
    const std::size_t sessions = context.project->sessions.size();
    if (state.chats.size() < sessions) state.chats.resize(sessions);
    const std::size_t index = context.project->active_session;
    return index < state.chats.size() ? &state.chats[index] : nullptr;
}

const ManagerChat* shown_manager_chat(const ManagerChats& state, const ManagerContext& context) {
    if (!context.project) return nullptr;
    const std::size_t index = context.project->active_session;
    return index < state.chats.size() ? &state.chats[index] : nullptr;
}

std::optional<AgentKind> manager_agent(const ManagerContext& context) {
    if (!context.project) return std::nullopt;
    return wanted_agent(context, context.project->active_session);
}

std::optional<AgentKind> manager_chosen_agent(const ManagerContext& context) {
    if (!context.project) return std::nullopt;
    const AgentKind named = session_choice(context, context.project->active_session);
    if (named != AgentKind::None) return named;
    return manager_agent(context);
}

void send_to_manager(ManagerChats& state, const ManagerHost& host, std::string_view text) {
    const std::string message(core::trim_white_space(text));
    const ManagerContext context = host.context();
    ManagerChat* chat = current_manager_chat(state, context);
    if (!chat || message.empty()) return;
    const std::size_t session = context.project->active_session;
    // While turn() holds nothing is restarted, so a changed agent or model waits for a later
    // message. Otherwise the process is reused if agent and model both still match; a first
    // message, or one after a stop, finds set_up false and starts one.
    if (!chat->turn()) {
        const std::optional<AgentKind> wanted = wanted_agent(context, session);
        const bool runs_wanted = chat->set_up && wanted && chat->agent == *wanted &&
                                 chat->model == usable_model(state, *wanted);
        if (!runs_wanted && !start_manager(state, host, session, *chat)) return;
    }
    AgentSession& agent = *chat->session;
    push_user_message(agent.conversation, message);
    if (chat->set_up) {
        auto sent = send_message(agent, message, agent.conversation.session_id, host.new_sink());
        if (!sent) fail_turn(agent.conversation, sent.error());
    } else {
        // Reached only when turn() held on a chat that is not set up: nothing was sent, so no
        // answer is to be awaited.
        agent.conversation.busy = false;
    }
    host.repaint();
}

void stop_manager(ManagerChats& state, const ManagerHost& host, std::size_t session) {
    if (session >= state.chats.size()) return;
    ManagerChat& chat = state.chats[session];
    stop_manager_process(chat);
    end_run(state, host, chat);
    // The next message then goes through start_manager, even if agent and model are unchanged.
    chat.set_up = false;
    append_activity_line(chat, "Manager stopped");
    host.repaint();
}

void new_manager_chat(ManagerChats& state, const ManagerHost& host) {
    const ManagerContext context = host.context();
    ManagerChat* chat = current_manager_chat(state, context);
    if (!chat) return;
    stop_manager(state, host, context.project->active_session);
    // A turn cut short by the stop ends with "Stopped." in the thread, so clearing has to come
    // second or that notice would head the new chat.
    clear_conversation(chat->session->conversation);
    append_activity_line(*chat, "New manager chat");
    host.repaint();
}

void choose_manager_agent(ManagerChats& state, const ManagerHost& host, AgentKind agent) {
    const ManagerContext context = host.context();
    ManagerChat* chat = current_manager_chat(state, context);
    if (!chat || agent == AgentKind::None) return;
    host.save_session_agent(context.project->active_session, std::string(program_name(agent)));
    if (chat->set_up && chat->agent != agent)
        host.toast("Manager agent changed",
                   std::string(tool_name(agent)) + " answers your next message, in a new conversation.", 0);
    host.repaint();
}

const std::vector<ModelChoice>& manager_models(const ManagerChats& state, AgentKind agent) {
    static const std::vector<ModelChoice> none;
    if (agent == AgentKind::ClaudeCode) return state.models.claude;
    if (agent == AgentKind::Codex) return state.models.codex;
    return none;
}

std::size_t chosen_model_index(const ManagerChats& state, AgentKind agent) {
    if (agent == AgentKind::None) return 0;
    const std::vector<ModelChoice>& models = manager_models(state, agent);
    const std::string& chosen = state.model[static_cast<std::size_t>(agent)];
    for (std::size_t i = 0; i < models.size(); ++i)
        if (models[i].id == chosen) return i;
    return 0;
}

void choose_manager_model(ManagerChats& state, const ManagerHost& host, std::size_t index) {
    const std::optional<AgentKind> agent = manager_chosen_agent(host.context());
    if (!agent || *agent == AgentKind::None) return;
    const std::vector<ModelChoice>& models = manager_models(state, *agent);
    if (index >= models.size()) return;
    // There is one slot per agent, shared by the sessions: a model chosen in one also makes the
    // Managers of that agent in other sessions restart at their next message, if they ran a
    // different one.
    state.model[static_cast<std::size_t>(*agent)] = models[index].id;
    host.repaint();
}

void list_manager_models(const ManagerHost& host) {
    const ManagerContext context = host.context();
    if (!context.project || !host.try_start_thread || !host.post_models) return;
    // Copies, not references: the job outlives this call and runs beside the UI thread, which may
    // replace the located paths meanwhile. The folder is handed on with the list, so its receiver
    // can tell which project it was made for.
    const std::optional<std::string> claude = context.tool(AgentKind::ClaudeCode);
    const std::optional<std::string> codex = context.tool(AgentKind::Codex);
    const bool started = host.try_start_thread([post = host.post_models, project = context.project->folder, claude, codex] {
        post(project, list_agent_models(claude, codex));
    });
    if (!started)
        host.toast("The models were not listed", "The system could not start a thread for it.", 3);
}

// The chosen ids are left alone: one missing from the new list is passed over by usable_model and
// counts again if a later list offers it.
void apply_model_list(ManagerChats& state, AgentModels models) { state.models = std::move(models); }

void close_manager_chats(ManagerChats& state, const ManagerHost& host) {
    for (ManagerChat& chat : state.chats) {
        stop_manager_process(chat);
        end_run(state, host, chat);
    }
    state.chats.clear();
}

void restore_manager_chats(ManagerChats& state, const core::Workspace& record) {
    if (state.chats.size() < record.sessions.size()) state.chats.resize(record.sessions.size());
    for (std::size_t i = 0; i < record.sessions.size(); ++i) {
        const core::ManagerWindow& kept = record.sessions[i].manager;
        ManagerChat& chat = state.chats[i];
        chat.shown = kept.open;
        // A chat with nothing to resume still gets its panel state, set above. No process is
        // started here; the first message does that.
        if (!kept.session || !kept.conversation || !usable_resume_id(kept.conversation->id)) continue;
        const AgentKind agent = agent_kind_of_name(kept.conversation->agent);
        if (agent == AgentKind::None) continue;
        // The next start keeps the id only while it runs this same agent.
        chat.agent = agent;
        chat.session->conversation.session_id = kept.conversation->id;
    }
}

void keep_manager_chats(const ManagerChats& state, core::Workspace& record) {
    for (std::size_t i = 0; i < std::min(state.chats.size(), record.sessions.size()); ++i) {
        const ManagerChat& chat = state.chats[i];
        core::ManagerWindow& kept = record.sessions[i].manager;
        kept.open = chat.shown;
        const std::optional<std::string>& id = chat.session->conversation.session_id;
        kept.session = id.has_value();
        if (id) kept.conversation = core::ManagerConversation{std::string(program_name(chat.agent)), *id};
        else kept.conversation.reset();
    }
}

bool apply_manager_event(ManagerChats& state, const ManagerHost& host, std::uint64_t key, std::uint64_t generation,
                         const AgentEvent& event) {
    // The tag tells a Manager's key from other keys. Once it is there the event counts as handled,
    // even when no chat has that key any more, so a late line is dropped and the caller need not
    // look for another owner.
    if ((key & kManagerChatKeyTag) == 0) return false;
    for (ManagerChat& chat : state.chats) {
        if (chat.session->key != key) continue;
        apply_agent_event(*chat.session, generation, event);
        host.repaint();
        break;
    }
    return true;
}

}  // namespace agents
