#pragma once
// How the GUI's relays on 127.0.0.1 serve their callers (the panes' hook
// and note calls, the Manager's tool calls). One reader thread watches the
// listener and every open connection at once, so a caller that is idle or
// drips its bytes holds no thread and delays nobody; only a caller whose
// first line is a token may keep its place past a short deadline. A whole
// request goes to a worker of its own for its answer, so a slow answer
// holds up no other call. Another local user, idle, slow or flooding, costs
// only the connections it opens.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "plat/loopback.h"
#include "term/relaystop.h"

namespace term {

// A caller's first line must have arrived this soon after its connection
// was accepted; the programs that hold a token send it at once.
inline constexpr std::chrono::milliseconds kTokenDeadline{1000};
// At most this many connections are held at once, those being answered
// included. When all places are taken, a new connection takes the place of
// the oldest one whose first line was no token, else of the oldest one that
// has shown none for kDisplaceGrace; while the oldest such one is younger,
// new connections wait in the listener's queue. When every place holds a
// proven caller the new one is closed.
inline constexpr std::size_t kMaxLiveConnections = 64;
// How long a new connection keeps its place against a crowd before its
// first line has come, so that a caller the system was slow to run gets to
// send its token. A caller behind a crowd of N waits about
// N / kMaxLiveConnections times this for a place.
inline constexpr std::chrono::milliseconds kDisplaceGrace{10};
// A first line longer than this is no token: its caller is closed.
inline constexpr std::size_t kMaxTokenLine = 256;
// Workers are made as needed, one for each request being answered, and kept.
inline constexpr std::size_t kMaxRelayWorkers = kMaxLiveConnections;
// A reply not taken by its caller within this time is dropped.
inline constexpr std::chrono::milliseconds kReplySendLimit{5000};

struct RelayRules {
    // Whether a request's first line (without its line feed) is a token the
    // relay gave out; asked on the reader thread, to be compared in
    // constant time.
    std::function<bool(std::string_view first_line)> proves;
    // A whole request whose first line is a token; the text written back,
    // or nothing. Called on a worker, it may wait for the UI thread, but
    // no longer than until `stop` is asked, which the server's stop does first.
    std::function<std::optional<std::string>(std::string request, RelayStop& stop)> answer;
    // Written back to a whole request without a token; empty: nothing.
    std::string refusal;
    std::size_t max_request_bytes = 0;
    // A proven request must have arrived whole this soon after the accept.
    std::chrono::milliseconds request_deadline{0};
};

class RelayServer {
public:
    // Listens on a port of the system's choosing.
    static std::expected<std::unique_ptr<RelayServer>, std::string> start(RelayRules rules);
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;
    // Stops listening, closes the connections still open and waits for the
    // threads (an answer under way is let finish, told to stop waiting).
    ~RelayServer();

    std::uint16_t port() const { return port_; }

private:
    RelayServer() = default;
    void read_loop();
    void work();
    void hand_over(plat::TcpStream stream, std::string request);

    RelayRules rules_;
    plat::TcpListener listener_;
    std::uint16_t port_ = 0;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> reader_ended_{false};
    RelayStop answers_stop_;  // ends an answer's wait for the UI thread

    std::mutex mutex_;  // guards everything below
    std::condition_variable work_ready_;
    struct Job {
        plat::TcpStream stream;
        std::string request;
    };
    std::deque<Job> queue_;
    std::size_t answering_ = 0;  // handed over and not yet closed; these hold places too
    std::size_t idle_workers_ = 0;
    std::vector<std::thread> workers_;
    bool workers_stop_ = false;
};

}  // namespace term
