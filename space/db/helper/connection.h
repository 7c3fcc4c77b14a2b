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
    // Connecting, TLS and the login together, from the first try to ready.
    static constexpr std::chrono::milliseconds connect_timeout{10000};
    // How long a statement waits for its whole answer, unless it has its
    // own time limit: as long as the longest limit the workspace gives a
    // statement.
    static constexpr std::chrono::milliseconds answer_timeout{300000};
    // Beyond a statement's own time limit, the time the server is given to
    // report that it stopped the statement.
    static constexpr std::chrono::milliseconds answer_grace{10000};
    // A cancel request, from connecting to the server's hang-up.
    static constexpr std::chrono::milliseconds cancel_timeout{5000};
    // From a cancel on, the time the server is given to end what it runs
    // before the connection is given up.
    static constexpr std::chrono::milliseconds cancelled_answer_wait{5000};

    // A connection not yet linked: abort() already works on it, so a thread
    // may hold it while another logs it in.
    static std::unique_ptr<Connection> make();
    // Connects and logs in, within connect_timeout.
    std::expected<void, Failure> start(const PgAddress& address);
    static std::expected<std::unique_ptr<Connection>, Failure> open(const PgAddress& address);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Every statement of `sql`, stopping at the first error as the server does.
    // The rows of each beyond `row_limit` (0: none) are read and dropped.
    // One answer wait for the whole, and one budget for what the answers
    // keep: however many answers a server sends, none moves the wait's end.
    std::expected<std::vector<ResultSet>, Failure> simple(std::string_view sql, std::uint32_t row_limit = 0);
    // The same for a user's script, whose statements may each take their
    // time: each gets the answer wait of its own. The server holds a
    // finished statement's answer back until it next sends, so the wait for
    // the statements not answered yet runs from the last answer that came,
    // one wait each, and never past one wait per statement from the send.
    // Answers beyond the statements sent move nothing.
    std::expected<std::vector<ResultSet>, Failure> script(std::string_view sql, std::uint32_t row_limit = 0);
    // One statement with its parameters bound (absent: NULL), at most
    // `row_limit` rows (0: all). `types`: the parameters' type oids where
    // given, else the server infers them.
    std::expected<ResultSet, Failure> extended(std::string_view sql,
                                               const std::vector<std::optional<std::string>>& parameters,
                                               std::uint32_t row_limit = 0,
                                               const std::vector<std::uint32_t>& types = {});
    // The parameter types the server infers for `sql`, as oids; nothing runs.
    std::expected<std::vector<std::uint32_t>, Failure> parameter_types(std::string_view sql);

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
    // Ends the connection at once, as a server that stopped answering: the
    // statement it runs fails with the message of a silent server.
    void give_up();
    bool lost() const { return lost_; }
    // The longest each statement from now on waits for its whole answer,
    // counted from when it is sent (0: answer_timeout). Nothing the server
    // sends on the way (rows, notices, parameter changes) moves that end.
    void set_answer_wait(std::chrono::milliseconds wait) { answer_wait_ = wait.count() > 0 ? wait : answer_timeout; }
    // The notices and warnings the server sent since the last call, as
    // "SEVERITY: message"; past max_notices the rest are dropped.
    static constexpr std::size_t max_notices = 100;
    std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }

    const std::string& server_version() const { return server_version_; }
    // The type names of these oids, as the server writes them; each asked once.
    std::vector<std::string> type_names(const std::vector<std::uint32_t>& oids);

private:
    Connection() = default;
    using Clock = std::chrono::steady_clock;
    std::expected<void, Failure> start_link(const PgAddress& address, Clock::time_point deadline);
    std::expected<void, Failure> login(const PgAddress& address);
    // Whether a password in a form others could read or replay may go to
    // this server: it is on this machine, or TLS proved who it is.
    bool may_send_password_form() const;
    bool send(std::string_view bytes);
    // A simple query whose `statements` each get their own wait.
    std::expected<std::vector<ResultSet>, Failure> run_query(std::string_view sql, std::uint32_t row_limit,
                                                             std::size_t statements);
    // Starts the wait for the answers of the `statements` sent next.
    void start_exchange(std::size_t statements = 1);
    // One statement's answer came: the wait starts again for those still owed.
    void statement_answered();
    // The next message: while logging in, no later than the login's
    // deadline; after it, no later than the deadline of the exchange.
    std::expected<pg::Message, Failure> receive();
    // Bytes from the link into `out`; Failed as well once the deadline passes.
    plat::TcpStream::Received receive_bytes(std::string& out, std::size_t most, Clock::time_point deadline);
    Failure lost_failure();
    Failure silent_failure();
    // Ends the connection, unread bytes and all, with `why`.
    Failure dropped(std::string_view why);

    PgAddress address_;
    plat::TcpStream tcp_;
    std::optional<plat::TlsSession> tls_;
    bool uses_tls_ = false;
    pg::MessageReader reader_;
    pg::BackendKey key_;
    std::string server_version_;
    bool lost_ = false;
    bool aborted_ = false;  // guarded by abort_mutex_
    bool gave_up_ = false;  // guarded by abort_mutex_
    bool timed_out_ = false;  // the last failed read was the deadline
    std::optional<Clock::time_point> login_deadline_;
    std::chrono::milliseconds answer_wait_ = answer_timeout;
    Clock::time_point exchange_sent_{};      // the send
    Clock::time_point exchange_start_{};     // the send, or the last statement's answer since
    Clock::time_point exchange_deadline_{};  // the end of the present wait
    Clock::time_point exchange_end_{};       // one wait per statement from the send: no wait goes past it
    std::size_t statements_owed_ = 0;
    std::map<std::uint32_t, std::string> type_cache_;
    std::vector<std::string> notices_;
    std::mutex abort_mutex_;
};

}  // namespace dbhelper
