#pragma once
// RESP2, the key store's wire format: commands as arrays of bulk strings,
// replies read with bounds on their size and nesting.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace redis {

struct Reply {
    enum class Kind { Simple, Error, Integer, Bulk, Nil, Array };
    Kind kind = Kind::Nil;
    std::string text;          // Simple, Error, Bulk
    std::int64_t integer = 0;  // Integer
    std::vector<Reply> items;  // Array

    bool is_error() const { return kind == Kind::Error; }
};

struct ReplyLimits {
    static constexpr std::size_t kMaxBulk = 64u << 20;      // one string
    static constexpr std::size_t kMaxItems = 1u << 20;      // one array
    static constexpr std::size_t kMaxDepth = 8;             // arrays inside arrays
    static constexpr std::size_t kMaxLine = 64u << 10;      // a simple line
    std::size_t max_total = 128u << 20;                     // all bytes of one reply
};

struct Parsed {
    Reply reply;
    std::size_t used = 0;  // bytes of the buffer the reply took
};

// Replies read from bytes as they arrive. Each feed resumes where the last
// one stopped, so a reply that comes in many pieces costs its length once,
// not once per piece.
class ReplyReader {
public:
    explicit ReplyReader(const ReplyLimits& limits = {}) : limits_(limits) {}

    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole reply; nothing while it is incomplete; an error when the
    // bytes are not RESP2 or pass the limits, and from then on.
    std::expected<std::optional<Reply>, std::string> next();
    // Bytes of all the replies handed out so far.
    std::uint64_t used() const { return reply_start_; }

private:
    // An array whose items are still arriving.
    struct Open {
        Reply array;
        std::size_t count = 0;
    };
    enum class Step { Value, Opened, Incomplete, Failed };

    Step read_element(Reply& value);
    std::optional<std::string_view> line(std::size_t from);
    bool fail(std::string message);
    void compact();
    std::uint64_t at(std::size_t index) const { return base_ + index; }

    // A buffer emptied only now and then, so each byte is moved a bounded
    // number of times.
    static constexpr std::size_t kCompactAt = 64u << 10;

    ReplyLimits limits_;
    std::string buffer_;
    std::uint64_t base_ = 0;         // stream offset of buffer_[0]
    std::size_t pos_ = 0;            // first byte of buffer_ not yet read
    std::size_t line_searched_ = 0;  // how far a CRLF was looked for from pos_
    std::uint64_t reply_start_ = 0;  // stream offset of the reply being read
    std::size_t reply_items_ = 0;    // array slots met in that reply
    std::vector<Open> open_;         // its unfinished arrays, outermost first
    std::string error_;
};

// The first reply in `buffer`; nothing while it is incomplete; an error when
// the bytes are not RESP2 or pass the limits.
std::expected<std::optional<Parsed>, std::string> parse_reply(std::string_view buffer, const ReplyLimits& limits = {});

// A command as the server reads it.
std::string encode_command(std::span<const std::string> args);
// Appends one argument of a command, its length and its bytes.
void append_bulk(std::string& out, std::string_view arg);

}  // namespace redis
