/*
 * Drives a PostgreSQL session over TCP, wrapped in TLS for the modes that ask for it. start()
 * connects and logs in under one login deadline; after that each query method calls
 * start_exchange(), writes its messages with send() and loops on receive() until the ready message
 * 'Z'. A server error is therefore held until 'Z' has been read, so the next exchange begins at a
 * message boundary. Once lost_ is set, send() writes nothing more. abort() and give_up() share
 * abort_mutex_ with the reading side and shut the socket down, and the flags they leave decide
 * which failure receive() reports.
 */
#include "space/db/helper/connection.h"

#include <array>
#include <charconv>

#include "plat/random.h"
#include "plat/tcp.h"
#include "space/db/helper/auth.h"
#include "space/db/helper/quote.h"
#include "space/db/helper/rowbudget.h"
#include "space/db/helper/waittext.h"

namespace dbhelper {

namespace {

// Fills the message alone, so a failure found on this side carries no sqlstate, detail, hint or
// position from a server, unlike one made by from_notice().
Failure helper_failure(std::string message) {
    Failure failure;
    failure.message = std::move(message);
    return failure;
}

// Carries the server's error over field by field; the severity is not kept, as receive() uses it
// just for the texts of notices.
Failure from_notice(const pg::Notice& notice) {
    Failure failure;
    failure.message = notice.message;
    failure.sqlstate = notice.code;
    failure.detail = notice.detail;
    failure.hint = notice.hint;
    failure.position = notice.position;
    return failure;
}

// Names of the built-in types results use most, so most answers need no
// catalogue read; the rest are asked of the server once.
const std::map<std::uint32_t, std::string>& builtin_types() {
    // Built on the first call and shared by all connections; it is const after that, so reading it
    // needs no lock. The quotes in "\"char\"" belong to the name: PostgreSQL's one-byte "char" is
    // another type than character.
    static const std::map<std::uint32_t, std::string> names = {
        {16, "boolean"}, {17, "bytea"}, {18, "\"char\""}, {19, "name"}, {20, "bigint"}, {21, "smallint"},
        {23, "integer"}, {25, "text"}, {26, "oid"}, {114, "json"}, {142, "xml"}, {700, "real"},
        {701, "double precision"}, {790, "money"}, {829, "macaddr"}, {869, "inet"}, {650, "cidr"},
        {1042, "character"}, {1043, "character varying"}, {1082, "date"}, {1083, "time without time zone"},
        {1114, "timestamp without time zone"}, {1184, "timestamp with time zone"}, {1186, "interval"},
        {1266, "time with time zone"}, {1560, "bit"}, {1562, "bit varying"}, {1700, "numeric"}, {2950, "uuid"},
        {3802, "jsonb"}, {1000, "boolean[]"}, {1005, "smallint[]"}, {1007, "integer[]"}, {1009, "text[]"},
        {1015, "character varying[]"}, {1016, "bigint[]"}, {1021, "real[]"}, {1022, "double precision[]"},
        {1231, "numeric[]"}, {2951, "uuid[]"}, {3807, "jsonb[]"}, {199, "json[]"}, {2249, "record"},
        {2278, "void"}, {705, "unknown"}};
    return names;
}

// The COPY answer brings no row description that the loops read, so one is made up: a single
// column "copy" of type 25, text, to match the one-cell rows that the 'd' messages add.
ResultSet copy_out_set() {
    ResultSet set;
    set.has_columns = true;
    set.copy_out = true;
    set.fields = {{"copy", 25}};
    return set;
}

}  // namespace

// The goodbye is sent on a link still thought to work, and its result is ignored because nothing
// is left to act on it. Code that sets lost_ first, as cancel() does, suppresses it.
Connection::~Connection() {
    if (!lost_) send(pg::terminate());
}

// A failed write marks the connection lost for good: part of a message may already be on its way,
// so the stream cannot be taken up again. tls_ is set after the handshake, so the TLS request
// itself still goes out over plain TCP.
bool Connection::send(std::string_view bytes) {
    if (lost_) return false;
    const bool sent = tls_ ? tls_->write_all(bytes) : tcp_.write_all(bytes);
    if (!sent) lost_ = true;
    return sent;
}

// For the cases where this side stops an answer, such as bad framing or too much data. Unlike
// lost_failure() it also shuts the socket down through abort(), so the rest of the answer is not
// waited for. It takes abort_mutex_ on the way.
Failure Connection::dropped(std::string_view why) {
    lost_ = true;
    abort();
    return helper_failure(std::string(why));
}

// Also returned for messages that do not parse or do not belong in the exchange: the place in the
// stream is then unknown, so the connection must not be used again. It takes no lock, which lets
// receive() and start_link() call it while they hold abort_mutex_.
Failure Connection::lost_failure() {
    lost_ = true;
    return helper_failure("The connection to the database server was lost.");
}

// Words a timeout by phase. While login_deadline_ is set the message names the server and the
// connect timeout; later it tells how long the current exchange was waited for. It locks
// abort_mutex_ itself, so callers release that lock first.
Failure Connection::silent_failure() {
    lost_ = true;
    if (login_deadline_) {
        // An IPv6 address holds colons of its own, so it gets brackets to keep the port apart:
        // "::1" with port 5432 becomes "[::1]:5432".
        const std::string host = address_.host.find(':') != std::string::npos ? "[" + address_.host + "]" : address_.host;
        return helper_failure("The server at " + host + ":" + std::to_string(address_.port) +
                              " accepted the connection but did not answer within " + wait_text(connect_timeout));
    }
    bool gave_up = false;
    {
        std::lock_guard lock(abort_mutex_);
        gave_up = gave_up_;
    }
    // Given up before the deadline (after a cancel): the time it was given.
    // A deadline held at the exchange's end was waited for since the send.
    const Clock::time_point from = exchange_deadline_ == exchange_end_ ? exchange_sent_ : exchange_start_;
    // With three statements of 30 s each the end is at 90 s. If the first answer comes at 5 s, the
    // deadline moves to 65 s and the wait told is 60 s. If it comes at 40 s, the deadline stays at
    // 90 s, equal to the end, and the wait is counted from the send: 90 s.
    const Clock::duration wait = exchange_deadline_ - from;
    const auto waited = gave_up ? std::min<Clock::duration>(Clock::now() - from, wait) : wait;
    return helper_failure("The database server did not answer within " + wait_text(waited) +
                          "; the connection was closed.");
}

// Reads once, with the socket's timeout set anew from what is left until the deadline, so a server
// that trickles single bytes cannot stretch the total. timed_out_ describes the latest call alone,
// and callers look at it right after a failure.
plat::TcpStream::Received Connection::receive_bytes(std::string& out, std::size_t most, Clock::time_point deadline) {
    timed_out_ = false;
    // Rounded up, and never 0, which would mean no limit at all.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // 0.3 ms left were rounded up to 1 ms and still get a read; a deadline passed by 0.3 ms rounds
    // to 0 and ends here without touching the socket.
    if (left.count() <= 0) {
        timed_out_ = true;
        return plat::TcpStream::Received::Failed;
    }
    // timed_out_ is still false here, so callers report a lost connection and not a silent server.
    if (!tcp_.set_receive_timeout(left)) return plat::TcpStream::Received::Failed;
    const auto got = tls_ ? tls_->receive_some(out, most) : tcp_.receive_some(out, most);
    // Either sign is enough: the socket may report its timeout a little before the clock reaches
    // the deadline, or fail in another way once the deadline has passed.
    if (got == plat::TcpStream::Received::Failed)
        timed_out_ = Clock::now() >= deadline || plat::last_socket_failure().kind == plat::SocketFailure::Kind::timed_out;
    return got;
}

// Hands out the next message that belongs to the login or query, handling the ones a server may
// send in between itself. An error returned from here means the connection is finished; an error
// reported by the server comes back as an ordinary 'E' message.
std::expected<pg::Message, Failure> Connection::receive() {
    for (;;) {
        // The buffer is drained before the socket is read, since one read can bring several
        // messages and waiting for more bytes could then block for nothing. For the same reason
        // messages already received are still handed out before lost_ is looked at.
        auto next = reader_.next();
        if (!next) return std::unexpected(dropped(next.error()));
        if (*next) {
            pg::Message message = std::move(**next);
            // Messages the server may send at any time.
            if (message.type == 'N') {
                // Past max_notices further notices are read and dropped, so a chatty server cannot
                // grow the list without end. A notice that does not parse is skipped without
                // failing the query.
                if (const auto notice = pg::parse_notice(message.body); notice && notices_.size() < max_notices)
                    notices_.push_back(notice->severity + ": " + notice->message);
                continue;
            }
            // Notifications from LISTEN are read and dropped.
            if (message.type == 'A') continue;
            if (message.type == 'S') {
                const auto status = pg::parse_parameter_status(message.body);
                if (status && status->first == "server_version") server_version_ = status->second;
                continue;
            }
            return message;
        }
        if (lost_) return std::unexpected(lost_failure());
        std::string bytes;
        // The login deadline takes precedence while it is set, because no exchange has been
        // started yet at that point.
        const auto got = receive_bytes(bytes, 65536, login_deadline_ ? *login_deadline_ : exchange_deadline_);
        if (got != plat::TcpStream::Received::Data) {
            bool gave_up = false;
            {
                // An abort() without give_up() is reported as a lost connection even if the
                // deadline has passed as well. gave_up_ is copied out so that the lock is released
                // before silent_failure() takes it again.
                std::lock_guard lock(abort_mutex_);
                gave_up = gave_up_;
                if (aborted_ && !gave_up) return std::unexpected(lost_failure());
            }
            return std::unexpected(timed_out_ || gave_up ? silent_failure() : lost_failure());
        }
        reader_.feed(bytes);
    }
}

// Brings the link up to the point where the first protocol message can be sent: TCP, then the TLS
// request and handshake if the mode wants them. Each step gets what the earlier ones left of the
// same deadline. cancel() uses it too, without a login after it.
std::expected<void, Failure> Connection::start_link(const PgAddress& address, Clock::time_point deadline) {
    address_ = address;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // At least 1 ms is passed on, so a deadline already reached does not turn into a zero or
    // negative timeout.
    auto tcp = plat::connect_tcp(address.host, address.port, std::max(left, std::chrono::milliseconds(1)));
    if (!tcp) return std::unexpected(helper_failure(tcp.error()));
    {
        // abort() may have run during the connect, when tcp_ did not yet hold this socket and its
        // shutdown could not reach it. Checking the flag and storing the socket under one lock
        // leaves no gap: either the abort is seen here, or it finds the new socket.
        std::lock_guard lock(abort_mutex_);
        if (aborted_) return std::unexpected(lost_failure());
        tcp_ = std::move(*tcp);
    }
    tcp_.set_no_delay();
    // A server that stops taking bytes does not hold a write for ever.
    tcp_.set_send_timeout(answer_timeout);
    // Allow is treated like Disable: no TLS is asked for.
    if (address.ssl == SslMode::Disable || address.ssl == SslMode::Allow) return {};
    const bool local = plat::is_local_host(address.host);
    if (!send(pg::ssl_request())) return std::unexpected(lost_failure());
    std::string answer;
    while (answer.empty()) {
        // One byte at a time: the server answers the TLS request with a single byte, and what
        // follows it belongs to the handshake, which reads from tcp_ itself.
        if (receive_bytes(answer, 1, deadline) != plat::TcpStream::Received::Data)
            return std::unexpected(timed_out_ ? silent_failure() : lost_failure());
    }
    if (answer[0] == 'N') {
        // Prefer goes on in plain text just for a local host. For a remote one it fails, and the
        // message names the setting that allows it, so encryption is not dropped unnoticed.
        if (address.ssl == SslMode::Prefer && local) return {};
        if (address.ssl == SslMode::Prefer)
            return std::unexpected(helper_failure(
                "The server does not offer TLS, and a server on another machine is reached only over TLS. "
                "Add sslmode=disable to the address to connect without it."));
        return std::unexpected(helper_failure("The server does not offer TLS, which this address asks for."));
    }
    if (answer[0] != 'S') return std::unexpected(helper_failure("The server's answer to the TLS request was not understood."));
    // Prefer and the other modes not named here encrypt without checking the certificate;
    // may_send_password_form() takes that into account.
    const plat::TlsCheck check = address.ssl == SslMode::VerifyFull ? plat::TlsCheck::ChainHost
                                 : address.ssl == SslMode::VerifyCa ? plat::TlsCheck::Chain
                                                                     : plat::TlsCheck::None;
    // The handshake's reads end at the same deadline.
    const auto handshake = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (handshake.count() <= 0 || !tcp_.set_receive_timeout(handshake)) return std::unexpected(silent_failure());
    auto tls = plat::TlsSession::start(tcp_, address.host, check, address.root_cert);
    // A handshake cut off by the read timeout comes back as a TLS error, so the clock decides
    // whether the server is reported as silent.
    if (!tls) return std::unexpected(Clock::now() >= deadline ? silent_failure() : helper_failure(tls.error()));
    tls_ = std::move(*tls);
    uses_tls_ = true;
    return {};
}

bool Connection::may_send_password_form() const {
    if (plat::is_local_host(address_.host)) return true;
    // TLS alone is not enough. Under Prefer the link is encrypted, but the certificate was not
    // checked, so the password could go to the wrong server; the two verifying modes are required.
    return uses_tls_ && (address_.ssl == SslMode::VerifyCa || address_.ssl == SslMode::VerifyFull);
}

// Sends the startup message and answers the server until 'Z'. The authentication codes are 0 for
// accepted, 3 for plain text, 5 for MD5 and 10 to 12 for the steps of SASL. Reads go through
// receive(), so start() must have set login_deadline_ first.
std::expected<void, Failure> Connection::login(const PgAddress& address) {
    if (!send(pg::startup(address.user, address.database))) return std::unexpected(lost_failure());
    // A SCRAM exchange ends only with the server's proof that it knows the
    // password; an OK before that could come from anyone.
    enum class Scram : std::uint8_t { NotAsked, FirstSent, FinalSent, ServerProved };
    // Moves forward one step at a time: code 10 leads to FirstSent, 11 to FinalSent, and 12 with a
    // valid signature to ServerProved. Both the OK and the ready message check it.
    Scram scram_step = Scram::NotAsked;
    std::optional<ScramClient> scram;
    const auto unproven = [] { return std::unexpected(helper_failure(std::string(server_not_proven))); };
    for (;;) {
        auto message = receive();
        if (!message) return std::unexpected(message.error());
        switch (message->type) {
            case 'E': {
                const auto notice = pg::parse_notice(message->body);
                if (!notice) return std::unexpected(helper_failure(notice.error()));
                lost_ = true;  // the server closes the connection after a start-up error
                return std::unexpected(from_notice(*notice));
            }
            case 'R': {
                const auto auth = pg::parse_authentication(message->body);
                if (!auth) return std::unexpected(helper_failure(auth.error()));
                // The OK does not end the login: the loop reads on for the cancel key and the
                // ready message. With NotAsked it is accepted too, as a server may ask for no
                // password or for one of the simpler forms.
                if (auth->code == 0) {
                    if (scram_step != Scram::NotAsked && scram_step != Scram::ServerProved) return unproven();
                    break;
                }
                // Once SCRAM has begun the server may not change to another method, such as asking
                // for the password in plain text halfway through.
                if (scram_step != Scram::NotAsked && auth->code != 11 && auth->code != 12) return unproven();
                // Checked for the methods that need a password before anything is answered, so the
                // user learns that the address lacks one instead of seeing a refused login.
                if ((auth->code == 3 || auth->code == 5 || auth->code == 10) && address.password.empty())
                    return std::unexpected(helper_failure("The server asks for a password, and the address gives none."));
                if (auth->code == 3 || auth->code == 5) {
                    // These forms can be read or replayed by whoever is on
                    // the way, or by a server that only claims to be the one.
                    if (!may_send_password_form())
                        return std::unexpected(helper_failure(
                            std::string("The server asks for the password ") +
                            (auth->code == 3 ? "in plain text" : "in the MD5 form") +
                            ", and this connection does not prove which server it reaches, so the password was not "
                            "sent. Add sslmode=verify-full to the address to send it over a checked TLS connection."));
                    const std::string answer = auth->code == 3 ? address.password
                                                               : md5_password(address.user, address.password, auth->data);
                    if (!send(pg::password(answer))) return std::unexpected(lost_failure());
                } else if (auth->code == 10) {
                    bool offered = false;
                    for (const std::string& name : pg::sasl_mechanisms(auth->data)) offered |= name == "SCRAM-SHA-256";
                    if (!offered)
                        return std::unexpected(helper_failure("The server offers no login this program knows."));
                    // 18 bytes are a multiple of 3, so base64 makes exactly 24 characters without
                    // padding. The base64 alphabet has no comma, which separates the fields of a
                    // SCRAM message.
                    std::array<std::uint8_t, 18> random{};
                    if (!plat::fill_random(random))
                        return std::unexpected(helper_failure("The system gave no random bytes for the login."));
                    const std::string nonce =
                        base64_encode(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
                    // The name is left empty because PostgreSQL ignores the one in the SCRAM
                    // message and uses the user from the startup message.
                    scram.emplace("", address.password, nonce);
                    if (!send(pg::sasl_initial("SCRAM-SHA-256", scram->first()))) return std::unexpected(lost_failure());
                    scram_step = Scram::FirstSent;
                } else if (auth->code == 11 && scram_step == Scram::FirstSent) {
                    // The rounds count against the login's deadline too.
                    auto final_message = scram->final_for(auth->data, login_deadline_.value_or(Clock::time_point::max()));
                    if (!final_message) return std::unexpected(helper_failure(final_message.error()));
                    if (!send(pg::sasl_response(*final_message))) return std::unexpected(lost_failure());
                    scram_step = Scram::FinalSent;
                } else if (auth->code == 12 && scram_step == Scram::FinalSent) {
                    auto checked = scram->check_server_final(auth->data);
                    if (!checked) return std::unexpected(helper_failure(checked.error()));
                    scram_step = Scram::ServerProved;
                } else if (auth->code == 11 || auth->code == 12) {
                    // A SASL step out of turn, such as code 12 straight after the first message,
                    // when the password proof has not been sent yet.
                    return unproven();
                } else {
                    return std::unexpected(helper_failure("The server asks for a login this program does not offer (method " +
                                                          std::to_string(auth->code) + ")."));
                }
                break;
            }
            case 'K': {
                const auto key = pg::parse_backend_key(message->body);
                if (!key) return std::unexpected(helper_failure(key.error()));
                // Names the server process and its secret, which cancel() must present from a
                // second connection.
                key_ = *key;
                break;
            }
            case 'Z':
                // Checked here as well as at the OK, since a server could leave the OK out and go
                // straight to the ready message.
                if (scram_step != Scram::NotAsked && scram_step != Scram::ServerProved) return unproven();
                return {};
            default: return std::unexpected(helper_failure("The server's login answer was not understood."));
        }
    }
}

std::unique_ptr<Connection> Connection::make() { return std::unique_ptr<Connection>(new Connection()); }

// Connect, TLS and login share one connect_timeout. Clearing login_deadline_ at the end switches
// receive() and silent_failure() over to the exchange's times; after a failure it stays set, and
// the connection is not fit for queries.
std::expected<void, Failure> Connection::start(const PgAddress& address) {
    const Clock::time_point deadline = Clock::now() + connect_timeout;
    login_deadline_ = deadline;
    if (auto linked = start_link(address, deadline); !linked) return std::unexpected(linked.error());
    if (auto logged = login(address); !logged) return std::unexpected(logged.error());
    login_deadline_.reset();
    return {};
}

// Returns a connection that is logged in; after a failure the half-open one is destroyed here.
std::expected<std::unique_ptr<Connection>, Failure> Connection::open(const PgAddress& address) {
    auto connection = make();
    if (auto started = connection->start(address); !started) return std::unexpected(started.error());
    return connection;
}

// Allows one answer wait for the whole text, however many statements it holds; script() counts
// them and allows one for each.
std::expected<std::vector<ResultSet>, Failure> Connection::simple(std::string_view sql, std::uint32_t row_limit) {
    return run_query(sql, row_limit, 1);
}

std::expected<std::vector<ResultSet>, Failure> Connection::script(std::string_view sql, std::uint32_t row_limit) {
    // An empty text still gets one answer.
    return run_query(sql, row_limit, std::max<std::size_t>(1, count_statements(sql)));
}

// Uses the simple query protocol, where one text may hold several statements and each finished
// command closes a result set. If a statement fails, its error is returned and the sets collected
// before it are given up.
std::expected<std::vector<ResultSet>, Failure> Connection::run_query(std::string_view sql, std::uint32_t row_limit,
                                                                     std::size_t statements) {
    // The protocol ends the SQL text with a NUL, so one inside would cut the statement short.
    // Refused before anything is sent, which leaves the connection usable.
    if (sql.find('\0') != std::string_view::npos) return std::unexpected(helper_failure("The SQL holds a NUL character."));
    start_exchange(statements);
    if (!send(pg::query(sql))) return std::unexpected(lost_failure());
    std::vector<ResultSet> sets;
    ResultSet current;
    // Over every result set, each kept set and copy line too: they travel
    // in one answer, and a server may send any number of them.
    RowBudget budget;
    std::optional<Failure> failure;
    for (;;) {
        auto message = receive();
        if (!message) return std::unexpected(message.error());
        const std::string& body = message->body;
        switch (message->type) {
            case 'T': {
                auto fields = pg::parse_row_description(body);
                if (!fields) return std::unexpected(lost_failure());
                if (!budget.keep(body.size())) return std::unexpected(dropped(kAnswerTooLarge));
                current = ResultSet{};
                current.has_columns = true;
                current.fields = std::move(*fields);
                break;
            }
            case 'D': {
                auto cells = pg::parse_data_row(body);
                // Each row must have as many cells as the last description has columns, so readers
                // of the set can index both alike.
                if (!cells || cells->size() != current.fields.size()) return std::unexpected(lost_failure());
                // 0 means no limit. The server sends all rows in this protocol, so those past the
                // limit are read and dropped: with a limit of 2 and 5 rows, 2 are kept and cut is
                // set. Dropped rows do not count against the budget.
                if (row_limit == 0 || current.rows.size() < row_limit) {
                    if (!budget.keep(body.size())) return std::unexpected(dropped(kAnswerTooLarge));
                    current.rows.push_back(std::move(*cells));
                } else {
                    current.cut = true;
                }
                break;
            }
            case 'C': {
                auto tag = pg::parse_command_complete(body);
                if (!tag) return std::unexpected(lost_failure());
                // The set's own size is counted along with the tag, so a script of very many
                // commands without rows uses up the budget too.
                if (!budget.keep(sizeof(ResultSet) + body.size())) return std::unexpected(dropped(kAnswerTooLarge));
                current.command = std::move(*tag);
                sets.push_back(std::move(current));
                current = ResultSet{};
                statement_answered();
                break;
            }
            case 'I': statement_answered(); break;  // an empty statement
            case 'E': {
                auto notice = pg::parse_notice(body);
                if (!notice) return std::unexpected(lost_failure());
                // Not returned yet: leaving before 'Z' would let the next exchange read the rest
                // of this answer as its own.
                failure = from_notice(*notice);
                statement_answered();  // the server skips the rest and says it is ready
                break;
            }
            case 'G':  // COPY FROM STDIN: this client has no data to give
                // The server waits for data at this point; refusing it makes the statement fail
                // with an 'E', and the loop goes on from there.
                if (!send(pg::copy_fail("COPY from the client is not offered here.")))
                    return std::unexpected(lost_failure());
                break;
            case 'H':  // COPY TO STDOUT: each line of its data is a row of one cell
                current = copy_out_set();
                break;
            case 'd':
                if (row_limit == 0 || current.rows.size() < row_limit) {
                    if (!budget.keep(body.size())) return std::unexpected(dropped(kAnswerTooLarge));
                    current.rows.push_back({body});
                } else {
                    current.cut = true;
                }
                break;
            case 'c': break;
            case 'Z':
                if (failure) return std::unexpected(*failure);
                return sets;
            default: return std::unexpected(lost_failure());
        }
    }
}

// Runs one statement with its values sent apart from the SQL. All five steps go out in one write;
// after an error the server skips to the sync, so a single 'Z' still ends the answer. A failed
// send or an unexpected message ends the connection, while a server error leaves it usable.
std::expected<ResultSet, Failure> Connection::extended(std::string_view sql,
                                                       const std::vector<std::optional<std::string>>& parameters,
                                                       std::uint32_t row_limit,
                                                       const std::vector<std::uint32_t>& types) {
    if (sql.find('\0') != std::string_view::npos) return std::unexpected(helper_failure("The SQL holds a NUL character."));
    // The protocol counts the values in 16 bits.
    if (parameters.size() > 65535) return std::unexpected(helper_failure("A statement takes at most 65535 values."));
    // One row more than the limit: a suspension alone does not tell whether
    // rows were left.
    const std::uint32_t asked = row_limit == 0 || row_limit == UINT32_MAX ? row_limit : row_limit + 1;
    // No statement_answered() follows in this method, so the whole answer, with all its rows, has
    // to arrive within one answer_wait_.
    start_exchange();
    if (!send(pg::parse(sql, types) + pg::bind(parameters) + pg::describe_portal() + pg::execute(asked) + pg::sync()))
        return std::unexpected(lost_failure());
    ResultSet result;
    RowBudget budget(asked);
    std::optional<Failure> failure;
    for (;;) {
        auto message = receive();
        if (!message) return std::unexpected(message.error());
        const std::string& body = message->body;
        switch (message->type) {
            case '1':
            case '2':
            case 'n':
            case 'I': break;
            case 'T': {
                auto fields = pg::parse_row_description(body);
                if (!fields) return std::unexpected(lost_failure());
                result.has_columns = true;
                result.fields = std::move(*fields);
                break;
            }
            case 'D': {
                auto cells = pg::parse_data_row(body);
                if (!cells || cells->size() != result.fields.size()) return std::unexpected(lost_failure());
                // The server was told how many rows to send; one that goes past that number is cut
                // off here, before the row is kept or dropped.
                if (!budget.arrived()) return std::unexpected(dropped(kMoreRowsThanAsked));
                if (row_limit == 0 || result.rows.size() < row_limit) {
                    if (!budget.keep(body.size())) return std::unexpected(dropped(kAnswerTooLarge));
                    result.rows.push_back(std::move(*cells));
                } else {
                    result.cut = true;
                }
                break;
            }
            case 'C': {
                auto tag = pg::parse_command_complete(body);
                if (!tag) return std::unexpected(lost_failure());
                result.command = std::move(*tag);
                break;
            }
            // For smaller limits the extra row has already set cut. With UINT32_MAX no extra row
            // could be asked for, so the suspension itself is the sign that rows may be left.
            case 's': result.cut = result.cut || row_limit == UINT32_MAX; break;  // suspended at the row limit
            case 'E': {
                auto notice = pg::parse_notice(body);
                if (!notice) return std::unexpected(lost_failure());
                failure = from_notice(*notice);
                break;
            }
            case 'G':
                if (!send(pg::copy_fail("COPY from the client is not offered here.")))
                    return std::unexpected(lost_failure());
                break;
            case 'H': result = copy_out_set(); break;
            case 'd':
                if (row_limit == 0 || result.rows.size() < row_limit) {
                    if (!budget.keep(body.size())) return std::unexpected(dropped(kAnswerTooLarge));
                    result.rows.push_back({body});
                } else {
                    result.cut = true;
                }
                break;
            case 'c': break;
            case 'Z':
                if (failure) return std::unexpected(*failure);
                return result;
            default: return std::unexpected(lost_failure());
        }
    }
}

// Lets the server parse and describe the statement without executing it, so the types it infers
// for $1, $2 and so on are learnt with no effect on the data. The description of the result
// columns arrives too and is ignored.
std::expected<std::vector<std::uint32_t>, Failure> Connection::parameter_types(std::string_view sql) {
    if (sql.find('\0') != std::string_view::npos) return std::unexpected(helper_failure("The SQL holds a NUL character."));
    start_exchange();
    if (!send(pg::parse(sql) + pg::describe_statement() + pg::sync())) return std::unexpected(lost_failure());
    std::vector<std::uint32_t> types;
    std::optional<Failure> failure;
    for (;;) {
        auto message = receive();
        if (!message) return std::unexpected(message.error());
        switch (message->type) {
            case '1':
            case 'T':
            case 'n': break;
            case 't': {
                auto described = pg::parse_parameter_description(message->body);
                if (!described) return std::unexpected(lost_failure());
                types = std::move(*described);
                break;
            }
            case 'E': {
                auto notice = pg::parse_notice(message->body);
                if (!notice) return std::unexpected(lost_failure());
                failure = from_notice(*notice);
                break;
            }
            case 'Z':
                if (failure) return std::unexpected(*failure);
                return types;
            default: return std::unexpected(lost_failure());
        }
    }
}

// Sends the cancel request on a connection of its own, where it takes the place of the startup
// message, so there is no login. Success means the server took the request; whether the statement
// was stopped shows in the answer on the first connection.
std::expected<void, std::string> Connection::cancel(const CancelKey& key) {
    Connection second;
    const Clock::time_point deadline = Clock::now() + cancel_timeout;
    second.login_deadline_ = deadline;
    if (auto linked = second.start_link(key.address, deadline); !linked) return std::unexpected(linked.error().message);
    if (!second.send(pg::cancel_request(key.key.process, key.key.secret)))
        return std::unexpected(std::string("The cancel request could not be sent."));
    // The server closes the second connection once it has read the request.
    std::string rest;
    // Waits for the server to close, dropping whatever it sends. A read that fails without a
    // timeout, such as a reset, counts as closed too.
    auto got = plat::TcpStream::Received::Data;
    while ((got = second.receive_bytes(rest, 64, deadline)) == plat::TcpStream::Received::Data) rest.clear();
    // Keeps the destructor of `second` from sending a goodbye.
    second.lost_ = true;  // nothing more to say on it
    if (got == plat::TcpStream::Received::Failed && second.timed_out_)
        return std::unexpected("The server did not confirm the cancel request within " + wait_text(cancel_timeout) + ".");
    return {};
}

// Meant to work while another thread is blocked in a read: the shutdown ends that read, and
// aborted_ tells it why. lost_ is left to the reading side, as this mutex does not guard it.
void Connection::abort() {
    std::lock_guard lock(abort_mutex_);
    aborted_ = true;
    tcp_.shutdown_both();
}

// Like abort(), but receive() then reports a server that did not answer, with the time waited so
// far, and not a lost connection.
void Connection::give_up() {
    std::lock_guard lock(abort_mutex_);
    gave_up_ = true;
    aborted_ = true;
    tcp_.shutdown_both();
}

namespace {

// `count` waits, held far below where the clock's arithmetic would overflow.
std::chrono::milliseconds waits(std::chrono::milliseconds wait, std::size_t count) {
    constexpr std::int64_t most = std::int64_t(1) << 40;  // about 35 years
    // At least 1, as the next line divides by it.
    const std::int64_t each = std::max<std::int64_t>(1, wait.count());
    // The count is capped before the multiplication, so the product cannot pass `most`. With a
    // wait of 30000 ms at most 36650387 waits are counted, which gives 1099511610000 ms, just
    // under 2^40.
    return std::chrono::milliseconds(std::min<std::int64_t>(most, each * std::int64_t(std::min<std::size_t>(count, most / each))));
}

}  // namespace

// Must run before the send, as it sets the times that receive() and silent_failure() use.
// exchange_end_ then stays fixed for the whole exchange: three statements at 30 s each end at 90 s
// at the latest.
void Connection::start_exchange(std::size_t statements) {
    statements_owed_ = std::max<std::size_t>(1, statements);
    exchange_sent_ = exchange_start_ = Clock::now();
    exchange_end_ = exchange_start_ + waits(answer_wait_, statements_owed_);
    exchange_deadline_ = exchange_end_;
}

void Connection::statement_answered() {
    // An answer for no statement sent moves nothing.
    if (statements_owed_ == 0) return;
    // With three statements of 30 s, an answer at 5 s leaves two owed and moves the deadline from
    // 90 s to 65 s. A quick start thus shortens the wait for a server that then falls silent, and
    // no answer can move the deadline past the end.
    --statements_owed_;
    // Each statement still owed may run its whole wait; the ready message
    // that follows the last answer comes with it.
    exchange_start_ = Clock::now();
    exchange_deadline_ =
        std::min(exchange_end_, exchange_start_ + waits(answer_wait_, std::max<std::size_t>(1, statements_owed_)));
}

// Gives one name for each oid, in the same order, duplicates included. Unknown ones are asked for
// in a single query, which is an exchange of its own, so it must not be called while another
// answer is still being read.
std::vector<std::string> Connection::type_names(const std::vector<std::uint32_t>& oids) {
    std::string missing;
    for (std::uint32_t oid : oids) {
        if (builtin_types().contains(oid) || type_cache_.contains(oid)) continue;
        // Builds the text form of a PostgreSQL array, for example "{600,3904}" once the brace is
        // closed, so one parameter carries all the oids.
        missing += (missing.empty() ? "{" : ",") + std::to_string(oid);
    }
    if (!missing.empty() && !lost_) {
        missing += "}";
        auto found = extended("SELECT oid::int8::text, format_type(oid, NULL) FROM pg_type WHERE oid = ANY($1::oid[])",
                              {missing});
        // A failed query is passed over: the names are a convenience, and the oids then appear as
        // numbers. Nothing is cached for them, so the next call asks again.
        if (found)
            for (const db::ResultRow& row : found->rows) {
                std::uint32_t oid = 0;
                if (row.size() != 2 || !row[0] || !row[1]) continue;
                const auto [end, ec] = std::from_chars(row[0]->data(), row[0]->data() + row[0]->size(), oid);
                // The whole cell must be a number that fits 32 bits; otherwise the row is skipped
                // and no wrong oid gets into the cache.
                if (ec == std::errc() && end == row[0]->data() + row[0]->size()) type_cache_[oid] = *row[1];
            }
    }
    std::vector<std::string> names;
    for (std::uint32_t oid : oids) {
        if (auto b = builtin_types().find(oid); b != builtin_types().end()) names.push_back(b->second);
        else if (auto c = type_cache_.find(oid); c != type_cache_.end()) names.push_back(c->second);
        else names.push_back(std::to_string(oid));
    }
    return names;
}

}  // namespace dbhelper
