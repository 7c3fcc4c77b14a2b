#pragma once
// The SQL tab's logic: when a typed statement runs at once and when it asks
// first, what goes to the helper (the write flag and the time limit; the
// helper keeps a run without the flag read-only), how the answer becomes
// the shown result and a history entry, the result's status line and the
// order of its rows when a column header is clicked.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/client.h"
#include "space/db/history.h"

namespace db {

inline constexpr std::uint32_t read_time_limit_ms = 30000;
inline constexpr std::uint32_t write_time_limit_ms = 300000;
inline constexpr std::uint32_t sql_row_limit = 1000;
// Notices shown above the result grid at most; the rest are counted.
inline constexpr std::size_t max_shown_notices = 5;
// Columns the result grid shows at most.
inline constexpr std::size_t max_result_columns = 32;

enum class SqlResultKind : std::uint8_t { Rows = 0, RowsWithTotal = 1, Error = 2, Cancelled = 3 };

struct SqlResult {
    SqlResultKind kind = SqlResultKind::Rows;
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> affected;
    std::vector<ResultColumn> columns;  // none: a statement that returns no rows
    std::vector<ResultRow> rows;
    bool truncated = false;
    std::uint64_t elapsed_ms = 0;
    std::string sql;
    std::string message;  // Error
    std::optional<std::string> detail;
    std::optional<std::string> code;  // Error: the SQLSTATE
    bool write = false;               // the statement ran with writes allowed
    std::vector<std::string> notices;  // the server's notices and warnings, shown with the result
    std::uint8_t read_only = read_only_none;  // what held it, when it ran with writes off
};

struct QueuedRun {
    std::string sql;
    std::uint32_t time_limit_ms = read_time_limit_ms;
    bool write = false;
};

struct RunningRun {
    std::string sql;
    std::chrono::steady_clock::time_point started;
    std::uint32_t request_id = 0;
    bool write = false;
};

struct SqlEditor {
    std::string text;
    bool allow_writes = false;
    std::optional<QueuedRun> queued;
    std::optional<std::string> confirming;  // waits for "Run this SQL?"
    std::optional<RunningRun> running;
    bool stop_requested = false;
    bool stop_sent = false;
    bool history_open = false;
    std::optional<SqlResult> result;
    std::uint32_t result_count = 0;
    std::int32_t sort_column = -1;
    bool sort_descending = false;
    // The cached display order and what it was made for.
    std::vector<std::size_t> order;
    std::int32_t order_column = -1;
    bool order_descending = false;
    std::size_t order_rows = 0;
    bool order_made = false;
    // The result's column widths, read once from what its first rows show.
    std::vector<float> widths;
    std::uint32_t widths_for = 0;  // the result_count they were read for
};

// Run pressed: queued at once when writes are refused or off, else it asks first.
void press_run(SqlEditor& editor, bool refuses_writes);
// The answer to "Run this SQL?".
void answer_confirmation(SqlEditor& editor, bool accepted, bool refuses_writes);
// A row of the "SQL history" dialog clicked: its SQL replaces the box's
// text and the dialog closes. An index past the end only closes it.
void pick_history(SqlEditor& editor, const SqlHistory& history, std::size_t index);
// Stop pressed (or Esc) while a query runs.
void press_stop(SqlEditor& editor);
// Sends the stop and the queued run, once each frame before the events are taken.
void send_runs(SqlEditor& editor, DbHelperClient& client, std::uint32_t connection, bool refuses_writes,
               std::chrono::steady_clock::time_point now);
// Uses the answer to the running request; the history entry it makes.
std::optional<HistoryEntry> apply_answer(SqlEditor& editor, const DbEvent& event,
                                         std::chrono::steady_clock::time_point now, std::uint64_t now_seconds);

// "SELECT" for "select 1", past leading blanks and comments; empty for "(".
std::string first_keyword(std::string_view sql);
// "12 ms", "1.5 s", "1 min 1 s".
std::string duration_text(std::uint64_t ms);
// "1,234".
std::string group_digits(std::uint64_t n);
// "1 row", "1,234 rows".
std::string rows_text(std::uint64_t n);
// The status line of a rows result; empty for an error or a cancel.
std::string status_line(const SqlResult& result);
std::string history_summary(const HistoryEntry& entry);
std::string time_ago(std::uint64_t now, std::uint64_t then);
// The row indices in display order for a sort column (-1: as received).
std::vector<std::size_t> sorted_rows(const std::vector<ResultRow>& rows, std::int32_t column, bool descending);
// The editor's display order, made again only when the sort or the row count changed.
const std::vector<std::size_t>& display_order(SqlEditor& editor);

}  // namespace db
