#pragma once
// The Manager chat of one session: the read-only agent that answers the
// user's questions about the project. The entry keeps the chat's thread (the
// conversation of its agent session, which outlives every restart of the
// process), how its process is started, the run it belongs to, whether the
// panel shows, and the session's activity log. UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/commandline.h"
#include "space/agents/session.h"

namespace agents {

// Session keys of the Manager chats carry this bit (and the run number), so
// they never meet the task lifecycle's keys or the terminal cards'.
inline constexpr std::uint64_t kManagerChatKeyTag = std::uint64_t{1} << 61;

// The activity log of a session keeps at most this much.
inline constexpr std::size_t kActivityLines = 100;
inline constexpr std::size_t kActivityBytes = 8192;

// The default text of .tessaloo/manager.md (714 bytes).
extern const std::string_view kBuiltInManagerPrompt;

// The prompt editor's files, relative to the project folder; no other name is saved.
inline constexpr std::array<std::string_view, 4> kPromptFiles = {"index.md", "CLAUDE.md", "AGENTS.md",
                                                                  ".tessaloo/manager.md"};
bool is_prompt_file(std::string_view name);

struct ManagerChat {
    ManagerChat();

    // The thread and, once the Manager is set up, its start: program,
    // arguments, environment and folder. The conversation's session id is
    // the agent's, used to resume.
    std::unique_ptr<AgentSession> session;
    bool set_up = false;   // a start is stored; the process runs from the first message on
    AgentKind agent = AgentKind::ClaudeCode;
    std::string model;  // the model the stored start passes; empty: the tool picks
    std::optional<std::uint64_t> run;  // the Manager number of the stored start
    bool shown = false;    // the panel is open
    std::vector<std::string> activity;  // oldest first

    // The agent is answering a message.
    bool turn() const { return session->conversation.busy; }
    bool running() const { return session->process.has_value(); }
};

// The agent the Manager runs: the session's own choice when that tool is
// located, else the default when located, else Claude Code, else Codex;
// nothing when neither is located.
std::optional<AgentKind> wanted_manager_agent(AgentKind session_choice, AgentKind default_agent, bool claude_located,
                                              bool codex_located);

// One line at the end of the log; the oldest go once it holds more than
// kActivityLines lines or kActivityBytes bytes.
void append_activity_line(ManagerChat& chat, std::string line);

// Ends the process (the thread stays); a turn in progress ends with "Stopped.".
void stop_manager_process(ManagerChat& chat);

}  // namespace agents
