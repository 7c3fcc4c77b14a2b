// The relay under hostile local callers: slow, many, or arriving while the
// process has no descriptor to spare. A pane's own call must still be
// answered at once.

#include "term/relay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "plat/loopback.h"

namespace {

using Clock = std::chrono::steady_clock;
// How soon a valid call must be answered, however busy the relay is: well
// inside a connection's deadline, which a relay that waited on the slow or
// idle callers first would reach, with room for a loaded test machine.
constexpr auto kAnswerWithin = std::chrono::seconds(3);
static_assert(kAnswerWithin < term::kConnectionDeadline);

std::unique_ptr<term::Relay> start_relay() {
    auto started = term::Relay::start([](term::HookMessage) {},
                                      [](term::NoteRequest) { return term::NoteReply{true, "the note"}; });
    if (!started) ADD_FAILURE() << started.error();
    return started ? std::move(*started) : nullptr;
}

// One note read as a pane would send it; the reply, or what went wrong.
std::string read_note(const term::Relay& relay) {
    auto connection = plat::connect_loopback(relay.note_port(), std::chrono::milliseconds(2000));
    if (!connection) return "connect: " + connection.error();
    connection->set_receive_timeout(std::chrono::milliseconds(3000));
    if (!connection->write_all(relay.token() + "\n1\nread\n") || !connection->shutdown_send()) return "send failed";
    auto reply = connection->read_to_end(1 << 16);
    return reply ? *reply : "no reply";
}

// Asserts the call is answered, and soon.
void expect_prompt_answer(const term::Relay& relay) {
    auto started = Clock::now();
    EXPECT_EQ(read_note(relay), "ok\nthe note");
    EXPECT_LT(Clock::now() - started, kAnswerWithin);
}

TEST(RelayUnderLoad, a_dripping_caller_neither_delays_others_nor_outlives_its_deadline) {
    auto relay = start_relay();
    ASSERT_TRUE(relay);
    expect_prompt_answer(*relay);  // leaves a worker waiting for the next caller
    auto dripper = plat::connect_loopback(relay->note_port(), std::chrono::milliseconds(2000));
    ASSERT_TRUE(dripper) << dripper.error();
    std::atomic<bool> cut_off = false;
    const auto opened = Clock::now();
    std::thread drip([&] {
        // A byte every 300 ms: each read is short, the whole never ends.
        while (Clock::now() - opened < term::kConnectionDeadline + std::chrono::seconds(3)) {
            if (!dripper->write_all("x")) {
                cut_off = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    expect_prompt_answer(*relay);
    drip.join();
    EXPECT_TRUE(cut_off) << "the relay kept a dripping connection past its deadline";
}

TEST(RelayUnderLoad, a_thousand_idle_connections_do_not_delay_a_valid_call) {
    constexpr int kIdle = 1000;
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < 2 * kIdle + 256) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 2 * kIdle + 256);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < 2 * kIdle + 256) GTEST_SKIP() << "the descriptor limit here is below " << 2 * kIdle + 256;
    auto relay = start_relay();
    ASSERT_TRUE(relay);
    std::vector<plat::TcpStream> idle;
    for (int i = 0; i < kIdle; ++i) {
        auto connection = plat::connect_loopback(relay->note_port(), std::chrono::milliseconds(2000));
        ASSERT_TRUE(connection) << i << ": " << connection.error();
        idle.push_back(std::move(*connection));
    }
    expect_prompt_answer(*relay);
    expect_prompt_answer(*relay);
}

// Runs one try of the descriptor shortage in a child, whose limit can be
// lowered without harm; its exit status, or -1 when it did not end in 15 s.
int shortage_try() {
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        rlimit files{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(10);
        auto started = term::Relay::start([](term::HookMessage) {},
                                          [](term::NoteRequest) { return term::NoteReply{true, "the note"}; });
        if (!started) ::_exit(11);
        std::vector<int> fillers;
        for (int fd; (fd = ::dup(0)) >= 0;) fillers.push_back(fd);
        if (fillers.empty()) ::_exit(12);
        ::close(fillers.back());  // room for our own end only: the relay's accept fails
        fillers.pop_back();
        // The sanitizers' own checks in the relay's threads briefly take a
        // descriptor of their own: try again if one held the free place.
        auto connection = plat::connect_loopback((*started)->note_port(), std::chrono::milliseconds(2000));
        for (int tries = 0; !connection && tries < 20; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            connection = plat::connect_loopback((*started)->note_port(), std::chrono::milliseconds(2000));
        }
        if (!connection) {
            std::fprintf(stderr, "connect: %s\n", connection.error().c_str());
            ::_exit(13);
        }
        connection->write_all((*started)->token() + "\n1\nread\n");
        connection->shutdown_send();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int fd : fillers) ::close(fd);
        connection->set_receive_timeout(std::chrono::milliseconds(3000));
        auto reply = connection->read_to_end(1 << 16);
        ::_exit(reply && *reply == "ok\nthe note" ? 0 : 14);
    }
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RelayUnderLoad, the_accept_loop_outlives_running_out_of_descriptors) {
    // Status 1 is the sanitizers' own report: with no descriptor free, their
    // type check cannot read memory safely and reports a fault that is not
    // there (seen once in some fifty tries). Such a try is made again.
    int status = shortage_try();
    for (int again = 0; status == 1 && again < 2; ++again) status = shortage_try();
    EXPECT_EQ(status, 0) << "-1 no end in 15 s, 10 limit, 11 start, 12 fill, 13 connect, "
                            "14 no answer after the shortage";
}

}  // namespace
