#pragma once
// The agents' session logs: finds the logs of Claude Code (JSON lines under
// its `projects` folder) and Codex (`rollout-*.jsonl` under `sessions`) that
// belong to a project and its task worktrees, reads each from where the last
// poll stopped, and turns each log that gained whole lines into a record.
// Runs on the reader thread only; unreadable folders, files and lines are
// skipped and tried again at the next poll.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "space/eco/session.h"

namespace eco {

// Where the agents keep their folders; none when not known.
struct AgentHomes {
    std::optional<std::string> claude;
    std::optional<std::string> codex;
};

// CLAUDE_CONFIG_DIR, else USERPROFILE (else HOME) joined with .claude.
std::optional<std::string> claude_home();
// CODEX_HOME, else USERPROFILE (else HOME) joined with .codex.
std::optional<std::string> codex_home();
AgentHomes agent_homes();

// The path with every character but a-z, A-Z and 0-9 made `-`, one a
// character: the name Claude Code gives a working folder's log folder.
std::string claude_folder_name(std::string_view path);
// `\` made `/`, trailing `/` dropped, lower-cased.
std::string normalise_path(std::string_view text);
// "2026-01-02T03:04:05(.123)(Z|+01:00)" as seconds since 1970.
std::optional<std::int64_t> parse_timestamp(std::string_view text);

struct CallFlags {
    bool is_file_read = false;
    bool is_test_run = false;
};

struct SessionTally {
    SessionRecord record;
    std::set<std::string> seen_messages;
    std::map<std::string, CallFlags> calls;
    std::uint64_t tool_output = 0;
    std::uint64_t file_reads = 0;
    std::uint64_t conversation = 0;
};

enum class Agent : std::uint8_t { claude, codex };

// The longest line an agent writes (a tool's output or an image inlined in
// one entry); a longer one is dropped rather than held whole.
inline constexpr std::size_t kMaxLogLine = 8u << 20;

struct LogCursor {
    Agent agent = Agent::claude;
    std::string pending;  // bytes after the last whole line
    bool skipping_line = false;     // inside a line past kMaxLogLine: bytes are dropped up to its newline
    bool long_line_noted = false;   // the log's first dropped line was noted; later ones are not
    std::uint64_t read_offset = 0;
    bool first_line_done = true;
    std::optional<SessionTally> tally;  // none once the log is known to be another project's
};

struct LogReader {
    std::string project;
    std::string worktrees;  // may be empty
    AgentHomes homes;
    std::map<std::string, LogCursor> cursors;  // by the log's path
    std::vector<std::string> notes;            // for the user, taken by whoever runs the reader
};

LogReader new_log_reader(std::string project, std::string worktrees, AgentHomes homes);

// The records of the logs that gained whole lines since the last call.
// `now` is seconds since 1970; logs older than 14 days are not opened.
std::vector<SessionRecord> read_agent_logs(LogReader& reader, std::uint64_t now);

// What one line of a log does to its tally (exposed for the reader's tests).
void handle_log_line(SessionTally& tally, Agent agent, std::string_view line);
SessionRecord record_of(const SessionTally& tally);
CallFlags classify_call(std::string_view name, std::string_view command);

}  // namespace eco
