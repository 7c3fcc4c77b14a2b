// The helper's TLS on a real server, and its refusals where TLS is asked
// for and cannot be had.

#include <gtest/gtest.h>

#include <thread>

#include "plat/loopback.h"
#include "plat/tcp.h"
#include "tests/space/db/helper/helperpipe.h"
#include "tests/space/db/pgserver.h"

namespace {

// Gives the handle of the opened connection, or the text of the refusal. An answer of any other
// type makes std::get throw, which fails the test.
std::variant<std::uint32_t, std::string> open(testdb::HelperPipe& helper, const std::string& url, std::uint32_t id) {
    const auto answer = helper.ask(db::OpenRequest{url}, id);
    if (!answer) return std::string("no answer");
    if (const auto* opened = std::get_if<db::OpenedBody>(&answer->body)) return opened->handle;
    return std::get<db::ErrorBody>(answer->body).message;
}

// With writes on, as the login: a read-only run's role may not read the
// statistics of the login's sessions.
std::string single(testdb::HelperPipe& helper, std::uint32_t handle, const std::string& sql, std::uint32_t id) {
    const auto answer = helper.ask(db::RunSqlRequest{handle, sql, true, 30000, 1000}, id);
    if (!answer || !std::holds_alternative<db::RowsBody>(answer->body)) return "<none>";
    const auto& rows = std::get<db::RowsBody>(answer->body).rows;
    return rows.size() == 1 && rows[0].size() == 1 && rows[0][0] ? *rows[0][0] : "<none>";
}

// Filtering on pg_backend_pid() makes the server report on the very session that runs the query,
// so the answer tells whether that connection is encrypted. The cast to text yields "true" or
// "false", the same words the case table uses.
constexpr const char* kOverTls = "SELECT ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()";

TEST(HelperTls, encrypts_where_the_address_asks_and_checks_what_it_must) {
    std::string reason;
    const testpg::Server* server = testpg::shared_server(reason);
    if (server == nullptr) GTEST_SKIP() << reason;
    if (!server->tls) GTEST_SKIP() << "the test server offers no TLS (the openssl program made no certificate)";
    testdb::HelperPipe helper;
    ASSERT_FALSE(helper.problem().has_value()) << *helper.problem();
    const std::string root = "sslrootcert=" + testpg::encoded(server->root_cert().string());
    const std::string other_root = "sslrootcert=" + testpg::encoded(server->other_cert().string());
    const auto url = [&](const std::string& settings, const char* host = "127.0.0.1") {
        return server->url(testpg::scram_user, testpg::scram_password, "postgres", settings, host);
    };
    // Counts up so that requests to the one helper carry different ids. The case table uses 1 to
    // 13 (eight opens and five queries), the two later opens take 14 and 15, and polling goes on
    // from 16. The slow query has 500, set by hand.
    std::uint32_t id = 1;

    struct Case {
        std::string settings;
        const char* host;
        std::string tls;  // "true"/"false" for an opened connection, else a part of the refusal
    };
    const std::vector<Case> cases = {
        {"sslmode=disable", "127.0.0.1", "false"},
        {"sslmode=prefer", "127.0.0.1", "true"},
        {"sslmode=require", "127.0.0.1", "true"},
        {"sslmode=verify-ca&" + root, "127.0.0.1", "true"},
        {"sslmode=verify-full&" + root, "localhost", "true"},
        {"sslmode=verify-full&" + root, "127.0.0.1", "The server's certificate was refused"},
        {"sslmode=verify-ca", "127.0.0.1", "The server's certificate was refused"},
        {"sslmode=verify-ca&" + other_root, "127.0.0.1", "The server's certificate was refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + " on " + c.host);
        const auto got = open(helper, url(c.settings, c.host), id++);
        if (c.tls == "true" || c.tls == "false") {
            // The streamed std::get runs only when the assertion fails, and then the variant does
            // hold the message. With a handle inside it would throw.
            ASSERT_TRUE(std::holds_alternative<std::uint32_t>(got)) << std::get<std::string>(got);
            EXPECT_EQ(single(helper, std::get<std::uint32_t>(got), kOverTls, id++), c.tls);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(got));
            EXPECT_NE(std::get<std::string>(got).find(c.tls), std::string::npos) << std::get<std::string>(got);
        }
    }

    // A query over TLS can still be cancelled from a second connection.
    const auto handle = open(helper, url("sslmode=require"), id++);
    ASSERT_TRUE(std::holds_alternative<std::uint32_t>(handle));
    // A second session is needed to watch, since the first is busy with the sleeping query.
    const auto watcher = open(helper, url("sslmode=require"), id++);
    ASSERT_TRUE(std::holds_alternative<std::uint32_t>(watcher));
    // Uses send, not ask, so that the test goes on while the query runs. The answer is collected
    // further down under the same id, 500.
    ASSERT_TRUE(helper.send(db::RunSqlRequest{std::get<std::uint32_t>(handle), "SELECT pg_sleep(60) AS tls_slow", false,
                                              120000, 1000},
                            500));
    bool seen = false;
    // The cancel must wait until the server reports the query as active, or there might be nothing
    // to cancel yet. The LIKE pattern has no trailing %, so it matches only text that ends in "AS
    // tls_slow". The watching query contains these words too but ends in a quote, so it does not
    // count itself and "1" means the sleeping one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen && std::chrono::steady_clock::now() < deadline)
        seen = single(helper, std::get<std::uint32_t>(watcher),
                      "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%AS tls_slow'",
                      id++) == "1";
    ASSERT_TRUE(seen);
    ASSERT_TRUE(helper.send(db::CancelQueryRequest{500}, 0));
    // The outcome is read under the query's id, not the 0 the cancel was sent with: the cancelled
    // query itself answers, with an error marked as cancelled.
    const auto cancelled = helper.answer(500);
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_TRUE(std::get<db::ErrorBody>(cancelled->body).cancelled);
}

// A server that asks for the password in plain text gets it only from an
// address on this machine or over TLS whose certificate was checked.
TEST(HelperTls, a_plain_text_password_goes_only_where_the_server_is_proven) {
    std::string reason;
    const testpg::Server* server = testpg::shared_server(reason);
    if (server == nullptr) GTEST_SKIP() << reason;
    if (!server->tls) GTEST_SKIP() << "the test server offers no TLS (the openssl program made no certificate)";
    // A spelling of 127.0.0.1 that the helper does not take for this
    // machine: the server stands for one on another machine.
    const char* remote = "127.1";
    if (!plat::resolve_tcp(remote, server->port)) GTEST_SKIP() << "the resolver here does not read 127.1";
    testdb::HelperPipe helper;
    ASSERT_FALSE(helper.problem().has_value()) << *helper.problem();
    const std::string root = "sslrootcert=" + testpg::encoded(server->root_cert().string());
    struct Case {
        std::string settings;
        const char* host;
        bool logs_in;
    };
    // sslmode=require and sslmode=disable appear with both hosts, and the host alone turns the
    // refusal into a login. For the remote spelling only the verify-ca row, with its root, gets
    // through.
    const std::vector<Case> cases = {
        {"sslmode=require", remote, false},  // encrypted, but to a server nobody checked
        {"sslmode=prefer", remote, false},
        {"sslmode=disable", remote, false},
        {"sslmode=verify-ca&" + root, remote, true},
        {"sslmode=require", "127.0.0.1", true},
        {"sslmode=disable", "127.0.0.1", true},
    };
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + " on " + c.host);
        const auto got =
            open(helper, server->url(testpg::plain_user, testpg::plain_password, "postgres", c.settings, c.host), id++);
        if (c.logs_in) {
            EXPECT_TRUE(std::holds_alternative<std::uint32_t>(got)) << std::get<std::string>(got);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(got));
            // Compares the whole message, so a refusal for another reason, such as a lost
            // connection or a wrong password, does not pass as the password being held back.
            EXPECT_EQ(std::get<std::string>(got),
                      "The server asks for the password in plain text, and this connection does not prove which "
                      "server it reaches, so the password was not sent. Add sslmode=verify-full to the address to "
                      "send it over a checked TLS connection.");
        }
    }
}

// A server that answers the TLS request with "no" and then hangs up.
TEST(HelperTls, a_server_without_tls_is_refused_unless_plain_is_allowed) {
    // Port 0 lets the system pick a free port, which is then read back for the address.
    auto listener = plat::TcpListener::open(0);
    ASSERT_TRUE(listener.has_value()) << listener.error();
    const std::uint16_t port = listener->port();
    std::thread server([&] {
        while (auto stream = listener->accept()) {
            std::string request;
            // The request for TLS is 8 bytes long and TCP may deliver it in pieces, so the loop
            // asks only for what is still missing: after 3 bytes, for 5 more. It also stops when
            // the stream yields no more data.
            while (request.size() < 8 && stream->receive_some(request, 8 - request.size()) ==
                                             plat::TcpStream::Received::Data) {
            }
            // A single N is the protocol's way to decline TLS.
            stream->write_all("N");
            stream->shutdown_both();
        }
    });
    testdb::HelperPipe helper;
    ASSERT_FALSE(helper.problem().has_value()) << *helper.problem();
    const auto url = [&](const char* settings) {
        // The user, password and database are placeholders, since this server hangs up before any
        // login.
        return "postgres://u:p@127.0.0.1:" + std::to_string(port) + "/d?" + settings;
    };
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"sslmode=require", "The server does not offer TLS, which this address asks for."},
        {"sslmode=verify-ca", "The server does not offer TLS, which this address asks for."},
        {"sslmode=verify-full", "The server does not offer TLS, which this address asks for."},
        // prefer goes on in plain text to a server on this machine, which then hangs up.
        {"sslmode=prefer", "The connection to the database server was lost."},
    };
    std::uint32_t id = 1;
    for (const auto& [settings, message] : cases) {
        const auto got = open(helper, url(settings), id++);
        ASSERT_TRUE(std::holds_alternative<std::string>(got)) << settings;
        EXPECT_EQ(std::get<std::string>(got), message) << settings;
    }
    // Closing comes first because the thread leaves its loop only when accept returns nothing;
    // joining before that would wait forever. The join must also happen before the listener goes
    // out of scope, as the thread uses it by reference.
    listener->close();
    server.join();
}

}  // namespace
