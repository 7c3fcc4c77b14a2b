#include "space/redis/resp.h"

#include <charconv>

namespace redis {

namespace {

struct Reader {
    std::string_view buffer;
    const ReplyLimits& limits;
    std::size_t pos = 0;
    std::size_t items = 0;  // array slots met so far, for the total bound
    std::string error;

    // A line without its CRLF; nothing when incomplete or on an error.
    std::optional<std::string_view> line() {
        const std::size_t end = buffer.find("\r\n", pos);
        if (end == std::string_view::npos) {
            if (buffer.size() - pos > ReplyLimits::kMaxLine) error = "A reply line is too long";
            return std::nullopt;
        }
        if (end - pos > ReplyLimits::kMaxLine) {
            error = "A reply line is too long";
            return std::nullopt;
        }
        std::string_view text = buffer.substr(pos, end - pos);
        pos = end + 2;
        return text;
    }

    std::optional<std::int64_t> number(std::string_view text) {
        std::int64_t value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            error = "The server sent a malformed number";
            return std::nullopt;
        }
        return value;
    }

    // false: incomplete or an error (then `error` is set).
    bool read(Reply& out, std::size_t depth) {
        if (pos >= buffer.size()) return false;
        const char kind = buffer[pos++];
        auto text = line();
        if (!text) return false;
        switch (kind) {
            case '+': out.kind = Reply::Kind::Simple; out.text = *text; return true;
            case '-': out.kind = Reply::Kind::Error; out.text = *text; return true;
            case ':': {
                auto n = number(*text);
                if (!n) return false;
                out.kind = Reply::Kind::Integer;
                out.integer = *n;
                return true;
            }
            case '$': {
                auto n = number(*text);
                if (!n) return false;
                if (*n == -1) { out.kind = Reply::Kind::Nil; return true; }
                if (*n < 0 || static_cast<std::uint64_t>(*n) > ReplyLimits::kMaxBulk) {
                    error = "The server sent a string past the size limit";
                    return false;
                }
                const std::size_t size = static_cast<std::size_t>(*n);
                if (pos + size > limits.max_total) {
                    error = "The server's reply is too large";
                    return false;
                }
                if (buffer.size() - pos < size + 2) return false;
                if (buffer.substr(pos + size, 2) != "\r\n") {
                    error = "The server sent a malformed string";
                    return false;
                }
                out.kind = Reply::Kind::Bulk;
                out.text = buffer.substr(pos, size);
                pos += size + 2;
                return true;
            }
            case '*': {
                auto n = number(*text);
                if (!n) return false;
                if (*n == -1) { out.kind = Reply::Kind::Nil; return true; }
                if (*n < 0 || static_cast<std::uint64_t>(*n) > ReplyLimits::kMaxItems) {
                    error = "The server sent a list past the size limit";
                    return false;
                }
                if (depth >= ReplyLimits::kMaxDepth) {
                    error = "The server's reply is nested too deeply";
                    return false;
                }
                items += static_cast<std::size_t>(*n);
                if (items > ReplyLimits::kMaxItems) {
                    error = "The server sent a list past the size limit";
                    return false;
                }
                out.kind = Reply::Kind::Array;
                // Each item takes at least three bytes: no reservation past what could arrive.
                out.items.reserve(std::min<std::size_t>(static_cast<std::size_t>(*n), (buffer.size() - pos) / 3 + 1));
                for (std::int64_t i = 0; i < *n; ++i) {
                    Reply item;
                    if (!read(item, depth + 1)) return false;
                    out.items.push_back(std::move(item));
                }
                return true;
            }
            default:
                error = "The server's reply is not understood";
                return false;
        }
    }
};

}  // namespace

std::expected<std::optional<Parsed>, std::string> parse_reply(std::string_view buffer, const ReplyLimits& limits) {
    Reader reader{buffer, limits, 0, 0, {}};
    Parsed parsed;
    if (!reader.read(parsed.reply, 0)) {
        if (!reader.error.empty()) return std::unexpected(reader.error);
        if (buffer.size() > limits.max_total) return std::unexpected("The server's reply is too large");
        return std::nullopt;
    }
    parsed.used = reader.pos;
    return parsed;
}

std::string encode_command(std::span<const std::string> args) {
    std::string out = "*" + std::to_string(args.size()) + "\r\n";
    for (const std::string& arg : args) {
        out += "$" + std::to_string(arg.size()) + "\r\n";
        out += arg;
        out += "\r\n";
    }
    return out;
}

}  // namespace redis
