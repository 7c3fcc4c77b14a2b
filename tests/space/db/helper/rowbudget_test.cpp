// A page of rows against a server of the test's own that misbehaves: it
// pays no heed to LIMIT or to Execute's row count, or sends rows too large
// to pass on. The helper stops reading as the rows arrive, says why in plain
// words, and drops the connection.

#include "space/db/helper/rowbudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "plat/loopback.h"
#include "space/db/helper/connection.h"
#include "space/db/helper/session.h"
#include "tests/space/db/helper/fakeserver.h"

namespace {

void put32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xff));
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xff));
}
std::string message(char type, std::string_view body) {
    std::string out(1, type);
    put32(out, static_cast<std::uint32_t>(body.size() + 4));
    out.append(body);
    return out;
}
std::string ready() { return message('Z', "I"); }
std::string complete(std::string_view tag) { return message('C', std::string(tag) + '\0'); }
std::string one_text_column() {
    std::string body;
    put16(body, 1);
    body += "v";
    body += '\0';
    put32(body, 0);   // table oid
    put16(body, 0);   // column number
    put32(body, 25);  // text
    put16(body, std::uint16_t(-1));
    put32(body, std::uint32_t(-1));
    put16(body, 0);
    return message('T', body);
}
// COPY TO STDOUT begins: text format, one column.
std::string copy_out_response() { return message('H', std::string("\0\0\1\0\0", 5)); }
std::string data_row(std::size_t cell_bytes) {
    std::string body;
    put16(body, 1);
    put32(body, static_cast<std::uint32_t>(cell_bytes));
    body.append(cell_bytes, 'x');
    return message('D', body);
}

enum class Misdeed {
    ignores_row_limits,  // every row of the table, whatever LIMIT and Execute ask
    huge_cell,           // one row whose length says 200 MB
    large_rows,          // the page's rows, each 1 MiB: past one frame together
    large_copy_lines,    // COPY TO STDOUT in answer, its lines 1 MiB each: past one frame together
};

// Reads the client's messages (start-up first, without a type byte) and
// answers: a login without password, BEGIN and ROLLBACK as asked, and to the
// extended query the misdeed. Counts the rows it got out before the client
// hung up.
class FakeServer {
public:
    static constexpr std::size_t kRowsAtMost = 100000;
    static constexpr std::chrono::seconds kPatience{20};

    explicit FakeServer(Misdeed misdeed) : misdeed_(misdeed) {
        auto listener = plat::TcpListener::open(0);
        if (!listener) return;
        listener_.emplace(std::move(*listener));
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeServer() {
        if (listener_) listener_->close();
        if (thread_.joinable()) thread_.join();
    }
    bool listening() const { return listener_.has_value(); }
    std::uint16_t port() const { return listener_->port(); }
    std::size_t rows_sent() const { return rows_sent_; }
    bool client_hung_up() const { return hung_up_; }

private:
    bool read_exact(plat::TcpStream& stream, std::string& buffer, std::size_t n) {
        while (buffer.size() < n)
            if (stream.receive_some(buffer, n - buffer.size()) != plat::TcpStream::Received::Data) return false;
        return true;
    }
    // One typed message; its type, or 0 when the stream ended.
    char next(plat::TcpStream& stream, std::string& body) {
        std::string head;
        if (!read_exact(stream, head, 5)) return 0;
        std::uint32_t length = 0;
        for (int i = 1; i <= 4; ++i) length = length << 8 | std::uint8_t(head[i]);
        body.clear();
        if (!read_exact(stream, body, length - 4)) return 0;
        return head[0];
    }
    void serve() {
        auto stream = listener_->accept();
        if (!stream) return;
        stream->set_receive_timeout(kPatience);
        stream->set_send_timeout(kPatience);
        std::string startup;
        if (!read_exact(*stream, startup, 4)) return;
        std::uint32_t length = 0;
        for (char c : startup) length = length << 8 | std::uint8_t(c);
        startup.clear();
        if (!read_exact(*stream, startup, length - 4)) return;
        std::string auth_ok;
        put32(auth_ok, 0);
        std::string key;
        put32(key, 1);
        put32(key, 2);
        stream->write_all(message('R', auth_ok) + message('K', key) + ready());
        std::string body;
        for (;;) {
            const char type = next(*stream, body);
            if (type == 0) break;
            if (type == 'Q') {
                const std::string word = body.substr(0, body.find(' ') == std::string::npos ? body.size() - 1
                                                                                               : body.find(' '));
                stream->write_all(complete(word) + ready());
            } else if (type == 'S') {
                misbehave(*stream);
            }
        }
        hung_up_ = true;
    }
    void misbehave(plat::TcpStream& stream) {
        std::string head = message('1', "") + message('2', "") +
                           (misdeed_ == Misdeed::large_copy_lines ? copy_out_response() : one_text_column());
        if (!stream.write_all(head)) return;
        switch (misdeed_) {
            case Misdeed::large_copy_lines:
                for (; rows_sent_ < 200; ++rows_sent_)
                    if (!stream.write_all(message('d', std::string(std::size_t(1) << 20, 'x')))) return;
                break;
            case Misdeed::ignores_row_limits:
                for (; rows_sent_ < kRowsAtMost; ++rows_sent_)
                    if (!stream.write_all(data_row(1000))) return;
                break;
            case Misdeed::large_rows:
                for (; rows_sent_ < 200; ++rows_sent_)
                    if (!stream.write_all(data_row(std::size_t(1) << 20))) return;
                break;
            case Misdeed::huge_cell: {
                // Only the length goes out: a reader that waits for the
                // 200 MB behind it waits for ever.
                std::string start(1, 'D');
                put32(start, 200u << 20);
                put16(start, 1);
                put32(start, (200u << 20) - 10);
                start.append(100, 'x');
                if (!stream.write_all(start)) return;
                rows_sent_ = 1;
                std::string rest;
                // The client hangs up, or the test's patience runs out.
                while (stream.receive_some(rest, 4096) == plat::TcpStream::Received::Data) rest.clear();
                return;
            }
        }
        stream.write_all(complete("SELECT " + std::to_string(rows_sent_)) + ready());
    }

    Misdeed misdeed_;
    std::optional<plat::TcpListener> listener_;
    std::thread thread_;
    std::atomic<std::size_t> rows_sent_{0};
    std::atomic<bool> hung_up_{false};
};

TEST(HelperRowBudget, a_misbehaving_server_is_stopped_as_its_rows_arrive) {
    const struct {
        Misdeed misdeed;
        std::string_view message;
        std::size_t rows_sent_below;  // the server never got them all out
    } cases[] = {
        {Misdeed::ignores_row_limits, dbhelper::kMoreRowsThanAsked, FakeServer::kRowsAtMost},
        {Misdeed::huge_cell, dbhelper::kAnswerTooLarge, 2},
        {Misdeed::large_rows, dbhelper::kAnswerTooLarge, 200},
        {Misdeed::large_copy_lines, dbhelper::kAnswerTooLarge, 200},
    };
    for (const auto& c : cases) {
        FakeServer server(c.misdeed);
        ASSERT_TRUE(server.listening());
        auto address = dbhelper::parse_address("postgres://u@127.0.0.1:" + std::to_string(server.port()) +
                                               "/d?sslmode=disable");
        ASSERT_TRUE(address.has_value()) << address.error();
        auto connection = dbhelper::Connection::open(*address);
        ASSERT_TRUE(connection.has_value()) << connection.error().message;
        dbhelper::Session session(std::move(*connection));
        db::FetchRowsRequest page;
        page.table = {"public", "events"};
        page.limit = 200;
        const db::AnswerBody answer = session.fetch_rows(page);
        const auto* error = std::get_if<db::ErrorBody>(&answer);
        EXPECT_TRUE(error != nullptr) << "case " << int(c.misdeed) << " gave no error";
        if (error) {
            EXPECT_EQ(error->message, c.message) << int(c.misdeed);
        }
        EXPECT_TRUE(session.connection().lost()) << int(c.misdeed);
        EXPECT_LT(server.rows_sent(), c.rows_sent_below) << int(c.misdeed);
    }
}

TEST(HelperRowBudget, rows_are_counted_against_what_was_asked_and_bytes_against_one_frame) {
    dbhelper::RowBudget counted(3, 10);
    EXPECT_TRUE(counted.arrived());
    EXPECT_TRUE(counted.arrived());
    EXPECT_TRUE(counted.arrived());
    EXPECT_FALSE(counted.arrived());
    EXPECT_TRUE(counted.keep(6));
    EXPECT_TRUE(counted.keep(4));  // exactly the limit still fits
    EXPECT_FALSE(counted.keep(1));
    EXPECT_EQ(counted.kept_bytes(), 10u);

    dbhelper::RowBudget unasked;  // 0: every row the statement has
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(unasked.arrived());
    EXPECT_FALSE(unasked.keep(db::max_frame_bytes + 1));
}

// What a server floods the answer to one statement of a simple query with.
enum class Flood {
    copy_lines,         // COPY TO STDOUT lines of 1 MiB
    result_sets,        // one result set after another, each with a row
    command_completes,  // CommandComplete after CommandComplete: a statement answered again and again
    empty_queries,      // EmptyQueryResponse after EmptyQueryResponse
};

// Logs anyone in and answers the first query with the flood until the
// client hangs up; should the flood last `patience`, it ends it with
// ReadyForQuery.
struct FloodingServer {
    static constexpr std::chrono::seconds patience{20};

    explicit FloodingServer(Flood flood)
        : server([this, flood](plat::TcpStream& stream) {
              stream.set_send_timeout(std::chrono::seconds(20));
              const auto startup = testdb::read_startup(stream);
              if (!startup || testdb::big_endian(*startup) == 80877102) return;
              std::string key;
              put32(key, 1);
              put32(key, 2);
              stream.write_all(testdb::authentication(0) + message('K', key) + ready());
              const auto query = testdb::read_message(stream);
              if (!query || query->type != 'Q') return;
              std::string chunk;  // a batch of messages, and how many it holds
              std::size_t in_chunk = 0;
              const auto add = [&](const std::string& one) {
                  chunk += one;
                  ++in_chunk;
              };
              switch (flood) {
                  case Flood::copy_lines:
                      if (!stream.write_all(copy_out_response())) return;
                      add(message('d', std::string(std::size_t(1) << 20, 'x')));
                      break;
                  case Flood::result_sets:
                      while (chunk.size() < 65536) add(one_text_column() + data_row(1000) + complete("SELECT 1"));
                      break;
                  case Flood::command_completes:
                      while (chunk.size() < 65536) add(complete("SELECT 0"));
                      break;
                  case Flood::empty_queries:
                      while (chunk.size() < 65536) add(message('I', ""));
                      break;
              }
              const auto end = std::chrono::steady_clock::now() + patience;
              while (std::chrono::steady_clock::now() < end) {
                  if (!stream.write_all(chunk)) return;
                  sent += in_chunk;
              }
              ran_out = true;
              stream.write_all(ready());
              testdb::until_closed(stream);
          }) {}

    std::atomic<std::size_t> sent{0};
    std::atomic<bool> ran_out{false};
    testdb::FakeServer server;
};

TEST(HelperRowBudget, a_flood_of_answers_to_a_query_ends_within_one_wait_and_one_budget) {
    const std::string silent = "The database server did not answer within 1 second; the connection was closed.";
    const struct {
        Flood flood;
        std::vector<std::string> messages;  // the one it fails with, by what comes first
    } cases[] = {
        {Flood::copy_lines, {std::string(dbhelper::kAnswerTooLarge)}},
        {Flood::result_sets, {std::string(dbhelper::kAnswerTooLarge), silent}},
        {Flood::command_completes, {std::string(dbhelper::kAnswerTooLarge), silent}},
        {Flood::empty_queries, {silent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flood));
        FloodingServer server(c.flood);
        ASSERT_TRUE(server.server.listening());
        auto address = dbhelper::parse_address("postgres://u@127.0.0.1:" + std::to_string(server.server.port()) +
                                               "/d?sslmode=disable");
        ASSERT_TRUE(address.has_value()) << address.error();
        auto connection = dbhelper::Connection::open(*address);
        ASSERT_TRUE(connection.has_value()) << connection.error().message;
        (*connection)->set_answer_wait(std::chrono::seconds(1));
        const auto ran = (*connection)->simple("SELECT 1");
        if (ran) {
            ADD_FAILURE() << "answered, with " << ran->size() << " result sets kept";
            continue;
        }
        EXPECT_NE(std::find(c.messages.begin(), c.messages.end(), ran.error().message), c.messages.end())
            << ran.error().message;
        EXPECT_TRUE((*connection)->lost());
        EXPECT_FALSE(server.ran_out) << "the flood was read for as long as it lasted: " << server.sent << " messages";
    }
}

}  // namespace
