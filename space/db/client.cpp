#include "space/db/client.h"

#include <algorithm>
#include <limits>

namespace db {
namespace {

std::atomic<std::uint32_t> start_counter{0};

ErrorAnswer error_event(const ErrorBody& body, std::uint32_t id) {
    return ErrorAnswer{body.message, body.detail, body.cancelled, id,
                       body.sqlstate.empty() ? std::nullopt : std::optional<std::string>(body.sqlstate), body.read_only};
}

// A statement's answer as the views read it.
DbEvent statement_event(AnswerBody body, std::uint32_t id) {
    if (auto* error = std::get_if<ErrorBody>(&body)) return error_event(*error, id);
    if (auto* rows = std::get_if<RowsBody>(&body)) {
        RowsAnswer answer;
        answer.kind = rows->total ? 1 : rows->affected ? 4 : 0;
        answer.columns = std::move(rows->columns);
        answer.rows = std::move(rows->rows);
        answer.total = rows->total;
        answer.affected = rows->affected;
        answer.truncated = rows->cut;
        answer.elapsed_ms = rows->elapsed_ms;
        answer.request_id = id;
        answer.notices = std::move(rows->notices);
        answer.read_only = rows->read_only;
        return answer;
    }
    if (auto* done = std::get_if<DoneBody>(&body))
        return DoneAnswer{done->affected, std::move(done->command), std::move(done->statement),
                          done->elapsed_ms, id, std::move(done->notices), done->read_only};
    return ErrorAnswer{std::string(answer_not_understood), std::nullopt, false, id, std::nullopt};
}

}  // namespace

std::uint32_t next_start_number() { return start_counter.fetch_add(1); }

std::optional<std::uint32_t> answered_request(const DbEvent& event) {
    return std::visit(
        [](const auto& e) -> std::optional<std::uint32_t> {
            if constexpr (requires { e.request_id; })
                return e.request_id;
            else
                return std::nullopt;
        },
        event);
}

bool asks_refresh(const std::vector<DbEvent>& events) {
    return std::ranges::any_of(events, [](const DbEvent& e) {
        return std::holds_alternative<SchemaRead>(e) || std::holds_alternative<Nudge>(e);
    });
}

const ResultRow* RowsView::row(std::size_t i) const {
    if (i >= count_) return nullptr;
    const std::uint64_t at = first_ + i;
    if (loaded_) return at < loaded_->size() ? &(*loaded_)[at] : nullptr;
    if (!pages_) return nullptr;
    auto page = pages_->find(at / page_rows);
    if (page == pages_->end()) return nullptr;
    const std::uint64_t within = at % page_rows;
    return within < page->second.size() ? &page->second[within] : nullptr;
}

DbHelperClient::DbHelperClient(HelperStart start, std::function<void()> notifier, HelperClock clock,
                               std::uint32_t first_request_id)
    : start_(std::move(start)),
      notifier_(std::move(notifier)),
      clock_(clock ? std::move(clock) : HelperClock([] { return std::chrono::steady_clock::now(); })),
      next_request_id_(first_request_id == 0 ? 1 : first_request_id) {}

DbConnection* DbHelperClient::find(std::uint32_t id) {
    auto it = std::ranges::find(connections_, id, &DbConnection::id);
    return it == connections_.end() ? nullptr : &*it;
}

const DbConnection* DbHelperClient::connection(std::uint32_t id) const {
    auto it = std::ranges::find(connections_, id, &DbConnection::id);
    return it == connections_.end() ? nullptr : &*it;
}

std::uint32_t DbHelperClient::take_request_id() {
    const std::uint32_t id = next_request_id_;
    next_request_id_ = id == std::numeric_limits<std::uint32_t>::max() ? 1 : id + 1;
    return id;
}

std::uint32_t DbHelperClient::open_connection(std::string url) {
    DbConnection added;
    added.url = std::move(url);
    added.id = next_connection_id_++;
    const std::uint32_t id = added.id;
    connections_.push_back(std::move(added));
    if (ensure_running()) reopen_connections();
    return id;
}

void DbHelperClient::close_connection(std::uint32_t id) {
    auto it = std::ranges::find(connections_, id, &DbConnection::id);
    if (it == connections_.end()) return;
    set_table_window(static_cast<std::size_t>(it - connections_.begin()), std::nullopt);
    if (it->opened && process_) process_->send(encode_request(CloseRequest{it->handle}, 0));
    connections_.erase(it);
    std::erase_if(pending_, [&](const auto& entry) {
        return entry.second.connection == id &&
               (entry.second.kind == pending_schema || entry.second.kind == pending_page);
    });
}

bool DbHelperClient::ensure_running() {
    if (process_) return true;
    if (fatal_error_) return false;
    const std::uint32_t number = next_start_number();
    auto started = start_ ? start_(number) : std::unexpected(std::string("no way to start it was given"));
    if (started && *started) {
        process_ = std::move(*started);
        process_start_ = number;
        reopen_connections();
        return true;
    }
    record_failure(std::string(could_not_start_text) +
                   (started ? std::string("it did not start") : started.error()));
    return false;
}

void DbHelperClient::forget_failures() {
    fatal_error_.reset();
    start_failures_.clear();
    for (DbConnection& c : connections_) c.error.reset();
}

void DbHelperClient::record_failure(const std::string& message) {
    const auto now = clock_();
    while (!start_failures_.empty() && now - start_failures_.front() > start_window) start_failures_.pop_front();
    start_failures_.push_back(now);
    if (start_failures_.size() >= max_failed_starts) {
        fatal_error_ = std::string(gave_up_text);
        for (DbConnection& c : connections_) c.error = fatal_error_;
        events_.push_back(GaveUp{*fatal_error_});
    } else {
        for (DbConnection& c : connections_) c.error = message;
        for (const DbConnection& c : connections_) events_.push_back(StartFailed{message, c.id});
    }
    if (notifier_) notifier_();
}

void DbHelperClient::reopen_connections() {
    std::vector<std::pair<std::uint32_t, std::string>> closed;
    for (const DbConnection& c : connections_)
        if (!c.opened && !c.open_sent) closed.emplace_back(c.id, c.url);
    for (auto& [id, url] : closed) {
        auto [sent, request] = send_request(OpenRequest{std::move(url)}, PendingRequest{pending_open, id, 0});
        if (DbConnection* c = find(id); c && sent) c->open_sent = true;
    }
}

std::pair<bool, std::uint32_t> DbHelperClient::send_request(const Request& request, PendingRequest pending) {
    if (!ensure_running()) return {false, 0};
    const std::uint32_t id = take_request_id();
    if (!process_->send(encode_request(request, id))) return {false, id};
    pending_[id] = pending;
    return {true, id};
}

void DbHelperClient::local_error(std::uint32_t id, std::string message) {
    events_.push_back(ErrorAnswer{std::move(message), std::nullopt, false, id, std::nullopt});
    if (notifier_) notifier_();
}

std::uint32_t DbHelperClient::statement(std::uint32_t connection,
                                        const std::function<Request(std::uint32_t handle)>& make) {
    DbConnection* c = find(connection);
    if (c && c->opened) {
        auto [sent, id] = send_request(make(c->handle), PendingRequest{pending_statement, connection, 0});
        if (sent) return id;
        c = find(connection);
    }
    std::string reason = fatal_error_                ? *fatal_error_
                         : c && c->error            ? *c->error
                                                    : std::string(not_connected_text);
    const std::uint32_t id = take_request_id();
    local_error(id, std::move(reason));
    return id;
}

std::uint32_t DbHelperClient::run_sql(std::uint32_t connection, std::string sql, bool write,
                                      std::uint32_t time_limit_ms, std::uint32_t row_limit) {
    return statement(connection, [&](std::uint32_t handle) {
        return Request{RunSqlRequest{handle, sql, write, time_limit_ms, row_limit}};
    });
}

std::uint32_t DbHelperClient::run_script(std::uint32_t connection, std::string script) {
    return statement(connection, [&](std::uint32_t handle) { return Request{RunScriptRequest{handle, script}}; });
}

std::uint32_t DbHelperClient::write_row(std::uint32_t connection, TableRef table, std::uint8_t kind,
                                        std::vector<ColumnValue> keys, std::vector<ColumnValue> values,
                                        bool first_row) {
    return statement(connection, [&](std::uint32_t handle) {
        return Request{WriteRowRequest{handle, table, kind, keys, values, first_row}};
    });
}

std::pair<bool, std::uint32_t> DbHelperClient::read_schema(std::uint32_t connection) {
    const DbConnection* c = find(connection);
    if (!c || !c->opened) return {false, 0};
    return send_request(ReadSchemaRequest{c->handle}, PendingRequest{pending_schema, connection, 0});
}

void DbHelperClient::cancel(std::uint32_t request_id) {
    if (process_) process_->send(encode_request(CancelQueryRequest{request_id}, 0));
}

void DbHelperClient::cancel_open(std::uint32_t connection) {
    DbConnection* c = find(connection);
    if (!c || c->opened || c->error) return;
    for (const auto& [id, pending] : pending_)
        if (pending.kind == pending_open && pending.connection == connection) cancel(id);
    c->open_cancelled = c->open_sent;
    c->error = std::string(connect_cancelled_text);
    events_.push_back(Nudge{});
    if (notifier_) notifier_();
}

void DbHelperClient::set_table_window(std::size_t index, std::optional<TableQuery> query) {
    if (index >= connections_.size()) return;
    DbConnection& c = connections_[index];
    if (c.window) {
        for (const auto& [id, page] : c.window->out) {
            pending_.erase(id);
            if (process_) process_->send(encode_request(CancelQueryRequest{id}, 0));
        }
    }
    c.window.reset();
    if (query) {
        c.window.emplace();
        c.window->query = std::move(*query);
    }
}

RowsView DbHelperClient::fetch_rows(std::uint32_t connection, const TableQuery& query, std::uint64_t first_row,
                                    std::uint64_t row_count) {
    RowsView view;
    auto it = std::ranges::find(connections_, connection, &DbConnection::id);
    if (it == connections_.end()) return view;
    const auto index = static_cast<std::size_t>(it - connections_.begin());
    if (!it->window || !(it->window->query == query)) set_table_window(index, query);
    if (row_count > std::numeric_limits<std::uint64_t>::max() - first_row) row_count = 0;
    const std::uint64_t first_page = first_row / page_rows;
    const std::uint64_t end_row = first_row + row_count;
    const std::uint64_t end_page = row_count == 0 ? first_page : end_row / page_rows + (end_row % page_rows != 0);
    connections_[index].window->first_page = first_page;

    bool missing = false;
    auto is_missing = [](const TableWindow& w, std::uint64_t p) {
        if (w.pages.contains(p)) return false;
        for (const auto& [id, page] : w.out)
            if (page == p) return false;
        return true;
    };
    if (!connections_[index].window->error)
        for (std::uint64_t p = first_page; p < end_page && !missing; ++p)
            missing = is_missing(*connections_[index].window, p);
    if (missing) {
        if (connections_[index].opened) {
            for (std::uint64_t p = first_page; p < end_page; ++p) {
                DbConnection& c = connections_[index];
                TableWindow& w = *c.window;
                if (!is_missing(w, p)) continue;
                const bool count = !w.row_count && !w.count_asked;
                FetchRowsRequest fetch;
                fetch.handle = c.handle;
                fetch.table = w.query.table;
                if (!w.query.columns.empty()) {
                    fetch.columns = w.query.columns;
                    fetch.columns.insert(fetch.columns.end(), w.query.extra_columns.begin(),
                                         w.query.extra_columns.end());
                }
                fetch.order = w.query.order;
                fetch.filters = w.query.filters;
                fetch.offset = p * page_rows;
                fetch.limit = static_cast<std::uint32_t>(page_rows);
                fetch.count = count;
                auto [sent, id] = send_request(fetch, PendingRequest{pending_page, connection, p});
                if (!sent) break;
                // A start inside send_request may have reopened connections; the index stays.
                TableWindow& after = *connections_[index].window;
                after.out[id] = p;
                if (count) {
                    after.count_asked = true;
                    after.count_page = p;
                }
            }
        } else {
            ensure_running();
        }
    }
    const TableWindow& w = *connections_[index].window;
    view.row_count = w.row_count;
    if (w.error) view.error = *w.error;
    view.pages_ = &w.pages;
    view.first_ = first_row;
    view.count_ = static_cast<std::size_t>(row_count);
    return view;
}

std::vector<DbEvent> DbHelperClient::take_events() { return std::exchange(events_, {}); }

void DbHelperClient::helper_lost(const std::string& statement_message) {
    process_.reset();
    // A write whose COMMIT was on its way may have landed: saying it did
    // not would invite the same write again.
    for (const auto& [id, pending] : pending_)
        if (pending.kind == pending_statement)
            events_.push_back(ErrorAnswer{pending.committing ? std::string(helper_stopped_committing_text) : statement_message,
                                          std::nullopt, false, id, std::nullopt});
    pending_.clear();
    for (DbConnection& c : connections_) {
        c.opened = false;
        c.open_sent = false;
        c.handle = 0;
        if (c.window) {
            c.window->out.clear();
            if (!c.window->row_count) c.window->count_asked = false;
        }
    }
}

void DbHelperClient::receive(HelperReport report) {
    if (auto* ended = std::get_if<HelperEnded>(&report)) {
        if (!process_ || ended->start != process_start_) return;
        helper_lost(std::string(helper_stopped_text));
        // An end counts as a failed start, so a helper that keeps dying is given up on.
        record_failure(std::string(helper_ended_text) + ended->why);
        if (!connections_.empty()) ensure_running();
        if (notifier_) notifier_();
        return;
    }
    auto& said = std::get<HelperSaid>(report);
    if (!process_ || said.start != process_start_) return;
    if (!said.answer) {
        // The stream cannot be trusted past a frame that did not decode.
        helper_lost(std::string(answer_not_understood));
        if (!connections_.empty()) ensure_running();
        if (notifier_) notifier_();
        return;
    }
    apply_answer(std::move(*said.answer));
    if (notifier_) notifier_();
}

void DbHelperClient::apply_answer(Answer answer) {
    auto entry = pending_.find(answer.request_id);
    if (entry == pending_.end()) return;  // cancelled, closed or never asked
    if (std::holds_alternative<CommittingBody>(answer.body)) {
        // Word that the answer follows: the request stays pending.
        if (entry->second.kind == pending_statement) entry->second.committing = true;
        return;
    }
    const PendingRequest pending = entry->second;
    pending_.erase(entry);
    const std::uint32_t id = answer.request_id;
    DbConnection* c = find(pending.connection);
    switch (pending.kind) {
        case pending_open: {
            if (!c) {
                // Closed while its Open was out: the helper's connection is let go at once.
                if (auto* opened = std::get_if<OpenedBody>(&answer.body); opened && process_)
                    process_->send(encode_request(CloseRequest{opened->handle}, 0));
                return;
            }
            c->open_sent = false;
            if (std::exchange(c->open_cancelled, false)) {
                // Opened before the cancel reached the helper: let it go.
                if (auto* opened = std::get_if<OpenedBody>(&answer.body); opened && process_)
                    process_->send(encode_request(CloseRequest{opened->handle}, 0));
                events_.push_back(Nudge{});
                return;
            }
            if (auto* opened = std::get_if<OpenedBody>(&answer.body)) {
                c->opened = true;
                c->handle = opened->handle;
                c->error.reset();
                events_.push_back(Nudge{});
            } else if (auto* error = std::get_if<ErrorBody>(&answer.body)) {
                c->error = error->message;
                events_.push_back(error_event(*error, id));
            } else {
                c->error = std::string(answer_not_understood);
                events_.push_back(ErrorAnswer{std::string(answer_not_understood), std::nullopt, false, id, std::nullopt});
            }
            return;
        }
        case pending_schema: {
            if (!c) return;
            if (auto* schema = std::get_if<SchemaBody>(&answer.body)) {
                c->schema = std::move(schema->schema);
                ++c->schema_generation;
                events_.push_back(SchemaRead{c->id});
            } else {
                events_.push_back(statement_event(std::move(answer.body), id));
            }
            return;
        }
        case pending_page: {
            if (!c || !c->window) return;
            TableWindow& w = *c->window;
            if (w.out.erase(id) == 0) return;
            if (auto* rows = std::get_if<RowsBody>(&answer.body)) {
                if (rows->total) w.row_count = rows->total;
                w.pages[pending.page] = std::move(rows->rows);
            } else if (auto* error = std::get_if<ErrorBody>(&answer.body)) {
                if (!error->cancelled) w.error = error->message;
            } else {
                w.error = std::string(answer_not_understood);
            }
            events_.push_back(Nudge{});
            return;
        }
        default: events_.push_back(statement_event(std::move(answer.body), id)); return;
    }
}

RowsView rows_window(DbHelperClient* client, const RowSource& source, const TableQuery& query,
                     std::uint64_t first_row, std::uint64_t row_count) {
    if (source.connection) {
        if (!client) return {};
        return client->fetch_rows(*source.connection, query, first_row, row_count);
    }
    RowsView view;
    if (!source.loaded || row_count == 0 || row_count > std::numeric_limits<std::uint64_t>::max() - first_row)
        return view;
    view.count_ = static_cast<std::size_t>(row_count);
    view.first_ = first_row;
    const LoadedTable& loaded = *source.loaded;
    if (loaded.table.schema == query.table.schema && loaded.table.name == query.table.name) {
        view.loaded_ = &loaded.rows;
        view.row_count = loaded.row_count;
    }
    return view;
}

}  // namespace db
