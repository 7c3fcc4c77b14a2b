#pragma once
// The checks' own plain HTTP/1.1 client: one request a connection,
// "Connection: close", no TLS, redirects, cookies or proxy. It talks to the
// project's API on the developer's machine and runs on worker threads only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/loopback.h"
#include "space/checks/request.h"

namespace checks {

// Where a request goes: the request target always begins with "/".
struct Target {
    std::string host;
    std::uint16_t port = 0;
    std::string path;
    friend bool operator==(const Target&, const Target&) = default;
};

struct Response {
    std::uint16_t status = 0;
    std::string reason;
    std::vector<Header> headers{};  // as received, in order
    std::string body{};           // UTF-8 (bad bytes replaced), pretty when JSON
    std::uint32_t ms = 0;         // from the call to the complete answer
    bool truncated = false;       // the body was cut at kBodyLimit or ended early
};

inline constexpr std::size_t kBodyLimit = 1024 * 1024;
inline constexpr std::size_t kHeadLimit = 64 * 1024;  // one answer head, interim ones together
inline constexpr std::size_t kInterimLimit = 32;     // interim (1xx) answers before the final one
inline constexpr std::size_t kReadPiece = 16 * 1024;
inline constexpr std::chrono::milliseconds kSmallestConnectWait{50};
inline constexpr std::chrono::milliseconds kSmallestSendWait{10};
inline constexpr std::chrono::seconds kCheckBudget{5};
inline constexpr std::chrono::seconds kStepBudget{10};

// The host, port and request target of a check's URL: an http:// URL, or
// (when the API's port is known) a path of the API on localhost.
std::expected<Target, std::string> resolve_url(std::string_view url, bool port_known, std::uint16_t port);

// A connection to the first of the host's addresses that takes one, each
// tried for `budget` (at least kSmallestConnectWait).
std::expected<plat::TcpStream, std::string> connect_with_time_limit(std::string_view host, std::uint16_t port,
                                                                    std::chrono::milliseconds budget);

// Sends `request` to host:port at `path` and reads the answer, all within
// `budget`. A header, method, host or path holding CR, LF or NUL is refused
// before anything connects.
std::expected<Response, std::string> send_http(std::string_view host, std::uint16_t port, std::string_view path,
                                               const Request& request, std::chrono::milliseconds budget);

// The exact head send_http writes, or why it would not send it.
std::expected<std::string, std::string> request_head(std::string_view host, std::uint16_t port, std::string_view path,
                                                     const Request& request);

// An answer as read so far.
struct Answer {
    std::uint16_t status = 0;
    std::string reason;
    std::vector<Header> headers;
    std::string body;  // raw bytes
    bool truncated = false;
};

// A chunked body decoded as its bytes come, each byte looked at once. The
// data kept stops at kBodyLimit; what comes past it is counted, not kept.
class ChunkDecoder {
public:
    // Takes what it can of `bytes` from `at` on, moving `at` past it; the
    // rest (a size line still without its end) waits for more bytes.
    void take(std::string_view bytes, std::size_t& at);
    // The size 0 line was read.
    bool done() const { return step_ == Step::Done; }
    // A size line did not read: no more data will come.
    bool broken() const { return step_ == Step::Broken; }
    const std::string& data() const { return data_; }
    std::string release_data() { return std::move(data_); }
    // Data past kBodyLimit was dropped.
    bool cut() const { return cut_; }

private:
    enum class Step : std::uint8_t { SizeLine, Data, DataEnd, Done, Broken };
    Step step_ = Step::SizeLine;
    std::uint64_t left_ = 0;     // data bytes, or the bytes after them, still to come
    std::size_t searched_ = 0;   // bytes of the waiting size line already looked through
    std::string data_;
    bool cut_ = false;
};

// Reads an answer piece by piece, each byte looked at once: heads end at an
// empty line whose lines end in LF or CR LF, interim (1xx) answers are
// dropped as they complete (at most kInterimLimit of them, kHeadLimit bytes
// together), the body is decoded as it comes, and bytes after a status
// line that is no HTTP one are not kept. Once it has given its answer the
// reader is spent.
class AnswerReader {
public:
    explicit AnswerReader(bool is_head) : is_head_(is_head) {}
    void feed(std::string_view bytes);
    // The answer when it is complete (at_end: the peer has closed), nothing
    // while more is needed, or why it never will be.
    std::expected<std::optional<Answer>, std::string> poll(bool at_end);

private:
    enum class Stage : std::uint8_t { Head, Body, Never };
    enum class Framing : std::uint8_t { Empty, Chunked, Length, ToClose };
    std::expected<bool, std::string> read_heads();
    void read_body();
    Answer finish(bool truncated);

    bool is_head_;
    Stage stage_ = Stage::Head;
    std::string pending_;         // bytes not yet taken: a head or a size line in the making
    std::size_t taken_ = 0;       // bytes at the front of pending_ already used
    std::size_t searched_ = 0;    // bytes of pending_ already looked through for a line end
    std::size_t line_start_ = 0;  // where the head's current line begins
    std::size_t interim_ = 0;     // interim answers dropped
    std::size_t interim_bytes_ = 0;
    Framing framing_ = Framing::ToClose;
    std::uint64_t length_ = 0;    // the declared Content-Length
    std::uint64_t received_ = 0;  // body bytes received, kept or not
    ChunkDecoder chunks_;
    Answer answer_;
};

// A download may be tried: a host that is there and not ".invalid", and a
// SHA-256 of 64 hex digits.
bool is_published(std::string_view url, std::string_view sha256_hex);

}  // namespace checks
