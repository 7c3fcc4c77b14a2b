/*
 * Takes a typed statement from the Run button to a shown result. press_run either queues it or
 * parks it in confirming, where answer_confirmation queues or drops it; send_runs hands the queued
 * run to the client and makes it the running one; apply_answer turns the matching answer into a
 * result and a history entry. SqlEditor holds all the state between these steps. The remaining
 * functions word results and history, and display_order caches the row order that sorted_rows
 * works out.
 */
#include "space/db/sqlrun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "core/text.h"

namespace db {
namespace {

// Gives a value only if the whole trimmed text is one finite number. "12abc" fails because strtod
// stops before the end, and "nan" or "1e999" fails the finite test.
std::optional<double> finite_number(std::string_view text) {
    text = core::trim(text);
    if (text.empty()) return std::nullopt;
    // strtod needs a terminating null, which a string_view does not promise.
    std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Below zero when a sorts before b (NULLs are handled by the caller).
int compare_cells(const std::string& a, const std::string& b) {
    auto x = finite_number(a);
    auto y = finite_number(b);
    // Two numbers compare by value, so 9 sorts before 10 and "1.0" equals "1". If either side is
    // not a number, both compare as text.
    if (x && y) return *x < *y ? -1 : *x > *y ? 1 : 0;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

void press_run(SqlEditor& editor, bool refuses_writes) {
    // One statement at a time: a press is ignored while another is running, queued or waiting for
    // its answer.
    if (editor.running || editor.queued || editor.confirming) return;
    const std::string_view text = core::trim(editor.text);
    if (text.empty()) return;
    if (refuses_writes || !editor.allow_writes)
        editor.queued = QueuedRun{std::string(text), read_time_limit_ms, false};
    else
        editor.confirming = std::string(text);
}

void answer_confirmation(SqlEditor& editor, bool accepted, bool refuses_writes) {
    if (!editor.confirming) return;
    std::string sql = std::move(*editor.confirming);
    editor.confirming.reset();
    if (!accepted) return;
    // The flags are read again here, as they may have changed while the question was open. If
    // writes are no longer allowed, the statement is still queued, but as a read with the short
    // limit.
    const bool write = editor.allow_writes && !refuses_writes;
    editor.queued = QueuedRun{std::move(sql), write ? write_time_limit_ms : read_time_limit_ms, write};
}

void pick_history(SqlEditor& editor, const SqlHistory& history, std::size_t index) {
    if (index < history.entries.size()) editor.text = history.entries[index].sql;
    editor.history_open = false;
}

void press_stop(SqlEditor& editor) {
    if (editor.running) editor.stop_requested = true;
}

void send_runs(SqlEditor& editor, DbHelperClient& client, std::uint32_t connection, bool refuses_writes,
               std::chrono::steady_clock::time_point now) {
    // The stop goes out before a queued run is sent, because sending one replaces running and
    // clears both stop flags. stop_sent keeps the cancel from being repeated in each frame.
    if (editor.stop_requested && editor.running && !editor.stop_sent) {
        editor.stop_sent = true;
        client.cancel(editor.running->request_id);
    }
    if (!editor.queued) return;
    QueuedRun run = std::move(*editor.queued);
    editor.queued.reset();
    // Refusal is tested once more at the moment of sending, and the limit follows from the
    // outcome: a run queued for writing with 300000 ms goes out read-only with 30000 ms if writes
    // are refused by now.
    const bool write = run.write && !refuses_writes;
    const std::uint32_t limit = write ? write_time_limit_ms : read_time_limit_ms;
    const std::uint32_t id = client.run_sql(connection, run.sql, write, limit, sql_row_limit);
    // The text is moved only now, after run_sql has used it. The returned id is what apply_answer
    // matches answers against.
    editor.running = RunningRun{std::move(run.sql), now, id, write};
    editor.result.reset();
    editor.stop_requested = false;
    editor.stop_sent = false;
}

std::optional<HistoryEntry> apply_answer(SqlEditor& editor, const DbEvent& event,
                                         std::chrono::steady_clock::time_point now, std::uint64_t now_seconds) {
    // An answer to another request, or one that comes when nothing is running, leaves the editor
    // untouched and makes no history entry.
    if (!editor.running || answered_request(event) != editor.running->request_id) return std::nullopt;
    RunningRun run = std::move(*editor.running);
    editor.running.reset();
    // Time measured on this side, for answers that carry no elapsed time of their own. RowsAnswer
    // brings its own, which is used instead.
    const auto measured = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(now - run.started).count()));
    SqlResult result;
    result.sql = run.sql;
    result.write = run.write;
    HistoryEntry entry;
    entry.sql = run.sql;
    entry.when = now_seconds;
    entry.duration = measured;
    if (const auto* error = std::get_if<ErrorAnswer>(&event)) {
        if (error->cancelled) {
            result.kind = SqlResultKind::Cancelled;
            entry.status = history_cancelled;
        } else {
            result.kind = SqlResultKind::Error;
            result.message = error->message;
            result.detail = error->detail;
            result.code = error->code;
            result.read_only = error->read_only;
            entry.status = history_error;
            entry.message = error->message;
        }
        result.elapsed_ms = measured;
    } else if (const auto* rows = std::get_if<RowsAnswer>(&event)) {
        result.kind = rows->total ? SqlResultKind::RowsWithTotal : SqlResultKind::Rows;
        result.total = rows->total;
        result.affected = rows->affected;
        result.columns = rows->columns;
        result.rows = rows->rows;
        result.truncated = rows->truncated;
        result.elapsed_ms = rows->elapsed_ms;
        result.notices = rows->notices;
        result.read_only = rows->read_only;
        entry.duration = rows->elapsed_ms;
        // No columns means a statement that returns no rows, so history records the affected
        // count, or 0 if none was given. Otherwise it records the rows received, which can be
        // fewer than the total.
        if (rows->columns.empty()) {
            entry.status = history_affected;
            entry.count = rows->affected.value_or(0);
        } else {
            entry.status = history_rows;
            entry.count = rows->rows.size();
        }
    } else if (const auto* done = std::get_if<DoneAnswer>(&event)) {
        // kind keeps its default of Rows here. With columns empty, status_line then words the
        // result by its affected count.
        result.affected = done->affected;
        result.elapsed_ms = measured;
        result.notices = done->notices;
        result.read_only = done->read_only;
        entry.status = history_affected;
        entry.count = done->affected;
    } else {
        // Any other event with the matching id ends the run as an error, so the editor does not
        // stay in the running state.
        result.kind = SqlResultKind::Error;
        result.message = std::string(answer_not_understood);
        result.elapsed_ms = measured;
        entry.status = history_error;
        entry.message = result.message;
    }
    editor.result = std::move(result);
    ++editor.result_count;
    editor.sort_column = -1;
    editor.sort_descending = false;
    editor.order.clear();
    // The cached order must be dropped: a new result with as many rows as the last would otherwise
    // pass the tests in display_order and be shown in the old order.
    editor.order_made = false;
    return entry;
}

std::string first_keyword(std::string_view sql) {
    while (true) {
        sql = core::trim_start(sql);
        if (sql.starts_with("--")) {
            // Either line break ends it, as the server reads the text.
            const std::size_t end = sql.find_first_of("\r\n");
            sql = end == std::string_view::npos ? std::string_view() : sql.substr(end + 1);
        } else if (sql.starts_with("/*")) {
            const std::size_t end = sql.find("*/", 2);
            sql = end == std::string_view::npos ? std::string_view() : sql.substr(end + 2);
        } else {
            break;
        }
    }
    std::string word;
    for (char c : sql) {
        if (c >= 'a' && c <= 'z')
            word += static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            word += c;
        else
            break;
    }
    return word;
}

std::string duration_text(std::uint64_t ms) {
    if (ms <= 999) return std::to_string(ms) + " ms";
    // Whole seconds only, the rest is cut off: 125900 ms gives 2 min and 5900 / 1000 = 5 s.
    if (ms >= 60000) return std::to_string(ms / 60000) + " min " + std::to_string(ms % 60000 / 1000) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

std::string group_digits(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so a comma does not shift the places still to come: 1234567 gets one
    // at 4, then at 1, giving 1,234,567. The index is signed because it ends below zero, here at
    // -2.
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string rows_text(std::uint64_t n) { return n == 1 ? "1 row" : group_digits(n) + " rows"; }

std::string status_line(const SqlResult& result) {
    if (result.kind == SqlResultKind::Error || result.kind == SqlResultKind::Cancelled) return {};
    const std::string d = duration_text(result.elapsed_ms);
    std::string line;
    if (!result.columns.empty()) {
        const std::uint64_t shown = result.rows.size();
        // The total is named only if it exceeds what is shown: 1000 rows of 5230 read "Showing the
        // first 1,000 of 5,230 rows". Without such a total the shorter wording below is used.
        if (result.truncated && result.total && *result.total > shown)
            line = "Showing the first " + group_digits(shown) + " of " + group_digits(*result.total) + " rows · " + d;
        else if (result.truncated)
            line = "Showing the first " + group_digits(shown) + " rows · " + d;
        else
            line = rows_text(shown) + " · " + d;
    } else if (result.affected) {
        const std::string keyword = first_keyword(result.sql);
        // An update of three rows reads "UPDATE 3". Text with no leading word, such as one
        // starting with a bracket, falls back to "3 rows affected".
        line = keyword.empty() ? rows_text(*result.affected) + " affected · " + d
                               : keyword + " " + group_digits(*result.affected) + " · " + d;
    } else {
        line = "Done · " + d;
    }
    if (result.columns.size() > max_result_columns)
        line += " · first " + std::to_string(max_result_columns) + " of " + std::to_string(result.columns.size()) +
                " columns";
    return line;
}

std::string history_summary(const HistoryEntry& entry) {
    const std::string d = duration_text(entry.duration);
    switch (entry.status) {
        case history_rows: return rows_text(entry.count) + " · " + d;
        case history_affected: return first_keyword(entry.sql) + " " + group_digits(entry.count) + " · " + d;
        case history_error: return "Error: " + entry.message;
        default: return "Cancelled · " + d;
    }
}

std::string time_ago(std::uint64_t now, std::uint64_t then) {
    // A time later than now, as after a clock change, counts as 0 and reads "just now" instead of
    // wrapping round to a huge age.
    const std::uint64_t s = now > then ? now - then : 0;
    if (s < 60) return "just now";
    if (s < 3600) return std::to_string(s / 60) + " min ago";
    if (s < 86400) return std::to_string(s / 3600) + " h ago";
    return std::to_string(s / 86400) + " d ago";
}

// Sorts indices and leaves the rows where they are. A negative column gives the order as received.
std::vector<std::size_t> sorted_rows(const std::vector<ResultRow>& rows, std::int32_t column, bool descending) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (column < 0) return order;
    const auto at = static_cast<std::size_t>(column);
    auto cell = [&](std::size_t row) -> const std::optional<std::string>& {
        // Static, because the lambda returns a reference that must outlive the call. A row too
        // short for the column reads as NULL.
        static const std::optional<std::string> null;
        return at < rows[row].size() ? rows[row][at] : null;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& x = cell(a);
        const auto& y = cell(b);
        if (!x || !y) return x.has_value() && !y.has_value();  // NULLs last, either way
        const int c = compare_cells(*x, *y);
        // Descending swaps the test and does not reverse the finished list, so equal rows keep
        // their received order and NULLs stay last in both directions.
        return descending ? c > 0 : c < 0;
    });
    return order;
}

// The reference is to the editor's own vector, so its contents change with the next rebuild or
// answer. Without a result the order is empty.
const std::vector<std::size_t>& display_order(SqlEditor& editor) {
    const std::size_t rows = editor.result ? editor.result->rows.size() : 0;
    if (!editor.order_made || editor.order_column != editor.sort_column ||
        editor.order_descending != editor.sort_descending || editor.order_rows != rows) {
        editor.order = editor.result ? sorted_rows(editor.result->rows, editor.sort_column, editor.sort_descending)
                                     : std::vector<std::size_t>{};
        editor.order_column = editor.sort_column;
        editor.order_descending = editor.sort_descending;
        editor.order_rows = rows;
        editor.order_made = true;
    }
    return editor.order;
}

}  // namespace db
