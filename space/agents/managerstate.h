#pragma once
// The Manager chats of the open project, one per session, as one record:
// the live runs and the listener their tool calls come through, each
// session's chat, the prompt file editor, and the search for the
// coding-agent tools while an install is awaited. What the Manager reads of
// the rest of the program comes as a ManagerContext, what it asks of it
// through a ManagerHost, so that the same code runs in the window and in a
// test.
//
// This module: when a message starts or restarts the session's Manager,
// with which agent, prompt and tool configuration; stopping it and starting
// a new chat. Everything runs on the UI thread.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "space/agents/commandline.h"
#include "space/agents/managerchat.h"
#include "space/agents/managerrun.h"
#include "space/agents/modellist.h"
#include "space/agents/projectroles.h"
#include "space/agents/toolserver.h"
#include "space/agents/workerlist.h"

namespace agents {

// The prompt editor's tabs, each bound to a file of the project folder.
struct PromptTab {
    std::string title;
    std::string file;     // relative to the project folder
    std::string content;  // the file's text, or the tab's default when it cannot be read
    bool from_file = false;
};
struct PromptEditor {
    std::vector<PromptTab> tabs;
    std::size_t tab = 0;
};

struct ManagerChats {
    // The live Manager runs and their tokens, shared with the listener their
    // tool calls come through; no listener when it could not start.
    std::shared_ptr<ManagerRuns> runs = std::make_shared<ManagerRuns>();
    std::unique_ptr<ToolServer> tool_server;
    // The chat of each session of the open project, by session index.
    std::vector<ManagerChat> chats;
    std::optional<PromptEditor> prompt_editor;  // while it is open
    // When the agent tools were last searched for, and since when an install is awaited.
    std::optional<Clock::time_point> tools_searched_at;
    std::optional<Clock::time_point> tool_wait_since;
    // The models each tool offers, as the last list found them, and the one
    // chosen for each (Claude Code, Codex): empty lets the tool pick.
    AgentModels models;
    std::array<std::string, 2> model;
};

// Where each coding-agent tool was found: Claude Code, Codex.
using AgentToolPaths = std::array<std::optional<std::string>, 2>;

// What the Manager reads of the rest of the program, taken afresh for each
// call (it is cheap: the panel's place is asked for many times a frame).
struct ManagerContext {
    const core::Workspace* project = nullptr;  // the open project's record; none while no project is open
    AgentKind default_agent = AgentKind::ClaudeCode;  // the coding agent the settings name
    const AgentToolPaths* tools = nullptr;            // as the task Work found them; none: no tool located

    // Where the task Work found that tool.
    const std::optional<std::string>& tool(AgentKind kind) const;
};

using ToolAnswer = std::expected<std::string, std::string>;

struct ManagerHost {
    std::function<ManagerContext()> context;
    std::function<std::string()> settings_dir;  // the runs' folders go in its "manager" folder
    // The agent a session's Manager is to run ("claude" or "codex"), kept in
    // the workspace record and saved with it.
    std::function<void(std::size_t session, std::string agent)> save_session_agent;
    // A search's results for the task Work: where each tool was found
    // (Claude Code, Codex) and the one the settings prefer.
    std::function<void(AgentToolPaths located, AgentKind preferred)> tools_found;
    std::function<void(std::string title, std::string detail, int level)> toast;
    std::function<SharedSink()> new_sink;    // a Manager's output reaches the UI thread through it
    std::function<std::uint64_t()> next_id;  // the number of a new Manager run
    std::function<Clock::time_point()> now;
    std::function<void()> repaint;
    // The shown session's panel opened or closed: the layout changes, and
    // an open chat's composer takes the typing.
    std::function<void(bool shown)> chat_toggled;
    // Shows the prompt editor's files, as they were read, in the window's
    // dialog of the Manager's files.
    std::function<void(PromptEditor editor)> show_prompt_files;
    // What the Manager's two tools answer from: the open project's roles and
    // the terminals of the shown session.
    std::function<const ProjectRoles&()> roles;
    std::function<std::vector<WorkerEntry>()> shown_workers;
    // Called on the listener's thread: hands a tool call to the UI thread,
    // which answers it through `answer`; false when the window has closed.
    std::function<bool(ToolRequest request, std::shared_ptr<std::promise<ToolAnswer>> answer)> post_tool_call;
    // Runs a job off the UI thread; false when no thread could be made.
    std::function<bool(std::function<void()>)> try_start_thread;
    // From a job's thread: the models the tools offer for that project.
    std::function<bool(std::string project, AgentModels models)> post_models;
};

// A file of the open project's folder, by its name relative to the folder.
std::string project_file(const ManagerContext& context, std::string_view name);

// The chat of the shown session, made for every session on first use;
// none without an open project.
ManagerChat* current_manager_chat(ManagerChats& state, const ManagerContext& context);
// The shown session's chat once it has been made: the const side of current_manager_chat.
const ManagerChat* shown_manager_chat(const ManagerChats& state, const ManagerContext& context);

// The agent the shown session's Manager runs or would run: its own choice
// when that tool is located, else the default, else whichever is located;
// none without a project or a located tool.
std::optional<AgentKind> manager_agent(const ManagerContext& context);
// The agent the chat panel names: the session's own choice, installed or
// not (it may be installing), else the one manager_agent gives.
std::optional<AgentKind> manager_chosen_agent(const ManagerContext& context);

// A message typed into the chat of the shown session. Problems end as toasts.
void send_to_manager(ManagerChats& state, const ManagerHost& host, std::string_view text);
// Stops the Manager of the session at that index: a turn in progress ends
// with "Stopped.", the run's token stops working and its folder goes.
void stop_manager(ManagerChats& state, const ManagerHost& host, std::size_t session);
// Stops the shown session's Manager and empties its thread.
void new_manager_chat(ManagerChats& state, const ManagerHost& host);
// The agent the shown session's Manager is to run, saved with the workspace.
void choose_manager_agent(ManagerChats& state, const ManagerHost& host, AgentKind agent);
// The models the Manager's picker offers for an agent (Claude Code's or
// Codex's list), and the position of the chosen one in it (0, the tool's own
// pick, when the chosen one is no longer listed).
const std::vector<ModelChoice>& manager_models(const ManagerChats& state, AgentKind agent);
std::size_t chosen_model_index(const ManagerChats& state, AgentKind agent);
// The model at `index` of the shown session's agent's list is the one its
// Manager runs from the next message on; an index past the list changes nothing.
void choose_manager_model(ManagerChats& state, const ManagerHost& host, std::size_t index);
// Lists the models the located tools offer, on a job thread; nothing
// without an open project. A thread that cannot start says so.
void list_manager_models(const ManagerHost& host);
// A list came back: it replaces the one before.
void apply_model_list(ManagerChats& state, AgentModels models);
// Ends every chat's process and run (the project closes, or the program ends).
void close_manager_chats(ManagerChats& state, const ManagerHost& host);

// What the workspace keeps of each session's chat: whether its panel is
// open, and the conversation its agent can go on with (by the id that agent
// gave it; an id that could pass for an option is not taken back).
void restore_manager_chats(ManagerChats& state, const core::Workspace& record);
void keep_manager_chats(const ManagerChats& state, core::Workspace& record);

// One line of a Manager's output; false when the key is no chat's.
bool apply_manager_event(ManagerChats& state, const ManagerHost& host, std::uint64_t key, std::uint64_t generation,
                         const AgentEvent& event);

}  // namespace agents
