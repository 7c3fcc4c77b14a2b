#pragma once
// TCP on 127.0.0.1 only: the GUI's relay for hook and note calls of the
// programs in its panes, and those programs' side of it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// One connection. Dropping it closes it.
class TcpStream {
public:
    TcpStream() = default;
    explicit TcpStream(std::intptr_t raw) : raw_(raw) {}
    TcpStream(TcpStream&& other) noexcept : raw_(std::exchange(other.raw_, kNone)) {}
    TcpStream& operator=(TcpStream&& other) noexcept;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;
    ~TcpStream() { close(); }

    bool valid() const { return raw_ != kNone; }
    // The system's socket, for a layer that runs over it (plat/tls.h).
    std::intptr_t raw() const { return raw_; }
    bool write_all(std::string_view bytes);
    // Writes all of `bytes` unless the peer stops taking them until
    // `deadline` (then false, with last_socket_failure() a time-out).
    bool write_until(std::string_view bytes, std::chrono::steady_clock::time_point deadline);
    // Ends our sending side; the peer then reads the end of the stream.
    bool shutdown_send();
    // A read that waits longer than this fails.
    bool set_receive_timeout(std::chrono::milliseconds timeout);
    // A write that waits longer than this for the peer to take bytes fails.
    bool set_send_timeout(std::chrono::milliseconds timeout);
    // Asks the system to keep at most about `bytes` of received data
    // waiting (SO_RCVBUF), so that a peer's writes stall sooner.
    bool set_receive_buffer(std::size_t bytes);
    // Sends small writes at once instead of gathering them (TCP_NODELAY).
    bool set_no_delay();
    // Reads to the end of the stream, at most `limit` bytes (more is an
    // error). Nothing on an error or a time-out.
    std::optional<std::string> read_to_end(std::size_t limit);
    // Appends the bytes that arrive next, waiting no later than `deadline`
    // (a deadline that has passed: only what has arrived already).
    enum class Received { Data, End, Failed };  // Failed: an error or the deadline
    Received receive_until(std::string& out, std::chrono::steady_clock::time_point deadline);
    // Appends the bytes that arrive next, at most `most`, waiting no longer
    // than the receive timeout (Failed once it passes).
    Received receive_some(std::string& out, std::size_t most);
    // Ends both directions; a read waiting on another thread returns at once.
    void shutdown_both();
    void close();

    static constexpr std::intptr_t kNone = -1;

private:
    friend class TcpListener;  // waits on many streams at once
    std::intptr_t raw_ = kNone;
};

// Connects to 127.0.0.1:`port`, giving up after `timeout`.
std::expected<TcpStream, std::string> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout);
// Connects to `localhost` at `port`: 127.0.0.1, else [::1], both tries within
// the one `timeout`.
std::expected<TcpStream, std::string> connect_localhost(std::uint16_t port, std::chrono::milliseconds timeout);

// Listens on 127.0.0.1 at the given port, or at one the system picks (0).
class TcpListener {
public:
    TcpListener() = default;
    TcpListener(TcpListener&& other) noexcept : raw_(other.raw_.exchange(TcpStream::kNone)), port_(other.port_) {}
    TcpListener& operator=(TcpListener&& other) noexcept;
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    ~TcpListener() { close(); }

    // At most `backlog` connections wait to be accepted; 0 lets the system
    // choose its largest.
    static std::expected<TcpListener, std::string> open(std::uint16_t port = 0, int backlog = 0);
    std::uint16_t port() const { return port_; }
    // Waits for the next connection; nothing once the listener is closed. A
    // failure that passes (no descriptor free, a connection that went away)
    // is waited out and the wait goes on.
    std::optional<TcpStream> accept();
    // The pause after a failed accept before the next try.
    static constexpr std::chrono::milliseconds kAcceptBackOff{50};
    // A connection that is waiting already; nothing, at once, when none is
    // (or it went away). A failure that lasts a while (no descriptor or
    // memory free) is an error.
    std::expected<std::optional<TcpStream>, std::string> accept_waiting();

    // What has something to read: a connection waiting here to be
    // accepted, and the indexes of the streams with bytes, their end or an
    // error.
    struct Ready {
        bool listener = false;
        std::vector<std::size_t> streams;
    };
    // Waits until one of `streams` (and, when `listening`, this listener)
    // has something to read, no later than `deadline`, which may have
    // passed (nothing is ready then).
    Ready wait(std::span<const TcpStream* const> streams, std::chrono::steady_clock::time_point deadline,
               bool listening = true) const;
    // Safe from another thread: a waiting accept() then returns nothing.
    void close();

private:
    std::atomic<std::intptr_t> raw_{TcpStream::kNone};  // close() may run on another thread
    std::uint16_t port_ = 0;
};

}  // namespace plat
