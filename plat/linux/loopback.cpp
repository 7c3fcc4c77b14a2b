#include "plat/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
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

// Reads errno as it stands, so it has to come before any other call that may change it.
std::string error_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// A send may take only part of the bytes, so the loop drops what went out and sends the rest. When
// it returns false, some bytes may already have gone.
bool TcpStream::write_all(std::string_view bytes) {
    if (raw_ == kNone) return false;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a peer that is gone into an EPIPE error here instead of a SIGPIPE,
        // which would by default end the process.
        ssize_t put = ::send(static_cast<int>(raw_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        // With a send timeout set, a send that runs out of time fails with EAGAIN and ends here
        // too.
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Sends first and looks at the clock only when the socket takes no more, so bytes that fit at once
// go out even after the deadline. A timeout leaves ETIMEDOUT in errno, which tells it from other
// failures.
bool TcpStream::write_until(std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
    if (raw_ == kNone) return false;
    while (!bytes.empty()) {
        ssize_t put = ::send(static_cast<int>(raw_), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        // Rounded up: a wait never ends before the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd waiting{static_cast<int>(raw_), POLLOUT, 0};
        // Writable, timed out or interrupted, the loop tries send again and only then checks the
        // deadline.
        int ready = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX)));
        if (ready < 0 && errno != EINTR) return false;
    }
    return true;
}

// Ends the sending side alone: the peer reads to its end, while this stream can still receive.
bool TcpStream::shutdown_send() { return raw_ != kNone && ::shutdown(static_cast<int>(raw_), SHUT_WR) == 0; }

namespace {

// Splits the time into seconds and microseconds: 1500 ms gives 1 s and 500000 µs. Zero turns the
// timeout off, so calls block without limit.
bool set_timeout(std::intptr_t raw, int option, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return ::setsockopt(static_cast<int>(raw), SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

}  // namespace

bool TcpStream::set_receive_timeout(std::chrono::milliseconds timeout) {
    return raw_ != kNone && set_timeout(raw_, SO_RCVTIMEO, timeout);
}

bool TcpStream::set_send_timeout(std::chrono::milliseconds timeout) {
    return raw_ != kNone && set_timeout(raw_, SO_SNDTIMEO, timeout);
}

// Gathers bytes until the peer ends its sending side. The limit is inclusive: with a limit of 10
// and 8 bytes held, 2 more pass and 3 more give nullopt. A failure or receive timeout also drops
// what was read so far.
std::optional<std::string> TcpStream::read_to_end(std::size_t limit) {
    if (raw_ == kNone) return std::nullopt;
    std::string out;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::recv(static_cast<int>(raw_), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return out;
        if (out.size() + static_cast<std::size_t>(got) > limit) return std::nullopt;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// Appends one batch of at most 16384 bytes and leaves out untouched on End and Failed. A deadline
// already past still polls once without waiting, so data that is there is taken. A timeout counts
// as Failed.
TcpStream::Received TcpStream::receive_until(std::string& out, std::chrono::steady_clock::time_point deadline) {
    if (raw_ == kNone) return Received::Failed;
    char buffer[16384];
    for (;;) {
        // Rounded up: a wait never ends before the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{static_cast<int>(raw_), POLLIN, 0};
        int ready = ::poll(&waiting, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Received::Failed;
        ssize_t got = ::recv(static_cast<int>(raw_), buffer, sizeof buffer, MSG_DONTWAIT);
        // The socket can turn out empty after poll called it readable; MSG_DONTWAIT makes that
        // EAGAIN, and the loop waits again instead of blocking past the deadline.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return Received::Failed;
        if (got == 0) return Received::End;
        out.append(buffer, static_cast<std::size_t>(got));
        return Received::Data;
    }
}

// One recv straight into the tail of out. Zero for most is refused because recv would return 0,
// which reads as the end of the stream.
TcpStream::Received TcpStream::receive_some(std::string& out, std::size_t most) {
    if (raw_ == kNone || most == 0) return Received::Failed;
    std::size_t had = out.size();
    out.resize(had + most);
    ssize_t got = 0;
    do got = ::recv(static_cast<int>(raw_), out.data() + had, most, 0);
    while (got < 0 && errno == EINTR);
    // Cuts the unused tail: with 5 bytes held, most 100 and 20 received, the size goes to 105 and
    // then 25. After an error it is 5 again.
    out.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) return Received::Failed;
    return got == 0 ? Received::End : Received::Data;
}

bool TcpStream::set_receive_buffer(std::size_t bytes) {
    int size = static_cast<int>(std::min<std::size_t>(bytes, INT_MAX));
    return raw_ != kNone && ::setsockopt(static_cast<int>(raw_), SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0;
}

// Turns off Nagle's algorithm, so small writes go out without waiting for earlier ones to be
// acknowledged.
bool TcpStream::set_no_delay() {
    int on = 1;
    return raw_ != kNone && ::setsockopt(static_cast<int>(raw_), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

// Wakes a thread blocked in recv but keeps the descriptor, so its number cannot pass to another
// socket until close.
void TcpStream::shutdown_both() {
    if (raw_ != kNone) ::shutdown(static_cast<int>(raw_), SHUT_RDWR);
}

void TcpStream::close() {
    if (raw_ != kNone) ::close(static_cast<int>(raw_));
    raw_ = kNone;
}

namespace {

// One non-blocking connect, waited for until `deadline`.
std::expected<TcpStream, std::string> connect_address(const sockaddr* address, socklen_t size,
                                                      std::chrono::steady_clock::time_point deadline) {
    int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::unexpected(error_text("socket"));
    TcpStream stream(fd);
    if (::connect(fd, address, size) != 0) {
        // EINPROGRESS is the usual answer of a non-blocking connect that has begun; other errors
        // are final.
        if (errno != EINPROGRESS) return std::unexpected(error_text("connect"));
        pollfd waiting{fd, POLLOUT, 0};
        int ready = 0;
        for (;;) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            ready = ::poll(&waiting, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
            if (ready < 0 && errno == EINTR) continue;
            break;
        }
        if (ready <= 0) return std::unexpected(std::string("connect: timed out"));
        // Writable means only that the attempt is over. SO_ERROR says how it ended, and its value
        // goes into errno because error_text reads it there.
        int error = 0;
        socklen_t error_size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_size);
        if (error != 0) {
            errno = error;
            return std::unexpected(error_text("connect"));
        }
    }
    // Blocking again: write_all and read_to_end take EAGAIN for a failure and would give up
    // wherever they have to wait.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(error_text("socket"));
    TcpListener listener;
    listener.raw_ = fd;
    sockaddr_in address = loopback_address(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return std::unexpected(error_text("bind"));
    // A backlog of zero or less asks for the system's largest usual queue.
    if (::listen(fd, backlog > 0 ? backlog : SOMAXCONN) != 0) return std::unexpected(error_text("listen"));
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return std::unexpected(error_text("getsockname"));
    // With port 0 bind picks a free port, so the real number is read back from the socket.
    listener.port_ = ntohs(address.sin_port);
    return listener;
}

std::optional<TcpStream> TcpListener::accept() {
    for (;;) {
        // Read anew on each round, so that a close by another thread during the back-off is seen.
        std::intptr_t raw = raw_;
        if (raw == TcpStream::kNone) return std::nullopt;
        int fd = ::accept4(static_cast<int>(raw), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return TcpStream(fd);
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return std::nullopt;  // closed
        // Out of descriptors or memory: the waiting connection stays queued
        // until one is free again.
        std::this_thread::sleep_for(kAcceptBackOff);
    }
}

// Never waits for a connection to arrive: nullopt means there is none to take now, while an error
// means that descriptors or memory ran out, so a caller can tell the two apart.
std::expected<std::optional<TcpStream>, std::string> TcpListener::accept_waiting() {
    std::intptr_t raw = raw_;
    if (raw == TcpStream::kNone) return std::nullopt;
    pollfd waiting{static_cast<int>(raw), POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0) return std::nullopt;
    // A connection that went away meanwhile is an error here, not a wait.
    int fd = ::accept4(static_cast<int>(raw), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return TcpStream(fd);
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        return std::unexpected(error_text("accept"));
    return std::nullopt;
}

// Slot 0 is the listener and stream i sits in slot i + 1, so slots 1 and 3 come back as streams 0
// and 2. An empty result means a timeout or a failed poll.
TcpListener::Ready TcpListener::wait(std::span<const TcpStream* const> streams,
                                     std::chrono::steady_clock::time_point deadline, bool listening) const {
    std::vector<pollfd> waiting;
    waiting.reserve(streams.size() + 1);
    // A closed listener, or one not listened to, is -1, which poll passes over.
    waiting.push_back({listening ? static_cast<int>(raw_.load()) : -1, POLLIN, 0});
    for (const TcpStream* stream : streams) waiting.push_back({static_cast<int>(stream->raw_), POLLIN, 0});
    for (;;) {
        // Rounded up: a wait never ends before the deadline. The longest
        // wait poll takes is 24 days; a deadline past it waits that long.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        int ready = ::poll(waiting.data(), waiting.size(), static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        break;
    }
    Ready ready;
    // Any event counts, not just POLLIN: a hang-up or error also makes an entry ready, and the
    // next call on that socket brings it out.
    ready.listener = waiting[0].revents != 0;
    for (std::size_t i = 1; i < waiting.size(); ++i)
        if (waiting[i].revents != 0) ready.streams.push_back(i - 1);
    return ready;
}

void TcpListener::close() {
    // The exchange lets one caller alone get the descriptor, so two threads closing at once cannot
    // close a number that has been reused.
    std::intptr_t raw = raw_.exchange(TcpStream::kNone);
    if (raw == TcpStream::kNone) return;
    // shutdown wakes a thread blocked in accept; close alone may not.
    ::shutdown(static_cast<int>(raw), SHUT_RDWR);
    ::close(static_cast<int>(raw));
}

}  // namespace plat
