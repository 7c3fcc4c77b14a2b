#pragma once
// The SQL editor's history of one project: its answered runs, newest first,
// one entry per statement text, at most max_history_entries. SQL can hold
// passwords, so the list is kept sealed for the current user in the
// settings folder (sql-history/<project key>.sealed), never in the project;
// inside the seal it is the text format below. Saves run on a thread each;
// only the newest pending save writes.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

inline constexpr std::size_t max_history_entries = 200;
inline constexpr std::size_t max_history_sql_chars = 4000;
inline constexpr std::size_t max_history_message_chars = 300;

inline constexpr std::uint8_t history_rows = 0;
inline constexpr std::uint8_t history_affected = 1;
inline constexpr std::uint8_t history_error = 2;
inline constexpr std::uint8_t history_cancelled = 3;

inline constexpr std::string_view history_header = "tessaloo sql history 1";

struct HistoryEntry {
    std::string sql;      // trimmed, at most max_history_sql_chars characters
    std::string message;  // the error's message; empty unless the status is history_error
    std::uint64_t when = 0;  // seconds since 1970 when the answer came; 0 when unknown
    std::uint64_t duration = 0;  // milliseconds
    std::uint64_t count = 0;     // rows returned or rows affected
    std::uint8_t status = history_rows;
    bool operator==(const HistoryEntry&) const = default;
};

struct SqlHistory {
    std::vector<HistoryEntry> entries;  // newest first, no two with the same sql
    bool save_failure_told = false;     // a failed save was said once already
};

// Trims and cuts the entry, drops it when its SQL is empty, else puts it at
// the front in place of any entry of the same SQL, keeping the newest 200.
void add_entry(SqlHistory& history, HistoryEntry entry);

// The history's text: the header line, then one line per entry.
std::string format_history(const std::vector<HistoryEntry>& entries);
// The entries of a history text; a line that is not an entry is skipped.
// Fails only when the text does not start with the header line.
std::expected<std::vector<HistoryEntry>, std::string> parse_history(std::string_view text);

// The project's own name for files kept outside it: 16 hexadecimal digits
// of the SHA-256 of its folder's path.
std::string project_key(std::string_view project_folder);
// settings folder / sql-history / <project key>.sealed
std::string history_file(std::string_view settings_folder, std::string_view project_folder);

struct LoadedHistory {
    SqlHistory history;
    // Set when a file was there but could not be opened: it was moved aside
    // (its new name is in the text) and the history starts empty.
    std::optional<std::string> problem;
};

// Reads the project's history back. A missing file is an empty history.
LoadedHistory load_history(std::string_view settings_folder, std::string_view project_folder);

// Called on the writer's thread when a save could not be written.
using HistorySaveFailed = std::function<void(std::string message)>;

// Seals the history's text and writes it on a thread of its own; a save
// overtaken by a newer one (of any project) writes nothing. False when no
// thread could be started (nothing was written). A failure of the
// writer reaches `failed` on its thread.
bool save_history(const SqlHistory& history, std::string_view settings_folder, std::string_view project_folder,
                  HistorySaveFailed failed);

// Returns once every save asked for so far has written or given up (at exit,
// and in tests).
void wait_for_history_saves();

// The notice text for a failed save the first time one fails; nothing after.
std::optional<std::string> history_save_failed(SqlHistory& history, std::string_view message);

}  // namespace db
