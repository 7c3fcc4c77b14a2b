/*
 * Turns the session logs that Claude Code and Codex leave on disk into one SessionRecord per
 * session of a project. read_agent_logs finds the logs, reads only the bytes each has gained since
 * the last poll, and passes whole lines to handle_log_line, which updates the tally kept in that
 * log's cursor. record_of then derives a record from the tally. The LogReader holds the cursors
 * between polls, so the same one must be passed each time. Lines have to arrive in file order,
 * because the startup, compaction and idle rules depend on what came before.
 */
#include "space/eco/logreader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/json.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/paths.h"
#include "space/eco/tokens.h"

namespace eco {

namespace fs = std::filesystem;

namespace {

// Applied twice: to the day folders of Codex, and to the modification time of each log of either
// agent.
constexpr std::uint64_t kCutOffSeconds = 1'209'600;  // 14 days
// Counted in decoded characters, not bytes, so a cut never falls inside a UTF-8 sequence.
constexpr std::size_t kPromptChars = 400;
// One poll reads at most this much of one log; the rest waits for the next.
constexpr std::uint64_t kMaxReadPerPoll = 64ull << 20;

// A variable set to nothing counts as not set, so the fallbacks still apply.
std::optional<std::string> set_variable(std::string_view name) {
    auto value = plat::env(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

std::optional<std::string> user_home() {
    if (auto home = set_variable("USERPROFILE")) return home;
    return set_variable("HOME");
}

// The agent's own variable wins and is used as it stands; otherwise the folder is looked for under
// the user's home. Nothing comes back when neither is known, and find_logs then leaves that agent
// out.
std::optional<std::string> home_of(std::string_view variable, std::string_view folder) {
    if (auto set = set_variable(variable)) return set;
    if (auto home = user_home()) return core::path_to_utf8(core::path_from_utf8(*home) / folder);
    return std::nullopt;
}

// A member of an object read as json_get does: missing or another kind is null.
const core::Json* member(const core::Json* object, std::string_view key) {
    // A null object is accepted, so lookups can be chained through missing levels without a check
    // at each one.
    if (!object || !object->is_object()) return nullptr;
    const core::Json* value = object->get(key);
    return value && !value->is_null() ? value : nullptr;
}

// The view borrows from the parsed JSON and lasts only as long as the document does; whatever goes
// into a record or tally is copied into a string first.
std::string_view text_of(const core::Json* value) {
    if (!value || !value->is_string()) return {};
    return value->as_string()->view();
}

std::string_view text_member(const core::Json* object, std::string_view key) { return text_of(member(object, key)); }

// Reads a count by way of a double and clamps it. The negated test sends NaN as well as zero and
// negatives to 0, and values from 2^64 up become UINT64_MAX, since converting them directly would
// be undefined. Above 2^53 the result may be rounded.
std::uint64_t u64_of(const core::Json* value) {
    if (!value) return 0;
    const auto number = value->as_double();
    if (!number || !(*number > 0)) return 0;
    if (*number >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(*number);
}

std::uint64_t u64_member(const core::Json* object, std::string_view key) { return u64_of(member(object, key)); }

bool true_member(const core::Json* object, std::string_view key) {
    const core::Json* value = member(object, key);
    return value && value->as_bool().value_or(false);
}

std::string first_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    // Moves at least one byte even where decoding reports no length, so malformed text can't stall
    // the loop.
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += std::max<std::size_t>(1, core::decode_utf8(text, pos).length);
    return std::string(text.substr(0, std::min(pos, text.size())));
}

// Content comes either as a plain string or as an array of items. From an array the text members
// are joined with newlines, and items without text, such as images, are passed over.
std::string content_text(const core::Json* value) {
    if (!value) return {};
    if (value->is_string()) return std::string(value->as_string()->view());
    std::string out;
    if (const auto* items = value->as_array()) {
        bool first = true;
        for (const core::Json& item : *items) {
            const core::Json* text = member(&item, "text");
            if (!text || !text->is_string()) continue;
            if (!first) out += '\n';
            out += text->as_string()->view();
            first = false;
        }
    }
    return out;
}

// Accepts a command as one string or as an argument list. The list ["bash", "-lc", "cargo test"]
// becomes "bash -lc cargo test", which is why classify_call also looks for a runner in the middle
// of a segment.
std::string command_text(const core::Json* arguments) {
    const core::Json* command = member(arguments, "command");
    if (!command) return {};
    if (command->is_string()) return std::string(command->as_string()->view());
    std::string out;
    if (const auto* items = command->as_array())
        for (const core::Json& item : *items) {
            if (!item.is_string()) continue;
            if (!out.empty()) out += ' ';
            out += item.as_string()->view();
        }
    return out;
}

// Cuts a shell line at newlines, &, ; and |, so "cd app && cargo test | sort" gives "cd app",
// "cargo test" and "sort". The empty piece between the two & is dropped. Quotes are not
// interpreted: a separator inside them cuts as well. The views point into `command`.
std::vector<std::string_view> segments(std::string_view command) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Runs one step past the end, so that the last piece is closed like the others.
    for (std::size_t i = 0; i <= command.size(); ++i) {
        if (i < command.size() && command[i] != '\n' && command[i] != '&' && command[i] != ';' && command[i] != '|')
            continue;
        std::string_view part = core::trim(command.substr(start, i - start));
        if (!part.empty()) out.push_back(part);
        start = i + 1;
    }
    return out;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && core::is_ascii_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !core::is_ascii_space(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Takes in something the user typed. Text that opens with '<' is left out entirely, so tagged
// blocks logged under the user's role neither become a prompt nor count as conversation. The first
// prompt is set once and the last one is overwritten each time.
void record_user_text(SessionTally& tally, std::string_view raw) {
    const std::string_view text = core::trim_white_space(raw);
    if (text.empty() || text.front() == '<') return;
    SessionRecord& r = tally.record;
    if (r.first_prompt.empty()) r.first_prompt = first_chars(text, kPromptChars);
    r.last_prompt = first_chars(text, kPromptChars);
    r.idle = false;
    tally.conversation += text_tokens(text);
}

// Remembers under the call's id what kind of call it was, because the result arrives on a later
// line that carries only the id. It also notes use of the quiet runner and of MCP servers.
void record_tool_call(SessionTally& tally, std::string_view call_id, std::string_view name, std::string_view command) {
    tally.calls[std::string(call_id)] = classify_call(name, command);
    for (std::string_view segment : segments(command)) {
        const std::string lower = core::ascii_lower(segment);
        if (lower.find("tessaloo") != std::string::npos &&
            (lower.find("tessaloo run ") != std::string::npos || lower.find("tessaloo.exe\" run ") != std::string::npos ||
             lower.find("tessaloo.exe run ") != std::string::npos))
            tally.record.used_quiet_runner = true;
    }
    if (name.starts_with("mcp__")) {
        std::string_view rest = name.substr(5);
        // "mcp__files__read" gives the server "files". Without a second "__" the whole rest is
        // taken as the server, and each server is listed once.
        const std::size_t end = rest.find("__");
        std::string server(end == std::string_view::npos ? rest : rest.substr(0, end));
        auto& servers = tally.record.mcp_servers;
        if (!server.empty() && std::ranges::find(servers, server) == servers.end()) servers.push_back(server);
    }
    // Takes the larger of the two estimates, not their sum: a call without a command still counts
    // for its name.
    tally.conversation += std::max(text_tokens(name), text_tokens(command));
}

// Adds the output to file reads or to other tool output, never both. The test figure is kept
// beside these, so output of a test run is counted there in addition. A result whose call was not
// seen goes to tool output.
void record_tool_result(SessionTally& tally, std::string_view call_id, std::string_view text) {
    const std::uint64_t n = text_tokens(text);
    const auto call = tally.calls.find(std::string(call_id));
    if (call == tally.calls.end()) {
        tally.tool_output += n;
        return;
    }
    (call->second.is_file_read ? tally.file_reads : tally.tool_output) += n;
    if (call->second.is_test_run) tally.record.test_output_tokens += n;
}

// Estimates what filled the context before the conversation began: the first input size less the
// conversation counted so far. With 20,000 tokens in and 500 of conversation, startup is 19,500.
// Once it is above 0 it stays; a result of 0 is worked out again at the next turn.
void startup_rule(SessionTally& tally, std::uint64_t in) {
    if (tally.record.startup_tokens == 0) tally.record.startup_tokens = in > tally.conversation ? in - tally.conversation : 0;
}

// A context that falls below half its last size is taken as compacted, and the three running sums
// restart. After 120,000 tokens a turn of 50,000 resets them, one of 70,000 does not. It must run
// before context_tokens is overwritten, as it compares against the old value.
void compaction_rule(SessionTally& tally, std::uint64_t context) {
    if (context < tally.record.context_tokens / 2) tally.tool_output = tally.file_reads = tally.conversation = 0;
}

// Handles one Codex line by its outer type and, for events and response items, by the payload's
// type. A line of another type changes nothing. The payload may be null, which the member helpers
// accept.
void codex_line(SessionTally& tally, const core::Json& line) {
    const std::string_view type = text_member(&line, "type");
    const core::Json* p = member(&line, "payload");
    const std::string_view ptype = text_member(p, "type");
    SessionRecord& r = tally.record;
    if (type == "session_meta") {
        r.session_id = std::string(text_member(p, "id"));
    } else if (type == "turn_context") {
        if (const core::Json* model = member(p, "model"); model && model->is_string()) r.model = std::string(text_of(model));
    } else if (type == "event_msg") {
        if (ptype == "task_started") r.idle = false;
        else if (ptype == "task_complete") r.idle = true;
        else if (ptype == "token_count") {
            const core::Json* info = member(p, "info");
            // A count without details is not a turn and leaves the earlier figures alone.
            if (!info) return;
            ++r.turns;
            const core::Json* total = member(info, "total_token_usage");
            // These totals already cover the whole session, so they replace the old values.
            // claude_line has to add, because its usage is given per message.
            r.total_tokens = u64_member(total, "total_tokens");
            r.cached_tokens = u64_member(total, "cached_input_tokens");
            const core::Json* last = member(info, "last_token_usage");
            const std::uint64_t in = u64_member(last, "input_tokens");
            const std::uint64_t out = u64_member(last, "output_tokens");
            startup_rule(tally, in);
            compaction_rule(tally, in + out);
            r.context_tokens = in + out;
            r.context_window = u64_member(info, "model_context_window");
        }
    } else if (type == "response_item") {
        if (ptype == "message") {
            const std::string_view role = text_member(p, "role");
            if (const core::Json* content = member(p, "content"); content && content->as_array())
                for (const core::Json& item : *content->as_array()) {
                    const std::string_view text = text_member(&item, "text");
                    if (role == "assistant") tally.conversation += text_tokens(text);
                    else if (role == "user") record_user_text(tally, text);
                }
        } else if (ptype == "function_call") {
            const std::string_view arguments = text_member(p, "arguments");
            std::string command;
            // The arguments are JSON packed in a string. If they don't parse, or hold no command,
            // the raw text stands in, so the call is still weighed and classified.
            if (auto parsed = core::json_parse(arguments)) command = command_text(&*parsed);
            if (command.empty()) command = std::string(arguments);
            record_tool_call(tally, text_member(p, "call_id"), text_member(p, "name"), command);
        } else if (ptype == "custom_tool_call") {
            record_tool_call(tally, text_member(p, "call_id"), text_member(p, "name"), text_member(p, "input"));
        } else if (ptype == "function_call_output" || ptype == "custom_tool_call_output") {
            record_tool_result(tally, text_member(p, "call_id"), content_text(member(p, "output")));
        }
    }
}

// Handles one Claude Code line. Assistant lines bring text, tool calls and usage; user lines bring
// prompts and also the results of tools.
void claude_line(SessionTally& tally, const core::Json& line) {
    const std::string_view type = text_member(&line, "type");
    const core::Json* m = member(&line, "message");
    SessionRecord& r = tally.record;
    if (type == "assistant") {
        if (const core::Json* model = member(m, "model"); model && model->is_string()) {
            const std::string_view name = text_of(model);
            // A name in angle brackets is a placeholder, not a model, so the last real name is
            // kept.
            if (name.empty() || name.front() != '<') r.model = std::string(name);
        }
        if (const core::Json* content = member(m, "content"); content && content->as_array())
            for (const core::Json& block : *content->as_array()) {
                const std::string_view kind = text_member(&block, "type");
                if (kind == "thinking") tally.conversation += text_tokens(text_member(&block, "thinking"));
                else if (kind == "text") tally.conversation += text_tokens(text_member(&block, "text"));
                else if (kind == "tool_use") {
                    const core::Json* input = member(&block, "input");
                    const core::Json* command = member(input, "command");
                    // Tools without a command string are represented by their whole input as
                    // compact JSON, so that their arguments still count.
                    std::string text = command && command->is_string() ? std::string(text_of(command))
                                       : input                         ? core::json_to_compact_text(*input)
                                                                       : std::string();
                    record_tool_call(tally, text_member(&block, "id"), text_member(&block, "name"), text);
                }
            }
        // Only a reply that ended its turn leaves the session idle; another stop reason, such as a
        // tool call, means work goes on. Lines without one keep the earlier value.
        if (const core::Json* stop = member(m, "stop_reason"); stop && stop->is_string()) r.idle = text_of(stop) == "end_turn";
        const std::string_view id = text_member(m, "id");
        const core::Json* usage = member(m, "usage");
        // One message can be spread over several lines that repeat its usage. The set of seen ids
        // lets the first line count and the rest pass, or the totals would multiply. The content
        // above is counted on each line.
        if (!id.empty() && usage && tally.seen_messages.insert(std::string(id)).second) {
            // Cached tokens are reported apart from input_tokens, so the three are added to get
            // the full size of the input: 10 new, 2,000 written to the cache and 30,000 read from
            // it make 32,010.
            const std::uint64_t in = u64_member(usage, "input_tokens") + u64_member(usage, "cache_creation_input_tokens") +
                                     u64_member(usage, "cache_read_input_tokens");
            const std::uint64_t total = in + u64_member(usage, "output_tokens");
            if (total > 0) {
                ++r.turns;
                r.total_tokens += total;
                r.cached_tokens += u64_member(usage, "cache_read_input_tokens");
                // A side chain has a context of its own. Its tokens count towards the session's
                // total, but letting it into the context figures could look like a compaction of
                // the main conversation.
                if (!true_member(&line, "isSidechain")) {
                    startup_rule(tally, in);
                    compaction_rule(tally, total);
                    r.context_tokens = total;
                }
                // The id is set only here, so a Claude session has none, and is not reported,
                // until a message with usage appears.
                if (r.session_id.empty()) r.session_id = std::string(text_member(&line, "sessionId"));
            }
        }
    } else if (type == "user" && !true_member(&line, "isMeta")) {
        const core::Json* content = member(m, "content");
        if (content && content->is_string()) record_user_text(tally, text_of(content));
        else if (content && content->as_array())
            for (const core::Json& block : *content->as_array()) {
                const std::string_view kind = text_member(&block, "type");
                if (kind == "tool_result")
                    record_tool_result(tally, text_member(&block, "tool_use_id"), content_text(member(&block, "content")));
                else if (kind == "text") record_user_text(tally, text_member(&block, "text"));
            }
    }
}

// Decides from a Codex log's first line whether the session ran in this project or in one of its
// worktrees. The added slash keeps "/work/app2" from matching "/work/app". A line that doesn't
// parse counts as no match.
bool codex_first_line_matches(const LogReader& reader, std::string_view line) {
    const auto parsed = core::json_parse(line);
    if (!parsed) return false;
    const std::string cwd = normalise_path(text_member(member(&*parsed, "payload"), "cwd"));
    const std::string project = normalise_path(reader.project);
    const std::string worktrees = normalise_path(reader.worktrees);
    if (cwd == project || cwd.starts_with(project + "/")) return true;
    return !worktrees.empty() && cwd.starts_with(worktrees + "/");
}

// Converts to the system clock, whose seconds can be compared with the cut-off. Times before 1970
// read as 0; on failure `error` is set as well, and the caller has to test it.
std::uint64_t modified_seconds(const fs::path& path, std::error_code& error) {
    const auto stamp = fs::last_write_time(path, error);
    if (error) return 0;
    const auto system = std::chrono::file_clock::to_sys(stamp);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

// Gives an empty list for a folder that is missing or can't be opened. Directory order is
// unspecified, so the paths are sorted to make polls visit logs in the same order.
std::vector<fs::path> sorted_entries(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) out.push_back(it->path());
    std::ranges::sort(out);
    return out;
}

// A log's path with the agent that wrote it, which decides how its lines are read.
struct FoundLog {
    fs::path path;
    Agent agent;
};

// Claude Code names a log folder after the session's path, so the folder name is enough to pick
// this project's logs. Codex files sessions by day for all projects together; those are narrowed
// by age here and by project later, from their first line.
std::vector<FoundLog> find_logs(const LogReader& reader, std::uint64_t cutoff) {
    std::vector<FoundLog> logs;
    if (reader.homes.claude) {
        const std::string own = claude_folder_name(reader.project);
        const std::string trees = reader.worktrees.empty() ? std::string() : claude_folder_name(reader.worktrees);
        for (const fs::path& folder : sorted_entries(core::path_from_utf8(*reader.homes.claude) / "projects")) {
            const std::string name = core::valid_utf8(core::path_to_utf8(folder.filename()));
            // Worktrees lie below one common folder, so their log folders are recognised by its
            // converted name as a prefix. With no worktrees folder that test is skipped, because
            // an empty prefix would match everything.
            if (name != own && (trees.empty() || !name.starts_with(trees))) continue;
            for (const fs::path& file : sorted_entries(folder))
                if (file.extension() == ".jsonl") logs.push_back({file, Agent::claude});
        }
    }
    if (reader.homes.codex) {
        for (const fs::path& year : sorted_entries(core::path_from_utf8(*reader.homes.codex) / "sessions"))
            for (const fs::path& month : sorted_entries(year))
                for (const fs::path& day : sorted_entries(month)) {
                    // The folder names are joined into a timestamp at the last second of the day,
                    // so a day that lies partly inside the window is kept. Folders whose names
                    // don't form a date fail to parse and are skipped.
                    const std::string stamp = core::path_to_utf8(year.filename()) + "-" +
                                              core::path_to_utf8(month.filename()) + "-" +
                                              core::path_to_utf8(day.filename()) + "T23:59:59";
                    const auto time = parse_timestamp(stamp);
                    if (!time || *time < static_cast<std::int64_t>(cutoff)) continue;
                    for (const fs::path& file : sorted_entries(day)) {
                        const std::string name = core::path_to_utf8(file.filename());
                        if (name.starts_with("rollout-") && name.ends_with(".jsonl")) logs.push_back({file, Agent::codex});
                    }
                }
    }
    return logs;
}

// Reads what the file gained since the cursor's offset into its pending bytes.
bool read_new_bytes(const fs::path& path, LogCursor& cursor, std::uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(static_cast<std::streamoff>(cursor.read_offset));
    if (!in) return false;
    // The caller makes sure that `size` is beyond the offset, or this subtraction would wrap. A
    // log that gained 150 MiB is taken in three polls: 64, 64 and 22.
    const std::uint64_t want = std::min<std::uint64_t>(size - cursor.read_offset, kMaxReadPerPoll);
    std::string bytes(want, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(want));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.empty()) return false;
    // Moves on by what was really read, which may be less than asked for.
    cursor.read_offset += bytes.size();
    std::string_view fresh = bytes;
    // Still inside a line given up earlier: everything up to its newline is thrown away. With no
    // newline in sight the bytes are used up and the flag stays for the next poll.
    if (cursor.skipping_line) {
        const std::size_t newline = fresh.find('\n');
        if (newline == std::string_view::npos) return true;
        cursor.skipping_line = false;
        fresh.remove_prefix(newline + 1);
    }
    cursor.pending += fresh;
    const std::size_t last_newline = cursor.pending.rfind('\n');
    const std::size_t unfinished =
        last_newline == std::string::npos ? cursor.pending.size() : cursor.pending.size() - last_newline - 1;
    // A line that outgrows the limit before its end arrives is dropped, while the complete lines
    // before it stay. This bounds the unfinished text carried from one poll to the next.
    if (unfinished > kMaxLogLine) {
        cursor.pending.resize(cursor.pending.size() - unfinished);
        cursor.skipping_line = true;
    }
    return true;
}

void note_long_line(LogReader& reader, LogCursor& cursor, const fs::path& path) {
    // One note per log is enough, however many long lines it has.
    if (cursor.long_line_noted) return;
    cursor.long_line_noted = true;
    reader.notes.push_back("A line of " + core::path_to_utf8(path) + " is longer than " +
                           std::to_string(kMaxLogLine >> 20) + " MiB; Eco Mode skips it.");
}

}  // namespace

std::optional<std::string> claude_home() { return home_of("CLAUDE_CONFIG_DIR", ".claude"); }
std::optional<std::string> codex_home() { return home_of("CODEX_HOME", ".codex"); }
AgentHomes agent_homes() { return {claude_home(), codex_home()}; }

// Rebuilds the folder name used for a path: ASCII letters and digits stay, and every other
// character becomes one dash, even if it takes several bytes. "C:\work\my app" gives
// "C--work-my-app".
std::string claude_folder_name(std::string_view path) {
    std::string out;
    for (std::size_t pos = 0; pos < path.size();) {
        const auto ch = core::decode_utf8(path, pos);
        const std::size_t length = std::max<std::size_t>(1, ch.length);
        const char c = path[pos];
        const bool keep = length == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        out += keep ? c : '-';
        pos += length;
    }
    return out;
}

// Makes paths comparable as text: "C:\Work\App\" becomes "c:/work/app". Only ASCII letters are
// lowered, and the file system is not consulted, so links and ".." stay as they are.
std::string normalise_path(std::string_view text) {
    std::string out(text);
    std::ranges::replace(out, '\\', '/');
    while (!out.empty() && out.back() == '/') out.pop_back();
    return core::ascii_lower(out);
}

// Reads "YYYY-MM-DDTHH:MM:SS" with an optional fraction and zone into seconds since 1970 in UTC.
// The fraction is dropped, and a text without a zone counts as UTC. Anything left over at the end
// makes it fail.
std::optional<std::int64_t> parse_timestamp(std::string_view text) {
    auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
        if (at + count > text.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const auto hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    // The digit tests come first on purpose: once the seconds were read the text has at least 19
    // characters, so the separators can be indexed.
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // Second 60 is allowed for leap seconds. Days too high for their month are caught by date.ok()
    // below.
    if (*month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) return std::nullopt;
    std::size_t pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    }
    std::int64_t offset = 0;
    if (pos < text.size()) {
        if (text[pos] == 'Z' || text[pos] == 'z') ++pos;
        else if (text[pos] == '+' || text[pos] == '-') {
            const auto oh = digits(pos + 1, 2), om = digits(pos + 4, 2);
            if (!oh || !om || text[pos + 3] != ':') return std::nullopt;
            // The offset is subtracted at the end, so 10:00:00+02:00 loses 7,200 seconds and
            // becomes 08:00:00 UTC.
            offset = (*oh * 3600 + *om * 60) * (text[pos] == '+' ? 1 : -1);
            pos += 6;
        }
        if (pos != text.size()) return std::nullopt;
    }
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
}

// Judges a call by its tool name and by each segment of its command. The two flags are
// independent: "cat notes.txt && cargo test" sets both.
CallFlags classify_call(std::string_view name, std::string_view command) {
    static constexpr std::array kReaders{"nl", "gc", "cat", "bat", "head", "tail", "less", "more", "type", "Get-Content"};
    static constexpr std::array kRunners{"cargo test", "cargo build", "cargo check", "cargo clippy", "npm test",
                                         "npm run test", "npm run build", "pnpm test", "pnpm build", "pnpm run",
                                         "yarn test", "yarn build", "pytest", "go test", "go build", "npx tsc"};
    CallFlags flags;
    flags.is_file_read = name == "read_file" || name == "Read";
    for (std::string_view segment : segments(command)) {
        const auto w = words(segment);
        if (!flags.is_file_read && !w.empty()) {
            if (std::ranges::find(kReaders, w[0]) != kReaders.end()) flags.is_file_read = true;
            // With -n, sed prints chosen lines, which makes it a way of reading a file.
            if (w[0] == "sed" && w.size() > 1 && w[1] == "-n") flags.is_file_read = true;
        }
        for (std::string_view runner : kRunners)
            if (segment.starts_with(runner) || segment.find(std::string(" ") + std::string(runner)) != std::string_view::npos)
                flags.is_test_run = true;
        if (segment.starts_with("tsc") || segment.find("vitest") != std::string_view::npos ||
            segment.find("jest") != std::string_view::npos)
            flags.is_test_run = true;
    }
    return flags;
}

// Entry point for one complete line. Text that isn't valid JSON is ignored; a line without a
// readable timestamp is still handled and merely leaves the times alone.
void handle_log_line(SessionTally& tally, Agent agent, std::string_view line) {
    const auto parsed = core::json_parse(line);
    if (!parsed) return;
    if (const auto ts = parse_timestamp(text_member(&*parsed, "timestamp"))) {
        const std::uint64_t t = *ts > 0 ? static_cast<std::uint64_t>(*ts) : 0;
        if (tally.record.first_seen == 0) tally.record.first_seen = t;
        tally.record.last_seen = std::max(tally.record.last_seen, t);
    }
    if (agent == Agent::codex) codex_line(tally, *parsed);
    else claude_line(tally, *parsed);
}

// Works on a copy, so the tally can go on growing. It splits the context beyond startup in
// proportion to the three estimates: 90,000 tokens with estimates of 3,000, 2,000 and 1,000 give
// 45,000 for tools, 30,000 for file reads and 15,000 for conversation.
SessionRecord record_of(const SessionTally& tally) {
    SessionRecord r = tally.record;
    // If the log gave no window size, 200,000 is assumed until the context outgrows it, then
    // 1,000,000.
    if (r.context_window == 0) r.context_window = r.context_tokens <= 200'000 ? 200'000 : 1'000'000;
    const std::uint64_t base = r.context_tokens > r.startup_tokens ? r.context_tokens - r.startup_tokens : 0;
    // 128 bits keep the sum, and the products below, from overflowing.
    const unsigned __int128 sum = static_cast<unsigned __int128>(tally.tool_output) + tally.file_reads + tally.conversation;
    r.tool_output_share = r.file_read_share = 0;
    if (sum > 0) {
        r.tool_output_share = static_cast<std::uint64_t>(static_cast<unsigned __int128>(base) * tally.tool_output / sum);
        r.file_read_share = static_cast<std::uint64_t>(static_cast<unsigned __int128>(base) * tally.file_reads / sum);
    }
    // Conversation takes the remainder, so rounding losses land here and the three shares add up
    // to `base` exactly. With nothing tallied it gets all of it.
    r.conversation_share = base - r.tool_output_share - r.file_read_share;
    return r;
}

LogReader new_log_reader(std::string project, std::string worktrees, AgentHomes homes) {
    return LogReader{std::move(project), std::move(worktrees), std::move(homes), {}, {}};
}

// One poll, with `now` in seconds since 1970. It returns only sessions that had a line handled
// this time, so a quiet log yields no record and the caller has to keep the earlier one.
std::vector<SessionRecord> read_agent_logs(LogReader& reader, std::uint64_t now) {
    const std::uint64_t cutoff = now > kCutOffSeconds ? now - kCutOffSeconds : 0;
    std::vector<SessionRecord> out;
    for (const FoundLog& log : find_logs(reader, cutoff)) {
        std::error_code error;
        const std::uint64_t size = fs::file_size(log.path, error);
        if (error) continue;
        const std::uint64_t modified = modified_seconds(log.path, error);
        if (error || modified < cutoff) continue;
        // A log met for the first time gets a fresh cursor; otherwise reading goes on where it
        // stopped.
        auto [it, added] = reader.cursors.try_emplace(core::path_to_utf8(log.path));
        LogCursor& cursor = it->second;
        if (added) {
            cursor.agent = log.agent;
            // Claude logs were already chosen by folder, so only Codex logs need their first line
            // checked.
            cursor.first_line_done = log.agent == Agent::claude;
            cursor.tally.emplace();
            cursor.tally->record.is_codex = log.agent == Agent::codex;
        }
        if (cursor.read_offset >= size) continue;
        if (!read_new_bytes(log.path, cursor, size)) continue;
        if (cursor.skipping_line) note_long_line(reader, cursor, log.path);
        const std::size_t last_newline = cursor.pending.rfind('\n');
        if (last_newline == std::string::npos) continue;
        // Only whole lines are repaired to valid UTF-8. A character split between two reads stays
        // in `pending` until the rest of it arrives, instead of being damaged.
        const std::string block = core::valid_utf8(std::string_view(cursor.pending).substr(0, last_newline + 1));
        cursor.pending.erase(0, last_newline + 1);
        bool handled = false;
        std::size_t start = 0;
        while (start < block.size()) {
            const std::size_t end = block.find('\n', start);
            const std::string_view line = core::trim(std::string_view(block).substr(start, end - start));
            start = end + 1;
            if (line.empty() || !cursor.tally) continue;
            // Catches a long line that arrived together with its newline, which the check on the
            // unfinished tail doesn't see.
            if (line.size() > kMaxLogLine) {
                note_long_line(reader, cursor, log.path);
                continue;
            }
            if (!cursor.first_line_done) {
                cursor.first_line_done = true;
                if (!codex_first_line_matches(reader, line)) {
                    // An empty tally marks a log of another project: its cursor stays, and later
                    // polls read past its new lines without handling them.
                    cursor.tally.reset();
                    continue;
                }
            }
            handle_log_line(*cursor.tally, cursor.agent, line);
            handled = true;
        }
        if (handled && cursor.tally) {
            SessionRecord record = record_of(*cursor.tally);
            if (!record.session_id.empty()) out.push_back(std::move(record));
        }
    }
    return out;
}

}  // namespace eco
