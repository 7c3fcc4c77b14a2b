#pragma once
// The database page's side of writing rows: the guards that refuse a write,
// starting a job, and the pump that each frame sends the job's next row,
// applies the answers that arrived and carries out what a finished job
// changes on the page. No SQL is built here: each change names its row by
// key values and the helper binds them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "space/db/page.h"

namespace db {

inline constexpr std::string_view refused_text = "Writes are refused on Staging and Prod";
inline constexpr std::string_view view_text = "Views are read-only";
inline constexpr std::string_view no_key_text =
    "No primary key: rows can't be targeted safely, so this table is read-only";

// Why the shown table's rows may not be changed, or nothing.
std::optional<std::string> write_guard(bool writes_refused, const TableInfo& table);
// Why the table's columns may not be changed here, or nothing.
std::optional<std::string> schema_guard(bool writes_refused, const TableInfo& table);

// Starts an update, insert or delete of the shown table; false when it was
// refused (a guard, no rows, more than 1000, or a job already there).
bool start_write(DbPage& page, std::uint8_t kind, std::vector<JobRow> rows);
// The change that saves the open cell edit, or nothing when the value is
// unchanged.
std::optional<JobRow> cell_update(const DbPage& page);

// The frame's requests: the write job's next rows and the answers that
// arrived. Answers that are not the job's stay in page.replies.
void pump_database_requests(DbPage& page, DbHelperClient& client, std::uint32_t connection);
// What a job that ended changes on the page; called by the pump.
void finish_write_job(DbPage& page, DbHelperClient& client, std::uint32_t connection);
// The page closes or loses its connection: a row in flight is cancelled and
// the job dropped. Rows already written stay written.
void stop_database_work(DbPage& page, DbHelperClient* client, std::optional<std::uint32_t> connection);
// The data or the tables may have changed under the page (a write, a SQL
// run with writes on): the loaded rows and the row count are read again, and
// so is the schema, whose answer brings new tables to the picker and renews
// the shown table's description and the tables' row counts.
void renew_connection_entry(DbPage& page, DbHelperClient& client, std::uint32_t connection);
// Drops the connection's loaded rows so that they are read again.
void clear_rows_cache(DbHelperClient& client, std::uint32_t connection);
// The user's Reload: the shown rows and their count are read again from the
// server. The table, its columns, sort, filters and scroll stay, and so does
// an open edit with its message; the ticks go, as the rows under them may
// have moved.
void reload_rows(DbPage& page, DbHelperClient& client, std::uint32_t connection);

// The database's message, its detail and its SQLSTATE each on a line of
// their own; the parts the database did not give are left out.
std::string database_error_text(const std::string& message, const std::optional<std::string>& detail,
                                const std::optional<std::string>& code);

}  // namespace db
