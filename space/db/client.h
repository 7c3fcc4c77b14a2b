#pragma once
// The database helper client: the one way the workspace reaches databases.
// It owns the helper process, the open connections, the requests waiting
// for an answer, each connection's table window with its cached pages, and
// a queue of DbEvent values for the views. It lives on the UI thread and
// never blocks: a request is encoded and handed to the helper's writer;
// answers come back through receive() (the App hands the reader's reports
// to the UI thread) and land in the queue, followed by a call of the
// notifier.
//
// Four failed starts (or ends) of the helper within 30 seconds stop it for
// good. Request ids count up, skipping 0 (CancelQuery and Close use 0 and
// are never answered).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "space/db/request.h"
#include "space/db/schema.h"
#include "space/db/wire.h"

namespace db {

// Rows of a table page, and the most a FetchRows asks for.
inline constexpr std::uint64_t page_rows = 200;
// Failed starts within start_window that make the client give up.
inline constexpr std::size_t max_failed_starts = 4;
inline constexpr std::chrono::seconds start_window{30};

inline constexpr std::string_view not_connected_text = "The database isn't connected yet.";
inline constexpr std::string_view gave_up_text = "The database helper keeps stopping. Nothing was changed; try again.";
inline constexpr std::string_view could_not_start_text = "The database helper could not start: ";
inline constexpr std::string_view helper_stopped_text = "The database helper stopped before it answered.";
inline constexpr std::string_view helper_stopped_committing_text =
    "The database helper stopped while the write was being committed: it may have been written. Reload to see.";
inline constexpr std::string_view helper_ended_text = "The database helper stopped: ";
inline constexpr std::string_view connect_cancelled_text = "Connecting was cancelled.";

// What the views read. The answer events carry the id of the request they
// answer; a view acts only on the answer whose id it waits for.
struct ErrorAnswer {
    std::string message;
    std::optional<std::string> detail;
    bool cancelled = false;
    std::uint32_t request_id = 0;
    std::optional<std::string> code;  // the five-character SQLSTATE, when the database gave one
    std::uint8_t read_only = read_only_none;  // what held a run with writes off
    bool operator==(const ErrorAnswer&) const = default;
};
struct RowsAnswer {
    std::uint8_t kind = 0;  // 0 rows, 1 rows with their total, 4 rows of a writing statement
    std::vector<ResultColumn> columns;
    std::vector<ResultRow> rows;
    std::optional<std::uint64_t> total;  // kind 1
    std::optional<std::uint64_t> affected;
    bool truncated = false;
    std::uint32_t elapsed_ms = 0;
    std::uint32_t request_id = 0;
    std::vector<std::string> notices;  // the server's notices and warnings
    std::uint8_t read_only = read_only_none;
    bool operator==(const RowsAnswer&) const = default;
};
struct DoneAnswer {
    std::uint64_t affected = 0;
    std::string command;                   // the server's command tag
    std::optional<std::string> statement;  // a preview's statement text; nothing was written
    std::uint32_t elapsed_ms = 0;
    std::uint32_t request_id = 0;
    std::vector<std::string> notices;  // the server's notices and warnings
    std::uint8_t read_only = read_only_none;
    bool operator==(const DoneAnswer&) const = default;
};
// A connection's schema was read again (kind 8).
struct SchemaRead {
    std::uint32_t connection = 0;
    bool operator==(const SchemaRead&) const = default;
};
// Only says that something changed (kind 9).
struct Nudge {
    bool operator==(const Nudge&) const = default;
};
struct StartFailed {
    std::string message;
    std::uint32_t connection = 0;
    bool operator==(const StartFailed&) const = default;
};
struct GaveUp {
    std::string message;
    bool operator==(const GaveUp&) const = default;
};
using DbEvent = std::variant<ErrorAnswer, RowsAnswer, DoneAnswer, SchemaRead, Nudge, StartFailed, GaveUp>;

// The request id an answer event carries; nothing for the other kinds.
std::optional<std::uint32_t> answered_request(const DbEvent& event);
// Whether a batch of events holds a kind 8 or 9: the view counts one refresh.
bool asks_refresh(const std::vector<DbEvent>& events);

// What the helper's reader hands to the UI thread, for the start it belongs to.
struct HelperSaid {
    std::uint32_t start = 0;
    std::expected<Answer, std::string> answer;  // a frame that did not decode: the reason
};
struct HelperEnded {
    std::uint32_t start = 0;
    std::string why;  // its last error output, or its exit
};
using HelperReport = std::variant<HelperSaid, HelperEnded>;

// A running helper. Dropping it ends the process and everything it started.
class HelperLink {
public:
    virtual ~HelperLink() = default;
    // Hands one request's bytes to the writer; false when the helper's end is gone.
    virtual bool send(std::string payload) = 0;
};
using HelperProcess = std::unique_ptr<HelperLink>;
// Starts the helper; given the start number, which its reports carry.
using HelperStart = std::function<std::expected<HelperProcess, std::string>(std::uint32_t start)>;
using HelperClock = std::function<std::chrono::steady_clock::time_point()>;

// Counts the start attempts of every client; its value before an attempt is
// that attempt's start number.
std::uint32_t next_start_number();

struct TableQuery {
    TableRef table;
    std::vector<std::string> columns;  // shown; empty: every column
    std::vector<OrderItem> order;
    std::vector<Filter> filters;
    std::vector<std::string> extra_columns;  // asked for beyond the shown ones
    bool operator==(const TableQuery&) const = default;
};

struct TableWindow {
    TableQuery query;
    std::map<std::uint32_t, std::uint64_t> out;           // request id -> page, while asked
    std::map<std::uint64_t, std::vector<ResultRow>> pages;  // pages that arrived
    bool count_asked = false;
    std::optional<std::uint64_t> count_page;
    std::optional<std::uint64_t> row_count;
    std::uint64_t first_page = 0;
    std::optional<std::string> error;
};

struct DbConnection {
    std::optional<TableWindow> window;
    std::string url;
    std::optional<std::string> error;
    bool opened = false;
    std::uint32_t handle = 0;  // the helper's number; valid when opened
    std::uint32_t id = 0;      // the client's own; never sent
    bool open_sent = false;
    bool open_cancelled = false;           // the Open out was given up: its answer is let go
    std::optional<SchemaSnapshot> schema;  // the last schema read
    std::uint64_t schema_generation = 0;
};

inline constexpr std::uint32_t pending_open = 0;
inline constexpr std::uint32_t pending_schema = 1;
inline constexpr std::uint32_t pending_page = 2;
inline constexpr std::uint32_t pending_statement = 3;

struct PendingRequest {
    std::uint32_t kind = pending_statement;
    std::uint32_t connection = 0;
    std::uint64_t page = 0;  // for pending_page
    bool committing = false;  // the helper said the statement's COMMIT is on its way
};

// A table's rows held in memory, read instead of a connection's.
struct LoadedTable {
    std::optional<std::uint64_t> row_count;
    TableRef table;
    std::vector<ResultRow> rows;
};

// Where a table view reads its rows: a connection of the client, or a loaded table.
struct RowSource {
    std::optional<std::uint32_t> connection;
    const LoadedTable* loaded = nullptr;
};

class DbHelperClient;

// A window of rows borrowed from the cache or the loaded table: it lives no
// longer than the frame that asked for it, and making it allocates nothing.
class RowsView {
public:
    std::optional<std::uint64_t> row_count;
    std::optional<std::string_view> error;
    std::size_t size() const { return count_; }
    // The row's cells, or nothing while it is not loaded.
    const ResultRow* row(std::size_t i) const;

private:
    friend class DbHelperClient;
    friend RowsView rows_window(DbHelperClient*, const RowSource&, const TableQuery&, std::uint64_t, std::uint64_t);
    const std::map<std::uint64_t, std::vector<ResultRow>>* pages_ = nullptr;
    const std::vector<ResultRow>* loaded_ = nullptr;
    std::uint64_t first_ = 0;
    std::size_t count_ = 0;
};

class DbHelperClient {
public:
    // `first_request_id` 0 counts as 1.
    DbHelperClient(HelperStart start, std::function<void()> notifier, HelperClock clock = {},
                   std::uint32_t first_request_id = 1);
    DbHelperClient(DbHelperClient&&) = default;
    DbHelperClient& operator=(DbHelperClient&&) = default;

    // Adds a connection and opens it when the helper runs; its id either way.
    std::uint32_t open_connection(std::string url);
    void close_connection(std::uint32_t connection);
    bool ensure_running();
    // Forgets the failed starts and the connections' errors, so that a retry
    // may start the helper again after it gave up.
    void forget_failures();
    // (sent, id). Not sent when the helper cannot run (id 0) or its end is gone.
    std::pair<bool, std::uint32_t> send_request(const Request& request, PendingRequest pending);
    // Statement requests: always an id; the answer, or a local ErrorAnswer, comes with it.
    std::uint32_t run_sql(std::uint32_t connection, std::string sql, bool write, std::uint32_t time_limit_ms,
                          std::uint32_t row_limit);
    std::uint32_t run_script(std::uint32_t connection, std::string script);
    std::uint32_t write_row(std::uint32_t connection, TableRef table, std::uint8_t kind, std::vector<ColumnValue> keys,
                            std::vector<ColumnValue> values, bool first_row);
    // ReadSchema for an opened connection; (sent, id).
    std::pair<bool, std::uint32_t> read_schema(std::uint32_t connection);
    // CancelQuery for the request, when the helper runs; nothing is answered.
    void cancel(std::uint32_t request_id);
    // Gives up a connection that is still connecting: the helper is asked to
    // stop, and the connection fails at once with connect_cancelled_text.
    void cancel_open(std::uint32_t connection);
    RowsView fetch_rows(std::uint32_t connection, const TableQuery& query, std::uint64_t first_row,
                        std::uint64_t row_count);
    void set_table_window(std::size_t connection_index, std::optional<TableQuery> query);
    std::vector<DbEvent> take_events();

    // A report of the helper's reader, on the UI thread.
    void receive(HelperReport report);

    const std::vector<DbConnection>& connections() const { return connections_; }
    const DbConnection* connection(std::uint32_t id) const;
    bool running() const { return process_ != nullptr; }
    const std::optional<std::string>& fatal_error() const { return fatal_error_; }
    std::size_t pending_count() const { return pending_.size(); }

private:
    DbConnection* find(std::uint32_t id);
    std::uint32_t take_request_id();
    void reopen_connections();
    std::uint32_t statement(std::uint32_t connection, const std::function<Request(std::uint32_t handle)>& make);
    void local_error(std::uint32_t id, std::string message);
    void record_failure(const std::string& message);
    void helper_lost(const std::string& statement_message);
    void apply_answer(Answer answer);

    HelperProcess process_;
    std::uint32_t process_start_ = 0;
    std::vector<DbConnection> connections_;
    std::deque<std::chrono::steady_clock::time_point> start_failures_;
    std::vector<DbEvent> events_;
    std::optional<std::string> fatal_error_;
    HelperStart start_;
    std::function<void()> notifier_;
    HelperClock clock_;
    std::map<std::uint32_t, PendingRequest> pending_;
    std::uint32_t next_request_id_ = 1;
    std::uint32_t next_connection_id_ = 1;
};

// The rows a table view shows: from the client's connection (asking for
// missing pages), or from a loaded table (nothing is sent).
RowsView rows_window(DbHelperClient* client, const RowSource& source, const TableQuery& query, std::uint64_t first_row,
                     std::uint64_t row_count);

}  // namespace db
