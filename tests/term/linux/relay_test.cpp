// The relay under hostile local callers: slow, many, or arriving while the
// process has no descriptor to spare. A pane's own call must still be
// answered within a second of its time without them.

#include "term/relay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "plat/loopback.h"
#include "tests/term/linux/descriptors.h"
#include "tests/term/relay_fixture.h"
#include "tests/term/relay_load.h"

namespace {

using Clock = std::chrono::steady_clock;
using relay_load::CountingRelay;
using relay_load::HostilePeers;

TEST(RelayUnderLoad, a_dripping_caller_neither_delays_others_nor_outlives_its_token_deadline) {
    CountingRelay r;
    ASSERT_TRUE(r.relay);
    const auto unloaded = relay_load::timed([&] { r.read_note(); });
    auto dripper = plat::connect_loopback(r.relay->note_port(), std::chrono::milliseconds(2000));
    ASSERT_TRUE(dripper) << dripper.error();
    std::mutex mutex;
    std::condition_variable dripped;
    int bytes = 0;
    std::atomic<bool> cut_off = false;
    const auto opened = Clock::now();
    std::atomic<Clock::duration> cut_after{};
    std::thread drip([&] {
        // A byte every 100 ms: each read is short, the line never ends.
        while (Clock::now() - opened < term::kConnectionDeadline + std::chrono::seconds(3)) {
            if (!dripper->write_all("x")) {
                cut_after = Clock::now() - opened;
                cut_off = true;
                return;
            }
            {
                std::lock_guard lock(mutex);
                ++bytes;
            }
            dripped.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    {
        std::unique_lock lock(mutex);
        dripped.wait(lock, [&] { return bytes >= 3; });
    }
    EXPECT_LE(relay_load::timed([&] { r.read_note(); }), unloaded + relay_load::kLoadAllowance);
    drip.join();
    ASSERT_TRUE(cut_off) << "the relay kept a dripping connection past its deadline";
    EXPECT_GE(cut_after.load(), term::kTokenDeadline);
    EXPECT_LT(cut_after.load(), term::kConnectionDeadline) << "cut off by the request's deadline, not the token's";
}

// Another local user's thousand callers, idle or dripping, on the hook port
// and on the note port: a pane's valid call is answered within a second of
// the time it takes without them, and the relay holds a bounded number of
// their connections.
TEST(RelayUnderLoad, a_thousand_hostile_callers_delay_no_valid_call) {
    const rlim_t needed = 2 * relay_load::kHostileCallers + 256;
    if (!relay_load::allow_descriptors(needed)) GTEST_SKIP() << "the descriptor limit here is below " << needed;
    CountingRelay r;
    ASSERT_TRUE(r.relay);
    struct Port {
        const char* name;
        std::uint16_t port;
        std::function<void()> call;
    };
    const Port ports[] = {
        {"hook", r.relay->hook_port(), [&] { r.send_hook(); }},
        {"note", r.relay->note_port(), [&] { r.read_note(); }},
    };
    for (const Port& port : ports) {
        SCOPED_TRACE(port.name);
        for (auto kind : {HostilePeers::Kind::Idle, HostilePeers::Kind::Dripping}) {
            const std::size_t before = relay_load::open_descriptors();
            relay_load::expect_unhindered(port.port, kind, port.call, [&] {
                // The peers' own ends, what the relay keeps open of theirs
                // (and the one it is taking in), and a few the sanitizers
                // and a peer's reconnect hold for a moment.
                EXPECT_LE(relay_load::open_descriptors(),
                          before + relay_load::kHostileCallers + term::kMaxLiveConnections + 8);
            });
        }
    }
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
                                          [](term::NoteRequest, term::RelayStop&) { return term::NoteReply{true, "the note"}; });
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
