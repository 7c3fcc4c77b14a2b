#include "term/relayserver.h"

#include <algorithm>
#include <list>
#include <system_error>

#include "plat/threadname.h"

namespace term {

namespace {

using Clock = std::chrono::steady_clock;
using Received = plat::TcpStream::Received;

// How long the stop's own connection to the reader may take to be made.
constexpr std::chrono::milliseconds kStopConnect{500};
// Connections taken from the listener in one round, so that a flood of new
// ones leaves time to read those already open.
constexpr std::size_t kAcceptsPerRound = kMaxLiveConnections;

// An open connection, read by the reader thread alone.
struct Caller {
    plat::TcpStream stream;
    Clock::time_point accepted;
    std::string received;  // a proven request so far; nothing of a refused one
    bool proven = false;   // its first line is a token
    bool refused = false;  // its first line is not: read to its end, and not kept
    bool ended = false;    // the whole request has arrived
    bool failed = false;   // an error, or more than a request may hold: closed
};

Clock::time_point deadline_of(const Caller& caller, std::chrono::milliseconds request_deadline) {
    const auto whole = caller.accepted + request_deadline;
    return caller.proven ? whole : std::min(caller.accepted + kTokenDeadline, whole);
}

// Takes the bytes that have arrived. `ready`: the wait said something had,
// so nothing at all is an error on the connection.
void take_input(Caller& caller, const RelayRules& rules, bool ready) {
    bool got_any = false;
    for (;;) {
        const auto got = caller.stream.receive_until(caller.received, Clock::now());
        if (got == Received::End) {
            caller.ended = true;
            return;
        }
        if (got == Received::Failed) {
            caller.failed = ready && !got_any;
            return;
        }
        got_any = true;
        if (caller.refused) {
            caller.received.clear();
            continue;
        }
        if (!caller.proven) {
            const std::size_t end = caller.received.find('\n');
            if (end == std::string::npos) {
                caller.failed = caller.received.size() > kMaxTokenLine;
                if (caller.failed) return;
                continue;
            }
            caller.proven = end <= kMaxTokenLine && rules.proves(std::string_view(caller.received).substr(0, end));
            if (!caller.proven) {
                caller.refused = true;
                caller.received.clear();
                continue;
            }
        }
        if (caller.received.size() > rules.max_request_bytes) {
            caller.failed = true;
            return;
        }
    }
}

// Where a new connection goes when every place is held: the place of
// `caller`, or none (every place holds a proven caller), or, while the
// callers without a token are all within their grace, nowhere until
// `rest_until`.
struct FreedPlace {
    std::list<Caller>::iterator caller;
    std::optional<Clock::time_point> rest_until;
};

FreedPlace place_to_free(std::list<Caller>& callers, const RelayRules& rules, Clock::time_point now) {
    // Those known to hold no token go first, oldest first.
    const auto tokenless = [](const Caller& c) { return !c.proven && (c.failed || c.refused || c.ended); };
    if (auto known = std::ranges::find_if(callers, tokenless); known != callers.end()) return {known, std::nullopt};
    for (auto it = callers.begin(); it != callers.end(); ++it) {
        if (it->proven) continue;
        // What has come since the last wait decides first: a caller whose
        // token is in keeps its place.
        take_input(*it, rules, false);
        if (it->proven) continue;
        if (tokenless(*it) || now - it->accepted >= kDisplaceGrace) return {it, std::nullopt};
        return {callers.end(), it->accepted + kDisplaceGrace};
    }
    return {callers.end(), std::nullopt};
}

}  // namespace

std::expected<std::unique_ptr<RelayServer>, std::string> RelayServer::start(RelayRules rules) {
    auto listener = plat::TcpListener::open();
    if (!listener) return std::unexpected(listener.error());
    std::unique_ptr<RelayServer> server(new RelayServer());
    server->rules_ = std::move(rules);
    server->port_ = listener->port();
    server->listener_ = std::move(*listener);
    server->reader_ = std::thread([raw = server.get()] {
        raw->read_loop();
        raw->reader_ended_ = true;
    });
    return server;
}

RelayServer::~RelayServer() {
    stopping_ = true;
    answers_stop_.request();
    // The reader waits on the listener until something is due: a connection
    // of our own wakes it, tried again while none can be made (no descriptor
    // free). The reader waits without the listener only until a deadline.
    if (reader_.joinable()) {
        while (!reader_ended_ && !plat::connect_loopback(port_, kStopConnect))
            std::this_thread::sleep_for(plat::TcpListener::kAcceptBackOff);
        reader_.join();
    }
    listener_.close();
    {
        std::lock_guard lock(mutex_);
        workers_stop_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void RelayServer::read_loop() {
    plat::name_this_thread("relay-read");
    std::list<Caller> callers;  // oldest first
    std::vector<const plat::TcpStream*> streams;
    std::vector<std::list<Caller>::iterator> order;
    Clock::time_point listen_again{};  // after a failed accept, the listener rests until then
    while (!stopping_) {
        // Whole requests go on; connections past their deadline, failed or
        // refused are closed (by being dropped).
        const auto now = Clock::now();
        for (auto it = callers.begin(); it != callers.end();) {
            Caller& caller = *it;
            if (caller.failed) {
                // closed below
            } else if (caller.ended && caller.proven) {
                hand_over(std::move(caller.stream), std::move(caller.received));
            } else if (caller.ended && !rules_.refusal.empty()) {
                // A few bytes into an empty send buffer: this does not wait.
                caller.stream.write_all(rules_.refusal);
            } else if (!caller.ended && now < deadline_of(caller, rules_.request_deadline)) {
                ++it;
                continue;
            }
            it = callers.erase(it);
        }

        // With no caller and the listener listened to, nothing is due: the
        // wait lasts until a connection comes (the stop's own included).
        auto wake = Clock::time_point::max();
        streams.clear();
        order.clear();
        for (auto it = callers.begin(); it != callers.end(); ++it) {
            wake = std::min(wake, deadline_of(*it, rules_.request_deadline));
            streams.push_back(&it->stream);
            order.push_back(it);
        }
        const bool listening = now >= listen_again;
        if (!listening) wake = std::min(wake, listen_again);
        const auto ready = listener_.wait(streams, wake, listening);
        if (stopping_) break;
        for (std::size_t index : ready.streams) take_input(*order[index], rules_, true);
        if (!ready.listener) continue;

        for (std::size_t taken = 0; taken < kAcceptsPerRound; ++taken) {
            std::size_t answering = 0;
            {
                std::lock_guard lock(mutex_);
                answering = answering_;
            }
            const bool full = callers.size() + answering >= kMaxLiveConnections;
            auto freed = callers.end();
            if (full) {
                const FreedPlace place = place_to_free(callers, rules_, Clock::now());
                if (place.rest_until) {
                    listen_again = *place.rest_until;
                    break;
                }
                freed = place.caller;
            }
            auto accepted = listener_.accept_waiting();
            if (!accepted) {
                // Out of descriptors or memory: the waiting connections stay
                // queued until one is free again.
                listen_again = Clock::now() + plat::TcpListener::kAcceptBackOff;
                break;
            }
            if (!*accepted) break;
            Caller caller;
            caller.stream = std::move(**accepted);
            caller.accepted = Clock::now();
            // A caller's request arrives with its connection: taking what is
            // there already proves it before a flood can take its place.
            take_input(caller, rules_, false);
            if (full) {
                if (freed == callers.end()) continue;  // every place holds a proven caller: this one is closed
                callers.erase(freed);
            }
            callers.push_back(std::move(caller));
        }
    }
}

void RelayServer::hand_over(plat::TcpStream stream, std::string request) {
    std::lock_guard lock(mutex_);
    // Every request being answered has a worker of its own: a slow answer
    // never holds up the one behind it.
    if (idle_workers_ <= queue_.size() && workers_.size() < kMaxRelayWorkers) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            if (workers_.empty()) return;  // closed unanswered; the ones there are take the rest in turn
        }
    }
    queue_.push_back({std::move(stream), std::move(request)});
    ++answering_;
    work_ready_.notify_one();
}

void RelayServer::work() {
    plat::name_this_thread("relay-work");
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_workers_;
        work_ready_.wait(lock, [&] { return workers_stop_ || !queue_.empty(); });
        --idle_workers_;
        if (workers_stop_) {
            // Requests not begun are closed unanswered: the window that
            // would answer them is going.
            answering_ -= queue_.size();
            queue_.clear();
            return;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        if (auto reply = rules_.answer(std::move(job.request), answers_stop_)) {
            job.stream.set_send_timeout(kReplySendLimit);
            job.stream.write_all(*reply);
        }
        job.stream.close();
        lock.lock();
        --answering_;
    }
}

}  // namespace term
