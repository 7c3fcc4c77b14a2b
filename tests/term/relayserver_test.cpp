// How a relay serves its callers: a caller without the token is cut off at
// the token deadline, one with it keeps its place to the request deadline,
// a slow answer holds up no other call, and a crowd beyond the places
// keeps no valid call out. (Timing under a thousand callers: the load
// tests of tests/term/linux.)

#include "term/relayserver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "term/relay.h"
#include "term/uireply.h"

namespace {

using Clock = std::chrono::steady_clock;
using plat::TcpStream;

constexpr std::string_view kToken = "the-token";
// Far beyond the token deadline, so that a cut-off shows which one acted.
constexpr auto kRequestDeadline = std::chrono::milliseconds(6000);
static_assert(kRequestDeadline > 4 * term::kTokenDeadline);

// Answers "echo:<request>" to every request read to its end; a request of
// "<token>\nhold" waits until `release` is set.
struct Fixture {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    std::unique_ptr<term::RelayServer> server;

    explicit Fixture(std::chrono::milliseconds request_deadline = kRequestDeadline) {
        auto started = term::RelayServer::start({
            .proves = [](std::string_view line) { return term::tokens_equal(line, kToken); },
            .answer = [this](std::string request, term::RelayStop&) -> std::optional<std::string> {
                if (request == std::string(kToken) + "\nhold") {
                    std::unique_lock lock(mutex);
                    holding = true;
                    changed.notify_all();
                    changed.wait(lock, [&] { return release; });
                }
                return "echo:" + request;
            },
            .refusal = "refused",
            .max_request_bytes = 4096,
            .request_deadline = request_deadline,
        });
        EXPECT_TRUE(started) << started.error();
        if (started) server = std::move(*started);
    }
    ~Fixture() { let_go(); }
    void let_go() {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    bool wait_holding() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return holding; });
    }

    TcpStream open() const {
        auto connection = plat::connect_loopback(server->port(), std::chrono::milliseconds(2000));
        EXPECT_TRUE(connection) << connection.error();
        return connection ? std::move(*connection) : TcpStream();
    }
    // A whole request and its answer, or what went wrong.
    std::string call(std::string_view request) const {
        TcpStream connection = open();
        if (!connection.write_all(request) || !connection.shutdown_send()) return "send failed";
        connection.set_receive_timeout(std::chrono::seconds(10));
        auto reply = connection.read_to_end(1 << 16);
        return reply ? *reply : "no reply";
    }
};

// Waits for the relay to end the connection, at most until `limit`.
bool ended_before(TcpStream& connection, Clock::time_point limit) {
    std::string ignored;
    for (;;) {
        auto got = connection.receive_until(ignored, limit);
        if (got == TcpStream::Received::End) return true;
        if (got == TcpStream::Received::Failed) return Clock::now() < limit;  // a reset ends it too
    }
}

}  // namespace

TEST(RelayServer, answers_a_whole_request) {
    Fixture f;
    EXPECT_EQ(f.call(std::string(kToken) + "\nhello"), std::string("echo:") + std::string(kToken) + "\nhello");
    EXPECT_EQ(f.call("wrong\nhello"), "refused") << "a whole request without the token";
    EXPECT_EQ(f.call(""), "refused");
}

TEST(RelayServer, a_caller_without_the_token_is_closed_at_the_token_deadline) {
    Fixture f;
    struct Case {
        const char* what;
        std::string sent;  // then nothing more, and the connection kept open
    };
    const Case cases[] = {
        {"silent", ""},
        {"part of a line", "the-tok"},
        {"a wrong first line", "not-the-token\nmore"},
        {"the token's start without its line end", std::string(kToken)},
    };
    for (const Case& c : cases) {
        const auto opened = Clock::now();
        TcpStream caller = f.open();
        ASSERT_TRUE(caller.write_all(c.sent)) << c.what;
        EXPECT_TRUE(ended_before(caller, opened + kRequestDeadline)) << c.what << ": kept to the request deadline";
        EXPECT_GE(Clock::now() - opened, term::kTokenDeadline) << c.what << ": closed before its deadline";
    }
}

TEST(RelayServer, a_first_line_too_long_for_a_token_is_closed_at_once) {
    Fixture f;
    const auto opened = Clock::now();
    TcpStream caller = f.open();
    ASSERT_TRUE(caller.write_all(std::string(term::kMaxTokenLine + 1, 'x')));
    EXPECT_TRUE(ended_before(caller, opened + term::kTokenDeadline));
}

TEST(RelayServer, a_caller_that_showed_the_token_keeps_its_place_to_the_request_deadline) {
    Fixture f(std::chrono::milliseconds(3000));
    const auto opened = Clock::now();
    TcpStream proven = f.open();
    ASSERT_TRUE(proven.write_all(std::string(kToken) + "\npart of a request"));
    // One without the token, accepted after it, ends first; the proven one
    // is still open then.
    TcpStream silent = f.open();
    ASSERT_TRUE(ended_before(silent, opened + std::chrono::milliseconds(3000)));
    std::string ignored;
    EXPECT_NE(proven.receive_until(ignored, Clock::now()), TcpStream::Received::End);
    EXPECT_TRUE(ended_before(proven, opened + std::chrono::seconds(20)));
    EXPECT_GE(Clock::now() - opened, std::chrono::milliseconds(3000));
}

TEST(RelayServer, a_slow_answer_holds_up_no_other_call) {
    Fixture f;
    auto held = std::async(std::launch::async, [&] { return f.call(std::string(kToken) + "\nhold"); });
    ASSERT_TRUE(f.wait_holding());
    EXPECT_EQ(f.call(std::string(kToken) + "\nquick"), "echo:" + std::string(kToken) + "\nquick");
    f.let_go();
    EXPECT_EQ(held.get(), "echo:" + std::string(kToken) + "\nhold");
}

TEST(RelayServer, a_crowd_beyond_the_places_keeps_no_valid_call_out) {
    Fixture f;
    std::vector<TcpStream> crowd;
    for (std::size_t i = 0; i < 3 * term::kMaxLiveConnections; ++i) crowd.push_back(f.open());
    EXPECT_EQ(f.call(std::string(kToken) + "\nfirst"), "echo:" + std::string(kToken) + "\nfirst");
    EXPECT_EQ(f.call(std::string(kToken) + "\nsecond"), "echo:" + std::string(kToken) + "\nsecond");
}

// A caller the system is slow to run may connect and only later send its
// token: a crowd pressing for places does not take its place at once.
TEST(RelayServer, a_new_caller_keeps_its_place_against_a_crowd_for_its_grace) {
    Fixture f;
    std::vector<TcpStream> crowd;
    for (std::size_t i = 0; i < term::kMaxLiveConnections; ++i) crowd.push_back(f.open());
    const auto opened = Clock::now();
    TcpStream late = f.open();
    for (std::size_t i = 0; i < 2 * term::kMaxLiveConnections; ++i) crowd.push_back(f.open());
    ASSERT_TRUE(ended_before(late, opened + kRequestDeadline));
    EXPECT_GE(Clock::now() - opened, term::kDisplaceGrace) << "the crowd took its place at once";
}

// An answer that waits for a window that will never answer ends when the
// server stops, so that stopping returns.
TEST(RelayServer, stopping_ends_an_answers_wait_that_would_last_forever) {
    std::promise<void> entered;
    auto started = term::RelayServer::start({
        .proves = [](std::string_view line) { return term::tokens_equal(line, kToken); },
        .answer = [&](std::string, term::RelayStop& stop) -> std::optional<std::string> {
            // Nothing ends this wait but the stop.
            std::promise<void> stopped;
            const term::RelayStop::Listening on_stop = stop.listen([&] { stopped.set_value(); });
            entered.set_value();
            stopped.get_future().wait();
            return "stopped";
        },
        .refusal = {},
        .max_request_bytes = 4096,
        .request_deadline = kRequestDeadline,
    });
    ASSERT_TRUE(started) << started.error();
    std::unique_ptr<term::RelayServer> server = std::move(*started);
    auto connection = plat::connect_loopback(server->port(), std::chrono::milliseconds(2000));
    ASSERT_TRUE(connection) << connection.error();
    ASSERT_TRUE(connection->write_all(std::string(kToken) + "\nwait") && connection->shutdown_send());
    entered.get_future().wait();
    server.reset();  // returns only once the answer has seen the stop
    connection->set_receive_timeout(std::chrono::seconds(10));
    EXPECT_EQ(connection->read_to_end(1 << 16), "stopped");
}

// A relay that no one called waits for a connection without end: its stop
// wakes it, and answers still come up to that stop.
TEST(RelayServer, a_relay_idle_since_its_start_stops_when_asked) {
    auto f = std::make_shared<Fixture>();
    ASSERT_TRUE(f->server);
    EXPECT_EQ(f->call(std::string(kToken) + "\nfirst"), std::string("echo:") + std::string(kToken) + "\nfirst");
    auto stopped = std::make_shared<std::promise<void>>();
    std::future<void> done = stopped->get_future();
    // On a thread of its own, so that a stop that never ends fails the test instead of holding it.
    std::thread([f, stopped] {
        f->server.reset();
        stopped->set_value();
    }).detach();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the stop did not reach the idle reader";
}

// A note call handed to a window that holds it unanswered (as one that is
// quitting does) ends with the relay's stop, telling the caller so.
TEST(Relay, stopping_ends_a_note_call_the_window_holds_unanswered) {
    std::mutex mutex;
    std::condition_variable posted;
    std::shared_ptr<std::promise<term::NoteReply>> held;
    auto started = term::Relay::start([](term::HookMessage) {}, [&](term::NoteRequest, term::RelayStop& stop) {
        auto reply = term::ask_ui_thread<term::NoteReply>(
            [&](std::shared_ptr<std::promise<term::NoteReply>> answer) {
                std::lock_guard lock(mutex);
                held = std::move(answer);
                posted.notify_all();
                return true;
            },
            stop, std::chrono::hours(1));
        return reply ? *reply : term::NoteReply{false, "the window has closed"};
    });
    ASSERT_TRUE(started) << started.error();
    std::unique_ptr<term::Relay> relay = std::move(*started);
    auto connection = plat::connect_loopback(relay->note_port(), std::chrono::milliseconds(2000));
    ASSERT_TRUE(connection) << connection.error();
    ASSERT_TRUE(connection->write_all(relay->token() + "\n1\nread\n") && connection->shutdown_send());
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(20), [&] { return held != nullptr; }));
    }
    relay.reset();  // would wait the hour without the stop
    connection->set_receive_timeout(std::chrono::seconds(10));
    EXPECT_EQ(connection->read_to_end(1 << 16), term::note_reply_text({false, "the window has closed"}));
    term::give_ui_answer(*held, term::NoteReply{true, "late"});  // goes nowhere
}
