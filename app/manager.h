#pragma once
// The App's side of the Manager chats, one per session of the open
// project: when a message starts or restarts the session's Manager, with
// which agent, prompt and tool configuration; stopping it and starting a
// new chat; the prompt files the Manager and the agents read; and the
// search for the coding-agent tools.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/wake.h"
#include "space/agents/commandline.h"
#include "space/agents/managerchat.h"

namespace app {

struct App;

// Searches both tools again along the refreshed PATH and replaces the
// App's entries; the wait for an install ends once the default's tool is found.
void relocate_agent_tools(App& app);
// For each frame: while an install is awaited (for at most 900 s), searches
// again when 3 s have passed since the last search.
void relocate_while_installing(App& app, std::chrono::steady_clock::time_point now);
// When that next search is due; none while no install is awaited.
std::optional<std::chrono::steady_clock::time_point> next_tool_search(const App& app,
                                                                      std::chrono::steady_clock::time_point now);

// The chat of the shown session, made for every session on first use;
// none without an open project.
agents::ManagerChat* current_manager_chat(App& app);

// A message typed into the chat of the shown session. Problems end as toasts.
void send_to_manager(App& app, std::string_view text);
// Stops the Manager of the session at that index: a turn in progress ends
// with "Stopped.", the run's token stops working and its folder goes.
void stop_manager(App& app, std::size_t session);
// Stops the shown session's Manager and empties its thread.
void new_manager_chat(App& app);
// The agent the shown session's Manager is to run, saved with the workspace.
void choose_manager_agent(App& app, agents::AgentKind agent);
// Ends every chat's process and run (the project closes, or the program ends).
void close_manager_chats(App& app);

// One line of a Manager's output; false when the key is no chat's.
bool apply_manager_event(App& app, const AgentLineArrived& line);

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
// Opens the editor on the Manager prompt, CLAUDE.md (AGENTS.md for a Codex
// Manager) and index.md; nothing without an open project.
void open_prompt_editor(App& app);
// Saves one of the four prompt files; any other name is ignored.
void save_prompt_file(App& app, std::string_view name, std::string_view content);

}  // namespace app
