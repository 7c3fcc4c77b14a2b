// The helper's login against servers of the test's own that misbehave: a
// SCRAM exchange that ends before the server proved itself, a password
// asked for in a readable form, servers that never answer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "plat/digest.h"
#include "plat/tcp.h"
#include "space/db/helper/auth.h"
#include "space/db/helper/connection.h"
#include "tests/space/db/helper/fakeserver.h"
#include "tests/space/db/helper/helperpipe.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using testdb::FakeServer;

constexpr std::string_view kPassword = "secret";
constexpr std::string_view kSalt = "0123456789abcdef";
constexpr std::uint32_t kRounds = 4096;

// A spelling of 127.0.0.1 that the helper does not take for this machine,
// so that a server of the test's own stands for one on another machine;
// empty when this system's resolver does not read it.
std::string remote_spelling(std::uint16_t port) {
    const std::string name = "127.1";
    return plat::resolve_tcp(name, port) ? name : std::string();
}

std::expected<std::unique_ptr<dbhelper::Connection>, dbhelper::Failure> open_url(const std::string& url) {
    auto address = dbhelper::parse_address(url);
    if (!address) {
        dbhelper::Failure failure;
        failure.message = address.error();
        return std::unexpected(failure);
    }
    return dbhelper::Connection::open(*address);
}

std::string url_to(std::string_view host, std::uint16_t port, std::string_view settings = {}) {
    return "postgres://ann:" + std::string(kPassword) + "@" + std::string(host) + ":" + std::to_string(port) + "/d" +
           (settings.empty() ? "" : "?" + std::string(settings));
}

std::string message_of(const std::expected<std::unique_ptr<dbhelper::Connection>, dbhelper::Failure>& opened) {
    return opened ? std::string("<logged in>") : opened.error().message;
}

std::string hmac(std::string_view key, std::string_view bytes) {
    const plat::Sha256 digest = plat::hmac_sha256(key, bytes);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// How far a fake SCRAM server goes before it says the login is OK.
enum class ScramEnding { OkAfterClientFirst, OkAfterClientFinal, WrongSignature, ServerFinalEmpty, Proper };

// Plays the server's side of SCRAM-SHA-256 for kPassword, then says OK
// where `ending` has it.
void scram_server(plat::TcpStream& stream, ScramEnding ending) {
    if (!testdb::read_startup(stream)) return;
    stream.write_all(testdb::authentication(10, std::string("SCRAM-SHA-256\0\0", 15)));
    const auto initial = testdb::read_message(stream);
    if (!initial) return;
    const auto ok = [&] { stream.write_all(testdb::authentication(0) + testdb::ready_for_query()); };
    if (ending == ScramEnding::OkAfterClientFirst) return ok(), testdb::until_closed(stream);
    // Body: mechanism, NUL, length, client-first ("n,,n=,r=NONCE").
    const std::size_t nul = initial->body.find('\0');
    if (nul == std::string::npos || initial->body.size() < nul + 5) return;
    const std::string client_first = initial->body.substr(nul + 5);
    const std::string client_bare = client_first.substr(3);
    const std::string nonce = client_bare.substr(client_bare.find("r=") + 2) + "server";
    const std::string server_first = "r=" + nonce + ",s=" + dbhelper::base64_encode(kSalt) + ",i=" + std::to_string(kRounds);
    stream.write_all(testdb::authentication(11, server_first));
    const auto final_message = testdb::read_message(stream);
    if (!final_message) return;
    if (ending == ScramEnding::OkAfterClientFinal) return ok(), testdb::until_closed(stream);
    const std::string without_proof = final_message->body.substr(0, final_message->body.find(",p="));
    const std::string salted = dbhelper::pbkdf2_sha256(kPassword, kSalt, kRounds);
    std::string signature = hmac(hmac(salted, "Server Key"), client_bare + "," + server_first + "," + without_proof);
    if (ending == ScramEnding::WrongSignature) signature[0] = static_cast<char>(signature[0] ^ 1);
    const std::string server_final = ending == ScramEnding::ServerFinalEmpty ? "" : "v=" + dbhelper::base64_encode(signature);
    stream.write_all(testdb::authentication(12, server_final));
    ok();
    testdb::until_closed(stream);
}

TEST(HelperLogin, scram_is_trusted_only_after_the_server_proved_it_knows_the_password) {
    const std::string unproven(dbhelper::server_not_proven);
    const std::vector<std::pair<ScramEnding, std::string>> cases = {
        {ScramEnding::OkAfterClientFirst, unproven},
        {ScramEnding::OkAfterClientFinal, unproven},
        {ScramEnding::WrongSignature, unproven},
        {ScramEnding::ServerFinalEmpty, unproven},
        {ScramEnding::Proper, "<logged in>"},
    };
    for (const auto& [ending, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(ending));
        FakeServer server([ending](plat::TcpStream& stream) { scram_server(stream, ending); });
        ASSERT_TRUE(server.listening());
        EXPECT_EQ(message_of(open_url(url_to("127.0.0.1", server.port(), "sslmode=disable"))), expected);
    }
}

TEST(HelperLogin, a_server_asking_for_more_rounds_than_the_login_has_time_for_is_refused_at_once) {
    FakeServer server([](plat::TcpStream& stream) {
        if (!testdb::read_startup(stream)) return;
        stream.write_all(testdb::authentication(10, std::string("SCRAM-SHA-256\0\0", 15)));
        const auto initial = testdb::read_message(stream);
        if (!initial) return;
        const std::size_t nonce_at = initial->body.find("r=");
        if (nonce_at == std::string::npos) return;
        const std::string nonce = initial->body.substr(nonce_at + 2) + "server";
        stream.write_all(testdb::authentication(
            11, "r=" + nonce + ",s=" + dbhelper::base64_encode(kSalt) + ",i=10000000"));
        testdb::until_closed(stream);
    });
    ASSERT_TRUE(server.listening());
    EXPECT_EQ(message_of(open_url(url_to("127.0.0.1", server.port(), "sslmode=disable"))),
              "The server asks for 10000000 rounds to check the password; the login computes at most " +
                  std::to_string(dbhelper::ScramClient::max_iterations) + ", so that it ends in time.");
}

// A server that asks for the password in plain text (3) or MD5 (5) and
// records what it was sent.
struct PasswordAsker {
    explicit PasswordAsker(std::uint32_t code)
        : server([this, code](plat::TcpStream& stream) {
              if (!testdb::read_startup(stream)) return;
              stream.write_all(testdb::authentication(code, code == 5 ? "salt" : ""));
              const auto answer = testdb::read_message(stream);
              if (answer && answer->type == 'p') {
                  std::lock_guard lock(mutex);
                  received = answer->body;
              }
              stream.write_all(testdb::authentication(0) + testdb::ready_for_query());
              testdb::until_closed(stream);
          }) {}
    std::optional<std::string> password_sent() {
        std::lock_guard lock(mutex);
        return received;
    }
    std::mutex mutex;
    std::optional<std::string> received;
    FakeServer server;
};

TEST(HelperLogin, a_readable_password_goes_only_to_this_machine) {
    struct Case {
        std::uint32_t code;
        bool remote;
        std::string settings;
        bool sent;
    };
    const std::vector<Case> cases = {
        {3, true, "sslmode=disable", false},  // plain text over an unencrypted connection to another machine
        {3, true, "sslmode=allow", false},
        {5, true, "sslmode=disable", false},
        {3, false, "sslmode=disable", true},
        {5, false, "sslmode=disable", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.code) + (c.remote ? " remote " : " local ") + c.settings);
        PasswordAsker asker(c.code);
        ASSERT_TRUE(asker.server.listening());
        const std::string host = c.remote ? remote_spelling(asker.server.port()) : "127.0.0.1";
        if (host.empty()) GTEST_SKIP() << "the resolver here does not read 127.1";
        const auto opened = open_url(url_to(host, asker.server.port(), c.settings));
        if (c.sent) {
            EXPECT_TRUE(opened.has_value()) << message_of(opened);
            EXPECT_TRUE(asker.password_sent().has_value());
        } else {
            EXPECT_FALSE(asker.password_sent().has_value()) << *asker.password_sent();
            EXPECT_NE(message_of(opened).find("sslmode=verify-full"), std::string::npos) << message_of(opened);
            EXPECT_NE(message_of(opened).find("the password was not sent"), std::string::npos) << message_of(opened);
        }
    }
}

TEST(HelperLogin, prefer_does_not_go_on_unencrypted_to_another_machine) {
    std::atomic<bool> started_up = false;
    FakeServer server([&](plat::TcpStream& stream) {
        // Refuses TLS; a client that goes on anyway sends its start-up.
        if (testdb::read_startup(stream)) started_up = true;
        stream.write_all(testdb::authentication(3));
        testdb::until_closed(stream);
    });
    ASSERT_TRUE(server.listening());
    const std::string host = remote_spelling(server.port());
    if (host.empty()) GTEST_SKIP() << "the resolver here does not read 127.1";
    const auto opened = open_url(url_to(host, server.port(), "sslmode=prefer"));
    ASSERT_FALSE(opened.has_value());
    EXPECT_NE(opened.error().message.find("The server does not offer TLS"), std::string::npos) << opened.error().message;
    EXPECT_FALSE(started_up);
}

// Takes the start-up and never says a word.
void silent(plat::TcpStream& stream) {
    (void)testdb::read_startup(stream);
    testdb::until_closed(stream);
}

TEST(HelperLogin, a_server_that_never_answers_the_login_is_given_up) {
    FakeServer server(silent);
    ASSERT_TRUE(server.listening());
    for (const char* settings : {"sslmode=disable", "sslmode=prefer"}) {
        SCOPED_TRACE(settings);
        EXPECT_EQ(message_of(open_url(url_to("127.0.0.1", server.port(), settings))),
                  "The server at 127.0.0.1:" + std::to_string(server.port()) +
                      " accepted the connection but did not answer within 10 seconds");
    }
}

// Logs anyone in, then reads statements and never answers them; a cancel
// connection is held open without a word.
void answers_nothing_after_login(plat::TcpStream& stream) {
    const auto startup = testdb::read_startup(stream);
    if (!startup) return;
    if (testdb::big_endian(*startup) == 80877102) return testdb::until_closed(stream);  // a cancel request
    stream.write_all(testdb::server_message('K', testdb::be32(7) + testdb::be32(9)) + testdb::authentication(0) +
                     testdb::ready_for_query());
    testdb::until_closed(stream);
}

TEST(HelperLogin, a_statement_or_cancel_the_server_never_answers_ends_at_its_deadline) {
    FakeServer server(answers_nothing_after_login);
    ASSERT_TRUE(server.listening());
    auto opened = open_url(url_to("127.0.0.1", server.port(), "sslmode=disable"));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    dbhelper::Connection& connection = **opened;
    connection.set_answer_wait(300ms);
    const auto ran = connection.simple("SELECT 1");
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().message, "The database server did not answer within 300 ms; the connection was closed.");
    EXPECT_TRUE(connection.lost());
    const auto cancelled = dbhelper::Connection::cancel(connection.cancel_key());
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_EQ(cancelled.error(), "The server did not confirm the cancel request within 5 seconds.");
}

// Logs anyone in and answers every statement of the first query but its
// last at once, then says nothing more.
void answers_all_but_the_last_statement(plat::TcpStream& stream) {
    const auto startup = testdb::read_startup(stream);
    if (!startup || testdb::big_endian(*startup) == 80877102) return testdb::until_closed(stream);
    stream.write_all(testdb::server_message('K', testdb::be32(7) + testdb::be32(9)) + testdb::authentication(0) +
                     testdb::ready_for_query());
    const auto query = testdb::read_message(stream);
    if (!query || query->type != 'Q') return;
    std::string answers;
    for (std::size_t semicolon = query->body.find(';'); semicolon != std::string::npos;
         semicolon = query->body.find(';', semicolon + 1))
        answers += testdb::server_message('C', "SELECT 1\0"sv);
    stream.write_all(answers);
    testdb::until_closed(stream);
}

TEST(HelperLogin, once_the_other_statements_are_answered_the_last_one_waits_its_own_wait_alone) {
    FakeServer server(answers_all_but_the_last_statement);
    ASSERT_TRUE(server.listening());
    auto opened = open_url(url_to("127.0.0.1", server.port(), "sslmode=disable"));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    dbhelper::Connection& connection = **opened;
    connection.set_answer_wait(1s);
    const auto ran = connection.script("SELECT 1; SELECT 2; SELECT 3; SELECT 4; SELECT 5; SELECT 6; SELECT 7; SELECT 8; "
                                       "SELECT 9; SELECT 10");
    ASSERT_FALSE(ran.has_value());
    // Not the ten seconds the ten statements had together from the send.
    EXPECT_EQ(ran.error().message, "The database server did not answer within 1 second; the connection was closed.");
    EXPECT_TRUE(connection.lost());
}

TEST(HelperLogin, a_query_waits_for_the_server_its_time_limit_and_the_grace_beyond) {
    FakeServer server(answers_nothing_after_login);
    ASSERT_TRUE(server.listening());
    testdb::HelperPipe helper;
    ASSERT_FALSE(helper.problem().has_value()) << *helper.problem();
    const auto opened = helper.ask(db::OpenRequest{url_to("127.0.0.1", server.port(), "sslmode=disable")}, 1);
    ASSERT_TRUE(opened.has_value());
    const auto* handle = std::get_if<db::OpenedBody>(&opened->body);
    ASSERT_NE(handle, nullptr);
    const auto ran = helper.ask(db::RunSqlRequest{handle->handle, "SELECT 1", false, 300, 10}, 2);
    ASSERT_TRUE(ran.has_value());
    const auto* error = std::get_if<db::ErrorBody>(&ran->body);
    ASSERT_NE(error, nullptr);
    // The wait it was given, as it was: not rounded up to a wait it never gave.
    ASSERT_EQ(dbhelper::Connection::answer_grace, 10s);
    EXPECT_EQ(error->message, "The database server did not answer within 10.3 seconds; the connection was closed.");
}

// Logs anyone in and answers BEGIN; the first other statement gets no
// answer, only a notice and a parameter change at every `interval`, for as
// long as the client stays (at most `most` of them). A cancel request is read
// and let go without stopping anything.
struct ChattyServer {
    ChattyServer(std::chrono::milliseconds interval, int most)
        : server([this, interval, most](plat::TcpStream& stream) {
              const auto startup = testdb::read_startup(stream);
              if (!startup) return;
              if (testdb::big_endian(*startup) == 80877102) return testdb::until_closed(stream);
              stream.write_all(testdb::server_message('K', testdb::be32(7) + testdb::be32(9)) +
                               testdb::authentication(0) + testdb::ready_for_query());
              for (;;) {
                  const auto message = testdb::read_message(stream);
                  if (!message || message->type == 'X') return;
                  if (message->type == 'Q' && message->body.starts_with("BEGIN")) {
                      stream.write_all(testdb::server_message('C', std::string("BEGIN\0", 6)) + testdb::ready_for_query());
                      continue;
                  }
                  if (message->type == 'Q' || message->type == 'S') break;  // the statement, whole
              }
              {
                  std::lock_guard lock(mutex);
                  statement_arrived = true;
                  changed.notify_all();
              }
              const std::string notice = testdb::server_message('N', "SNOTICE\0Mstill working\0\0"sv);
              const std::string status = testdb::server_message('S', "application_name\0busy\0"sv);
              stream.set_receive_timeout(interval);
              for (int sent = 0;; ++sent) {
                  if (sent == most) {
                      {
                          std::lock_guard lock(mutex);
                          ran_out = true;
                      }
                      return testdb::until_closed(stream);
                  }
                  if (!stream.write_all(notice + status)) break;
                  std::string rest;
                  // Data: the client says something more; End: it hung up.
                  if (stream.receive_some(rest, 4096) == plat::TcpStream::Received::End) break;
              }
              std::lock_guard lock(mutex);
              hung_up = true;
              changed.notify_all();
          }) {}
    bool wait_for_statement() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return statement_arrived; });
    }
    // Whether the client hung up while the notices still came.
    bool hung_up_while_chatting() {
        std::lock_guard lock(mutex);
        return hung_up && !ran_out;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool statement_arrived = false;
    bool hung_up = false;
    bool ran_out = false;
    FakeServer server;
};

TEST(HelperLogin, notices_and_parameter_changes_do_not_stretch_a_statements_wait) {
    // Far more notices than the wait lasts: a wait that each of them began
    // again would outlast them all.
    ChattyServer chatty(100ms, 300);
    ASSERT_TRUE(chatty.server.listening());
    auto opened = open_url(url_to("127.0.0.1", chatty.server.port(), "sslmode=disable"));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    dbhelper::Connection& connection = **opened;
    connection.set_answer_wait(1s);
    const auto ran = connection.simple("SELECT pg_sleep(60)");
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().message, "The database server did not answer within 1 second; the connection was closed.");
    EXPECT_TRUE(connection.lost());
    connection.abort();
    // The server sees the hang-up at its next read.
    {
        std::unique_lock lock(chatty.mutex);
        ASSERT_TRUE(chatty.changed.wait_for(lock, 60s, [&] { return chatty.hung_up || chatty.ran_out; }));
    }
    EXPECT_TRUE(chatty.hung_up_while_chatting()) << "the wait lasted until the notices ended";
}

TEST(HelperLogin, a_cancelled_query_whose_server_keeps_talking_is_given_up) {
    ChattyServer chatty(100ms, 600);
    ASSERT_TRUE(chatty.server.listening());
    testdb::HelperPipe helper;
    ASSERT_FALSE(helper.problem().has_value()) << *helper.problem();
    const auto opened = helper.ask(db::OpenRequest{url_to("127.0.0.1", chatty.server.port(), "sslmode=disable")}, 1);
    ASSERT_TRUE(opened.has_value());
    const auto* handle = std::get_if<db::OpenedBody>(&opened->body);
    ASSERT_NE(handle, nullptr);
    // Its own limit is far off: only the cancel can end it soon.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(helper.send(db::RunSqlRequest{handle->handle, "SELECT pg_sleep(600)", true, 300000, 10}, 2));
    ASSERT_TRUE(chatty.wait_for_statement());
    ASSERT_TRUE(helper.send(db::CancelQueryRequest{2}, 0));
    const auto ran = helper.answer(2, std::chrono::duration_cast<std::chrono::seconds>(
                                          dbhelper::Connection::cancelled_answer_wait * 6));
    const auto waited = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(ran.has_value()) << "no answer long after the cancel";
    const auto* error = std::get_if<db::ErrorBody>(&ran->body);
    ASSERT_NE(error, nullptr);
    const std::string opening = "The database server did not answer within ";
    const std::string closing = " seconds; the connection was closed.";
    ASSERT_TRUE(error->message.starts_with(opening)) << error->message;
    ASSERT_TRUE(error->message.ends_with(closing)) << error->message;
    // The wait it states is one it gave: at least the time a cancelled
    // statement is given, and no more than the answer took.
    const double stated =
        std::stod(error->message.substr(opening.size(), error->message.size() - opening.size() - closing.size()));
    EXPECT_GE(stated, std::chrono::duration<double>(dbhelper::Connection::cancelled_answer_wait).count())
        << error->message;
    EXPECT_LE(stated, std::chrono::duration<double>(waited).count()) << error->message;
    {
        std::unique_lock lock(chatty.mutex);
        ASSERT_TRUE(chatty.changed.wait_for(lock, 60s, [&] { return chatty.hung_up || chatty.ran_out; }));
    }
    EXPECT_TRUE(chatty.hung_up_while_chatting());
}

// A silent server that counts the start-ups it has read.
struct CountingSilence {
    CountingSilence()
        : server([this](plat::TcpStream& stream) {
              if (!testdb::read_startup(stream)) return;
              {
                  std::lock_guard lock(mutex);
                  ++startups;
                  arrived.notify_all();
              }
              testdb::until_closed(stream);
          }) {}
    bool wait_for_startups(int count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 30s, [&] { return startups >= count; });
    }
    std::mutex mutex;
    std::condition_variable arrived;
    int startups = 0;
    FakeServer server;
};

TEST(HelperLogin, an_open_that_waits_on_a_silent_server_can_be_cancelled_and_does_not_hold_the_end) {
    CountingSilence silence;
    FakeServer& server = silence.server;
    ASSERT_TRUE(server.listening());
    testdb::HelperPipe helper;
    ASSERT_FALSE(helper.problem().has_value()) << *helper.problem();
    const std::string url = url_to("127.0.0.1", server.port(), "sslmode=disable");

    ASSERT_TRUE(helper.send(db::OpenRequest{url}, 1));
    ASSERT_TRUE(silence.wait_for_startups(1));
    ASSERT_TRUE(helper.send(db::CancelQueryRequest{1}, 0));
    // Well before the login's own deadline: the cancel cut the wait short.
    const auto soon = std::chrono::duration_cast<std::chrono::seconds>(dbhelper::Connection::connect_timeout / 2);
    const auto answer = helper.answer(1, soon);
    ASSERT_TRUE(answer.has_value());
    const auto* error = std::get_if<db::ErrorBody>(&answer->body);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "Connecting was cancelled.");
    EXPECT_TRUE(error->cancelled);

    // Another open still waiting on the server when the input closes.
    ASSERT_TRUE(helper.send(db::OpenRequest{url}, 2));
    ASSERT_TRUE(silence.wait_for_startups(2));
    const auto closed_at = std::chrono::steady_clock::now();
    helper.close_input();
    EXPECT_EQ(helper.exit_code(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - closed_at, soon);
}

}  // namespace
