/*
 * Carries a row change from the page to the helper and brings its outcome back. start_write checks
 * the guards and puts a job on the page; pump_database_requests moves that job on, lets
 * finish_write_job settle it and collects the remaining answers in page.replies. They share
 * page.job, which holds at most one job. A finished job makes the loaded rows, the row count and
 * the schema be read again, while stop_database_work drops a job early.
 */
#include "space/db/pump.h"

#include <algorithm>
#include <utility>

namespace db {
namespace {

bool has_key(const TableInfo& table) {
    return std::ranges::any_of(table.columns, [](const ColumnInfo& c) { return c.key_position.has_value(); });
}

// The view points into the given text, which has to outlive it. Blank text returns early because
// substr would throw on npos. For "  a b " the first kept index is 2 and the last 4, so three
// characters remain.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool waiting(const WriteJob& job) { return job.state == JobState::WaitingFirst || job.state == JobState::Waiting; }

}  // namespace

// The order picks the message: a view without a key is reported as a view, not as a table lacking
// a key, and refused writes come before both.
std::optional<std::string> write_guard(bool writes_refused, const TableInfo& table) {
    if (writes_refused) return std::string(refused_text);
    if (is_view(table)) return std::string(view_text);
    if (!has_key(table)) return std::string(no_key_text);
    return std::nullopt;
}

std::optional<std::string> schema_guard(bool writes_refused, const TableInfo& table) {
    if (writes_refused) return std::string("Schema changes are refused on Staging and Prod");
    if (is_view(table)) return std::string("Views are changed with SQL, not here");
    if (table.kind == table_kind_partitioned) return std::string("Partitioned tables are changed with SQL, not here");
    return std::nullopt;
}

// The guard covers inserts too, so a table without a key takes no new rows here.
bool start_write(DbPage& page, std::uint8_t kind, std::vector<JobRow> rows) {
    if (!page.shown || !page.table) return false;
    page.write_error.reset();
    return start_write_job(page.job, write_guard(page.writes_refused, *page.table),
                           TableRef{page.table->schema, page.table->name}, kind, std::move(rows));
}

std::optional<JobRow> cell_update(const DbPage& page) {
    if (!page.cell_edit) return std::nullopt;
    const CellEdit& edit = *page.cell_edit;
    if (!edit.value.null && !page.cell_original.null && trimmed(edit.value.text) == trimmed(page.cell_original.text))
        return std::nullopt;
    EditedCell cell;
    cell.column = edit.column.name;
    cell.type = edit.column.type;
    cell.kind = edit.kind == CellKind::Integer ? NumberKind::Integer
                : edit.kind == CellKind::Number ? NumberKind::Number
                                                : NumberKind::None;
    cell.old_text = page.cell_original.text;
    cell.old_null = page.cell_original.null;
    cell.new_text = edit.value.text;
    cell.new_null = edit.value.null;
    for (const KeyPart& part : edit.key) cell.key.push_back(ColumnValue{part.column, part.type, part.value});
    std::optional<CellChange> change = cell_change(cell);
    if (!change) return std::nullopt;
    JobRow row;
    row.first = std::move(change->key);
    row.second = std::move(change->values);
    row.kind = row_update;
    return row;
}

std::string database_error_text(const std::string& message, const std::optional<std::string>& detail,
                                const std::optional<std::string>& code) {
    std::string text = message;
    // The newline goes in front of a line and only after existing text, so an empty message leaves
    // no blank first line. Message "duplicate key", a blank detail and code 23505 give "duplicate
    // key", then "SQLSTATE 23505" on the next line.
    const auto add_line = [&text](std::string_view line) {
        if (line.empty()) return;
        if (!text.empty()) text += '\n';
        text += line;
    };
    if (detail) add_line(trimmed(*detail));
    if (code && !code->empty()) add_line("SQLSTATE " + *code);
    return text;
}

// set_table_window takes the position in the list, not the connection's id, hence the search; an
// id that is not listed changes nothing.
void clear_rows_cache(DbHelperClient& client, std::uint32_t connection) {
    const auto& links = client.connections();
    for (std::size_t i = 0; i < links.size(); ++i)
        if (links[i].id == connection) client.set_table_window(i, std::nullopt);
}

void reload_rows(DbPage& page, DbHelperClient& client, std::uint32_t connection) {
    clear_rows_cache(client, connection);
    page.ticks.clear();
    // The grid keeps its row count, and so its scroll, until the new count
    // comes with the first page read; a grid of no rows asks for no page, so
    // it waits for the count instead.
    if (page.row_count == 0) page.count_known = false;
}

void finish_write_job(DbPage& page, DbHelperClient& client, std::uint32_t connection) {
    if (!page.job) return;
    WriteJob& job = *page.job;
    if (job.state == JobState::Failed) {
        if (job.kind == job_delete) return;  // the delete sheet shows it
        // job refers into page.job, so the text has to be built before the reset. The cell edit
        // and the insert fields stay, which keeps what the user typed.
        page.write_error = database_error_text(job.message, job.detail, job.code);
        page.job.reset();
        return;
    }
    if (job.state != JobState::Finished) return;
    page.notice = describe_write_result(job);
    if (job.kind == job_update) page.cell_edit.reset();
    if (job.kind == job_insert) page.insert_fields.reset();
    if (job.kind == job_delete) {
        page.ticks.clear();
    }
    renew_connection_entry(page, client, connection);
    if (job.failures.empty()) page.job.reset();
}

void renew_connection_entry(DbPage& page, DbHelperClient& client, std::uint32_t connection) {
    clear_rows_cache(client, connection);
    page.count_known = false;
    client.read_schema(connection);
}

void pump_database_requests(DbPage& page, DbHelperClient& client, std::uint32_t connection) {
    page.replies.clear();
    if (page.job) {
        // The job's pump goes before take_events, because the loop below moves what it gets into
        // the replies without matching it to the job.
        pump_write_job(page.job, client, connection, page.replies);
        finish_write_job(page, client, connection);
    }
    for (DbEvent& event : client.take_events()) page.replies.push_back(std::move(event));
    if (asks_refresh(page.replies)) ++page.refreshes;
}

void stop_database_work(DbPage& page, DbHelperClient* client, std::optional<std::uint32_t> connection) {
    // The page loses its job even when there is no client or connection to cancel it on.
    std::optional<WriteJob> job = std::exchange(page.job, std::nullopt);
    if (!job || !client || !connection) return;
    const DbConnection* link = client->connection(*connection);
    if (waiting(*job) && link && link->opened) client->cancel(job->request_id);
}

}  // namespace db
