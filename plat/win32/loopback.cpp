/*
 * Carries TCP over the loopback interface with Winsock: connecting, listening, and blocking reads
 * and writes with time limits. The functions that make a socket call start_sockets before anything
 * else. A connection comes from connect_address or from a listener's accept, and is handed out as
 * a TcpStream holding the raw handle, with kNone standing for no socket. Deadlines are kept by
 * polling with the time that is left, not by leaving sockets non-blocking. Failures leave their
 * reason in WSAGetLastError, so it has to be read before another socket call.
 */
#include "plat/loopback.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <thread>

#include "plat/sockets.h"

namespace plat {

namespace {

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads the thread's last socket error, so it must be called directly after the call that failed.
std::string error_text(const char* what) {
    std::string text(what);
    text.append(": error ");
    text.append(std::to_string(WSAGetLastError()));
    return text;
}

SOCKET native(std::intptr_t raw) { return static_cast<SOCKET>(raw); }

}  // namespace

// Sends everything or returns false; on false an unknown part of the bytes may already have gone
// out, so the stream can't simply be written again from the start. Empty input on an open stream
// succeeds without a send.
bool TcpStream::write_all(std::string_view bytes) {
    if (raw_ == kNone) return false;
    while (!bytes.empty()) {
        // send takes its length as an int, so the size is capped at 1 MiB before the cast. It may
        // also take less than offered, which is why the loop moves on by what it returned.
        int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
        int put = ::send(native(raw_), bytes.data(), chunk, 0);
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

bool TcpStream::write_until(std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
    if (raw_ == kNone) return false;
    while (!bytes.empty()) {
        // Each piece waits at most for what is left of the time: a blocking
        // send keeps its own time-out, the socket's SO_SNDTIMEO.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Sets the error code itself, since no socket call has failed here, so that a caller
        // reading WSAGetLastError sees a time-out.
        if (left.count() <= 0) {
            WSASetLastError(WSAETIMEDOUT);
            return false;
        }
        WSAPOLLFD waiting{native(raw_), POLLWRNORM, 0};
        // Waits for room to send. An error or hang-up on the socket also ends the wait with a
        // positive result, and the send below then reports it.
        int ready = WSAPoll(&waiting, 1, static_cast<INT>(std::min<std::int64_t>(left.count(), INT_MAX)));
        if (ready < 0) return false;
        // Nothing was ready in time: the top of the loop works out the time left again and ends
        // the write there once it is used up.
        if (ready == 0) continue;
        // Winsock reads a send time-out of 0 as no limit, so the value must stay at 1 or more. It
        // replaces what set_send_timeout had put on the socket and stays there after the return.
        DWORD ms = static_cast<DWORD>(std::max<std::int64_t>(left.count(), 1));
        ::setsockopt(native(raw_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
        // Pieces of 64 KiB, smaller than in write_all, bring the loop back to its deadline check
        // more often.
        int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 64 << 10));
        int put = ::send(native(raw_), bytes.data(), chunk, 0);
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Ends only the sending half: the peer reads to the end of the data, while this side can still
// receive its answer.
bool TcpStream::shutdown_send() { return raw_ != kNone && ::shutdown(native(raw_), SD_SEND) == 0; }

namespace {

// On Windows these options take a DWORD of milliseconds, not a timeval as elsewhere; 0 means wait
// without limit.
bool set_timeout(std::intptr_t raw, int option, std::chrono::milliseconds timeout) {
    DWORD ms = static_cast<DWORD>(timeout.count());
    return ::setsockopt(native(raw), SOL_SOCKET, option, reinterpret_cast<const char*>(&ms), sizeof ms) == 0;
}

}  // namespace

bool TcpStream::set_receive_timeout(std::chrono::milliseconds timeout) {
    return raw_ != kNone && set_timeout(raw_, SO_RCVTIMEO, timeout);
}

bool TcpStream::set_send_timeout(std::chrono::milliseconds timeout) {
    return raw_ != kNone && set_timeout(raw_, SO_SNDTIMEO, timeout);
}

// Appends one piece of at most 16 KiB to `out`, which is untouched unless the result is Data.
// Failed covers both a passed deadline and a socket error.
TcpStream::Received TcpStream::receive_until(std::string& out, std::chrono::steady_clock::time_point deadline) {
    if (raw_ == kNone) return Received::Failed;
    char buffer[16384];
    // Rounded up: a wait never ends before the deadline.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    WSAPOLLFD waiting{native(raw_), POLLRDNORM, 0};
    // A deadline already past becomes a wait of 0, so data that has already arrived is still
    // picked up.
    if (WSAPoll(&waiting, 1, static_cast<INT>(std::max<std::int64_t>(left.count(), 0))) <= 0) return Received::Failed;
    int got = ::recv(native(raw_), buffer, sizeof buffer, 0);
    if (got < 0) return Received::Failed;
    if (got == 0) return Received::End;
    out.append(buffer, static_cast<std::size_t>(got));
    return Received::Data;
}

// Blocks for one recv, bounded only by set_receive_timeout, and reads straight into the string
// without a second buffer. With 10 bytes held, `most` at 100 and 30 arriving, the string grows to
// 110 and is cut back to 40.
TcpStream::Received TcpStream::receive_some(std::string& out, std::size_t most) {
    if (raw_ == kNone || most == 0) return Received::Failed;
    std::size_t had = out.size();
    int asked = static_cast<int>(std::min<std::size_t>(most, 1 << 20));
    out.resize(had + static_cast<std::size_t>(asked));
    int got = ::recv(native(raw_), out.data() + had, asked, 0);
    // On an error or the end of the stream this restores the old length, so the caller never sees
    // the filler bytes.
    out.resize(had + static_cast<std::size_t>(std::max(got, 0)));
    if (got < 0) return Received::Failed;
    return got == 0 ? Received::End : Received::Data;
}

bool TcpStream::set_receive_buffer(std::size_t bytes) {
    int size = static_cast<int>(std::min<std::size_t>(bytes, INT_MAX));
    return raw_ != kNone &&
           ::setsockopt(native(raw_), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size) == 0;
}

bool TcpStream::set_no_delay() {
    BOOL on = TRUE;
    return raw_ != kNone &&
           ::setsockopt(native(raw_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

void TcpStream::shutdown_both() {
    if (raw_ != kNone) ::shutdown(native(raw_), SD_BOTH);
}

// Returns the whole of what the peer sends until it closes its side, or nothing at all: an error,
// a receive time-out or too much data drops what was read.
std::optional<std::string> TcpStream::read_to_end(std::size_t limit) {
    if (raw_ == kNone) return std::nullopt;
    std::string out;
    char buffer[16384];
    for (;;) {
        int got = ::recv(native(raw_), buffer, sizeof buffer, 0);
        if (got < 0) return std::nullopt;
        if (got == 0) return out;
        // Checked before appending, so the string never grows past the limit. With a limit of 100
        // and 90 bytes held, 10 more are accepted and 11 are refused.
        if (out.size() + static_cast<std::size_t>(got) > limit) return std::nullopt;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// Clearing raw_ makes a second close do nothing, which matters because the system may give the
// same handle value to a new socket.
void TcpStream::close() {
    if (raw_ != kNone) ::closesocket(native(raw_));
    raw_ = kNone;
}

namespace {

// One non-blocking connect, waited for until `deadline`.
std::expected<TcpStream, std::string> connect_address(const sockaddr* address, int size,
                                                      std::chrono::steady_clock::time_point deadline) {
    SOCKET s = ::socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return std::unexpected(error_text("socket"));
    TcpStream stream(static_cast<std::intptr_t>(s));
    u_long nonblocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonblocking);
    // A non-blocking connect normally reports WSAEWOULDBLOCK, meaning it is under way; any other
    // error is final.
    if (::connect(s, address, size) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) return std::unexpected(error_text("connect"));
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        std::int64_t ms = std::max<std::int64_t>(left.count(), 0);
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        // Winsock reports a failed connect in the exception set and a finished one in the write
        // set. Without this set a refusal would go unnoticed until the deadline.
        FD_SET(s, &failed);
        timeval tv{};
        // 1500 ms becomes 1 second and 500000 microseconds.
        tv.tv_sec = static_cast<long>(ms / 1000);
        tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
        int ready = ::select(0, nullptr, &writable, &failed, &tv);
        if (ready <= 0 || FD_ISSET(s, &failed)) return std::unexpected(std::string("connect: not reachable"));
    }
    // Back to blocking: the reads and writes above count on recv and send waiting, and would take
    // WSAEWOULDBLOCK for a failure.
    nonblocking = 0;
    ::ioctlsocket(s, FIONBIO, &nonblocking);
    return stream;
}

}  // namespace

std::expected<TcpStream, std::string> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout) {
    start_sockets();
    sockaddr_in address = loopback_address(port);
    return connect_address(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                           std::chrono::steady_clock::now() + timeout);
}

std::expected<TcpStream, std::string> connect_localhost(std::uint16_t port, std::chrono::milliseconds timeout) {
    start_sockets();
    // One deadline for both tries: what the IPv4 attempt uses up is missing from the IPv6 one. If
    // both fail, the caller gets the IPv4 error.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    sockaddr_in v4 = loopback_address(port);
    auto first = connect_address(reinterpret_cast<const sockaddr*>(&v4), sizeof v4, deadline);
    if (first) return first;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    v6.sin6_addr = in6addr_loopback;
    auto second = connect_address(reinterpret_cast<const sockaddr*>(&v6), sizeof v6, deadline);
    if (second) return second;
    return first;
}

std::expected<TcpListener, std::string> TcpListener::open(std::uint16_t port, int backlog) {
    start_sockets();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return std::unexpected(error_text("socket"));
    TcpListener listener;
    listener.raw_ = static_cast<std::intptr_t>(s);
    // Nobody else may bind the same port while we listen.
    BOOL exclusive = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address = loopback_address(port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return std::unexpected(error_text("bind"));
    // A backlog of zero or less leaves the queue length to the system's maximum.
    if (::listen(s, backlog > 0 ? backlog : SOMAXCONN) != 0) return std::unexpected(error_text("listen"));
    int size = sizeof address;
    // With port 0 the system picks a free port at bind; asking for the bound address is how port_
    // learns the real number.
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return std::unexpected(error_text("getsockname"));
    listener.port_ = ntohs(address.sin_port);
    return listener;
}

std::optional<TcpStream> TcpListener::accept() {
    for (;;) {
        // Read anew each round, as close() may clear it from another thread while this one waits.
        std::intptr_t raw = raw_;
        if (raw == TcpStream::kNone) return std::nullopt;
        SOCKET s = ::accept(native(raw), nullptr, nullptr);
        if (s != INVALID_SOCKET) return TcpStream(static_cast<std::intptr_t>(s));
        int error = WSAGetLastError();
        // The client gave up while still in the queue; the next one may be fine.
        if (error == WSAECONNRESET) continue;
        if (error == WSAENOTSOCK || error == WSAEINVAL || error == WSAEINTR) return std::nullopt;  // closed
        if (raw_ == TcpStream::kNone) return std::nullopt;
        // Out of sockets or buffers: the waiting connection stays queued.
        std::this_thread::sleep_for(kAcceptBackOff);
    }
}

// Never waits for a client. An empty optional means none is there or the listener is closed; an
// error is returned only when sockets or buffers have run out.
std::expected<std::optional<TcpStream>, std::string> TcpListener::accept_waiting() {
    std::intptr_t raw = raw_;
    if (raw == TcpStream::kNone) return std::nullopt;
    WSAPOLLFD waiting{native(raw), POLLRDNORM, 0};
    if (WSAPoll(&waiting, 1, 0) <= 0) return std::nullopt;
    // A connection reset meanwhile is an error here, not a wait.
    SOCKET s = ::accept(native(raw), nullptr, nullptr);
    if (s != INVALID_SOCKET) return TcpStream(static_cast<std::intptr_t>(s));
    int error = WSAGetLastError();
    if (error == WSAEMFILE || error == WSAENOBUFS) return std::unexpected(error_text("accept"));
    return std::nullopt;
}

TcpListener::Ready TcpListener::wait(std::span<const TcpStream* const> streams,
                                     std::chrono::steady_clock::time_point deadline, bool listening) const {
    std::vector<WSAPOLLFD> waiting;
    waiting.reserve(streams.size() + 1);
    if (listening) waiting.push_back({native(raw_.load()), POLLRDNORM, 0});
    for (const TcpStream* stream : streams) waiting.push_back({native(stream->raw_), POLLRDNORM, 0});
    const std::size_t first = listening ? 1 : 0;
    if (waiting.empty()) {
        // WSAPoll waits on nothing only with an error: sleep out the time instead.
        std::this_thread::sleep_until(deadline);
        return {};
    }
    // Rounded up: a wait never ends before the deadline. The longest
    // wait taken is 24 days; a deadline past it waits that long.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (WSAPoll(waiting.data(), static_cast<ULONG>(waiting.size()), static_cast<INT>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX))) <= 0)
        return {};
    Ready ready;
    ready.listener = listening && waiting[0].revents != 0;
    // Errors and hang-ups count as ready too, so the caller's next read finds them. The positions
    // returned index `streams`, not the poll array: with the listener in slot 0, slot 2 is
    // reported as 1.
    for (std::size_t i = first; i < waiting.size(); ++i)
        if (waiting[i].revents != 0) ready.streams.push_back(i - first);
    return ready;
}

void TcpListener::close() {
    // The exchange lets just one of several callers get the handle, so it is closed once.
    std::intptr_t raw = raw_.exchange(TcpStream::kNone);
    if (raw != TcpStream::kNone) ::closesocket(native(raw));
}

}  // namespace plat
