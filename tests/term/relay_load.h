#pragma once
// Another local user's load on one of the GUI's relays: a thousand callers
// that never show a token, either idle or dripping bytes that never end a
// line. Each one the relay closes connects again, so the load holds while a
// valid call is timed beside an unloaded one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "plat/loopback.h"

namespace relay_load {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kHostileCallers = 1000;
// How much a valid call may take beyond the same call without the load.
constexpr auto kLoadAllowance = std::chrono::seconds(1);

template <class Call>
Clock::duration timed(Call&& call) {
    const auto started = Clock::now();
    call();
    return Clock::now() - started;
}

class HostilePeers {
public:
    enum class Kind { Idle, Dripping };

    // Returns once all `count` callers have connected.
    HostilePeers(std::uint16_t port, std::size_t count, Kind kind) : port_(port), kind_(kind) {
        for (std::size_t i = 0; i < count; ++i) {
            callers_.push_back(connect());
            if (callers_.back().valid()) ++connected_;
        }
        thread_ = std::thread([this] { keep_up(); });
    }
    ~HostilePeers() {
        stop_ = true;
        thread_.join();
    }
    HostilePeers(const HostilePeers&) = delete;
    HostilePeers& operator=(const HostilePeers&) = delete;

    std::size_t connected_at_start() const { return connected_; }
    std::size_t reconnects() const { return reconnects_; }

private:
    // The pace at which the peer looks at its callers (and drips): the
    // attack's own rhythm, no wait for anything of the relay's.
    static constexpr auto kRound = std::chrono::milliseconds(20);

    plat::TcpStream connect() const {
        auto connection = plat::connect_loopback(port_, std::chrono::milliseconds(2000));
        return connection ? std::move(*connection) : plat::TcpStream();
    }

    void keep_up() {
        std::string ignored;
        while (!stop_) {
            for (plat::TcpStream& caller : callers_) {
                if (stop_) return;
                bool closed = !caller.valid();
                if (!closed && kind_ == Kind::Dripping) closed = !caller.write_all("x");
                if (!closed && kind_ == Kind::Idle)
                    closed = caller.receive_until(ignored, Clock::now()) == plat::TcpStream::Received::End;
                ignored.clear();
                if (closed) {
                    caller = connect();
                    ++reconnects_;
                }
            }
            std::this_thread::sleep_for(kRound);
        }
    }

    std::uint16_t port_;
    Kind kind_;
    std::vector<plat::TcpStream> callers_;
    std::size_t connected_ = 0;
    std::atomic<std::size_t> reconnects_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline const char* kind_name(HostilePeers::Kind kind) {
    return kind == HostilePeers::Kind::Idle ? "idle" : "dripping";
}

// Times `call` (which checks its own answer) without a load, then three
// times under a thousand callers of `kind` on `port`: each within a second
// of the unloaded time. The first call waits behind the whole crowd; the
// next ones meet it as the relay cuts callers off and they come back.
// `while_loaded` runs under the load afterwards.
template <class Call, class Check>
void expect_unhindered(std::uint16_t port, HostilePeers::Kind kind, Call&& call, Check&& while_loaded) {
    SCOPED_TRACE(kind_name(kind));
    const auto unloaded = timed(call);
    HostilePeers peers(port, kHostileCallers, kind);
    ASSERT_EQ(peers.connected_at_start(), kHostileCallers);
    for (int n = 0; n < 3; ++n) EXPECT_LE(timed(call), unloaded + kLoadAllowance) << "call " << n;
    while_loaded();
}

}  // namespace relay_load
