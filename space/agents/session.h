#pragma once
// One conversation with a coding-agent tool run as a headless child. The
// session owns the process, the write end of its input, the job that holds
// its process tree and the Conversation. Two reader threads hand every line
// of the tool's output and error output to the event sink; the owner applies
// them on the UI thread (apply_agent_event, stream.h).
//
// Claude Code runs as one process per session, one input line per message.
// Codex runs one `exec` process per message, reading the message to the end
// of its input; a later run continues the thread through its resume id.
// Every start and every close raises `generation`, so events of an older
// process are dropped.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/job.h"
#include "plat/launch.h"
#include "space/agents/commandline.h"
#include "space/agents/conversation.h"
#include "space/agents/handback.h"

namespace agents {

inline constexpr std::size_t kReaderBuffer = 8192;

struct AgentSession {
    AgentSession() = default;
    AgentSession(const AgentSession&) = delete;
    AgentSession& operator=(const AgentSession&) = delete;
    ~AgentSession();

    plat::Stream input;  // write end of the tool's input; invalid when absent
    plat::JobGuard job;
    std::optional<plat::Child> process;
    std::string program;
    std::vector<std::string> arguments;  // base arguments of every start
    std::vector<std::pair<std::string, std::string>> environment;  // added in order
    std::string folder;
    std::optional<std::string> preamble;  // before a message that does not resume
    std::uint64_t key = 0;
    std::uint64_t generation = 0;
    AgentKind kind = AgentKind::ClaudeCode;
    Conversation conversation;
    // The agent's own settings file (path, content): written before every
    // start, so the tool never starts without it, and removed when the
    // process ends.
    std::optional<std::pair<std::string, std::string>> settings_file;
};

// "Claude Code" or "Codex".
std::string_view tool_name(AgentKind kind);

// Sends one user message, starting the tool when it needs a new process.
std::expected<void, std::string> send_message(AgentSession& session, std::string_view text,
                                              const std::optional<std::string>& resume_id, const SharedSink& sink);
std::expected<void, std::string> start_agent_process(AgentSession& session, std::vector<std::string> arguments,
                                                     const SharedSink& sink);
// The text and one line feed.
std::expected<void, std::string> write_agent_line(AgentSession& session, std::string_view text);
// Ends the process tree and raises the generation; the conversation stays.
void close_agent(AgentSession& session);
// Clean-up after the output of `generation` ended; nothing for an older one.
void agent_exited(AgentSession& session, std::uint64_t generation);

// The user line written for a message: {"type":"user","message":{"role":"user","content":TEXT}}.
std::string claude_user_line(std::string_view text);

// A resume id goes into the argument list: it must not read as an option
// or hold anything but letters, digits and "-", "_", ".", ":".
bool usable_resume_id(std::string_view id);

}  // namespace agents
