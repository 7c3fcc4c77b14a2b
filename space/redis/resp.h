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

// The first reply in `buffer`; nothing while it is incomplete; an error when
// the bytes are not RESP2 or pass the limits.
std::expected<std::optional<Parsed>, std::string> parse_reply(std::string_view buffer, const ReplyLimits& limits = {});

// A command as the server reads it.
std::string encode_command(std::span<const std::string> args);

}  // namespace redis
