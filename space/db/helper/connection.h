#pragma once
// One session with a PostgreSQL server: the TCP connection (TLS where the
// address asks for it), the start-up and password login, and the simple and
// extended query protocols with their answers in text form. Failures come
// back as the server's own fields, or the helper's message with an empty
// SQLSTATE. Used by one thread at a time; abort() may come from another.

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/loopback.h"
#include "plat/tls.h"
#include "space/db/helper/address.h"
#include "space/db/helper/message.h"
#include "space/db/wire.h"

namespace dbhelper {

// The answer of one statement.
struct ResultSet {
    bool has_columns = false;  // a RowDescription came: it returns rows
    std::vector<pg::Field> fields;
    std::vector<db::ResultRow> rows;
    std::string command;  // the command tag; empty when the row limit suspended it
    bool cut = false;     // the row limit left rows out
    bool copy_out = false;  // COPY TO STDOUT: each row is one line of its data, as sent
};

using Failure = db::ErrorBody;

class Connection {
public:
    static constexpr std::chrono::milliseconds connect_timeout{10000};

    static std::expected<std::unique_ptr<Connection>, Failure> open(const PgAddress& address);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Every statement of `sql`, stopping at the first error as the server does.
    // The rows of each beyond `row_limit` (0: none) are read and dropped.
    std::expected<std::vector<ResultSet>, Failure> simple(std::string_view sql, std::uint32_t row_limit = 0);
    // One statement with its parameters bound (absent: NULL), at most
    // `row_limit` rows (0: all).
    std::expected<ResultSet, Failure> extended(std::string_view sql,
                                               const std::vector<std::optional<std::string>>& parameters,
                                               std::uint32_t row_limit = 0);

    // What a second connection needs to cancel what runs on this one.
    struct CancelKey {
        PgAddress address;
        pg::BackendKey key;
    };
    CancelKey cancel_key() const { return {address_, key_}; }
    // Asks the server, on a second connection, to cancel what runs on the
    // connection of `key`.
    static std::expected<void, std::string> cancel(const CancelKey& key);
    // Ends the connection at once; a read waiting on another thread returns.
    void abort();
    bool lost() const { return lost_; }
    // The notices and warnings the server sent since the last call, as
    // "SEVERITY: message"; past max_notices the rest are dropped.
    static constexpr std::size_t max_notices = 100;
    std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }

    const std::string& server_version() const { return server_version_; }
    // The type names of these oids, as the server writes them; each asked once.
    std::vector<std::string> type_names(const std::vector<std::uint32_t>& oids);

private:
    Connection() = default;
    std::expected<void, Failure> start_link(const PgAddress& address);
    std::expected<void, Failure> login(const PgAddress& address);
    bool send(std::string_view bytes);
    std::expected<pg::Message, Failure> receive();
    Failure lost_failure();

    PgAddress address_;
    plat::TcpStream tcp_;
    std::optional<plat::TlsSession> tls_;
    bool uses_tls_ = false;
    pg::MessageReader reader_;
    pg::BackendKey key_;
    std::string server_version_;
    bool lost_ = false;
    std::map<std::uint32_t, std::string> type_cache_;
    std::vector<std::string> notices_;
    std::mutex abort_mutex_;
};

}  // namespace dbhelper
