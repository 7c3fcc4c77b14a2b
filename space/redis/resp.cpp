/*
 * Reads server replies from a byte buffer that may end anywhere, and writes commands in the same
 * length-prefixed form. next() takes one element at a time through read_element() and line();
 * arrays still waiting for items stay on open_, so a reply can resume at a later call. Positions
 * in buffer_ shift when compact() drops read bytes, so the size of a reply is measured with at()
 * and reply_start_. The first error stays in error_ and ends the reading for good.
 */
#include "space/redis/resp.h"

#include <algorithm>
#include <charconv>

namespace redis {

namespace {

// The whole text must be one number in range: "-1" gives -1, while "12a", an empty text and an
// overflowing value give nothing.
std::optional<std::int64_t> number_of(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

bool ReplyReader::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// A line from `from` up to its CRLF, which it passes; nothing when
// incomplete or too long (then error_ is set).
std::optional<std::string_view> ReplyReader::line(std::size_t from) {
    // A CRLF may straddle the last feed, so the search backs up one byte.
    const std::size_t search = std::max(from, line_searched_ > 0 ? line_searched_ - 1 : from);
    // After "+OK\r" the searched mark is 4, so the next search starts at 3 and finds the CRLF once
    // "\n" arrives.
    const std::size_t end = buffer_.find("\r\n", search);
    if (end == std::string::npos) {
        line_searched_ = buffer_.size();
        // The limit holds for an unfinished line too, or a line without an end could grow the
        // buffer unchecked.
        if (buffer_.size() - from > ReplyLimits::kMaxLine) fail("A reply line is too long");
        return std::nullopt;
    }
    if (end - from > ReplyLimits::kMaxLine) {
        fail("A reply line is too long");
        return std::nullopt;
    }
    pos_ = end + 2;
    line_searched_ = 0;
    // A view into buffer_, good only until the buffer changes; read_element() copies what it
    // keeps.
    return std::string_view(buffer_).substr(from, end - from);
}

ReplyReader::Step ReplyReader::read_element(Reply& value) {
    if (pos_ >= buffer_.size()) return Step::Incomplete;
    const std::size_t start = pos_;
    const char kind = buffer_[start];
    auto text = line(start + 1);
    // line() returns nothing in both cases; only error_ tells a short buffer from a failure.
    if (!text) return error_.empty() ? Step::Incomplete : Step::Failed;
    auto number = [&]() -> std::optional<std::int64_t> {
        auto n = number_of(*text);
        if (!n) fail("The server sent a malformed number");
        return n;
    };
    switch (kind) {
        case '+': value.kind = Reply::Kind::Simple; value.text = *text; return Step::Value;
        case '-': value.kind = Reply::Kind::Error; value.text = *text; return Step::Value;
        case ':': {
            auto n = number();
            if (!n) return Step::Failed;
            value.kind = Reply::Kind::Integer;
            value.integer = *n;
            return Step::Value;
        }
        case '$': {
            auto n = number();
            if (!n) return Step::Failed;
            if (*n == -1) { value.kind = Reply::Kind::Nil; return Step::Value; }
            if (*n < 0 || static_cast<std::uint64_t>(*n) > ReplyLimits::kMaxBulk) {
                fail("The server sent a string past the size limit");
                return Step::Failed;
            }
            const std::size_t size = static_cast<std::size_t>(*n);
            // Counts the announced length before the body arrives, so an oversized reply is
            // refused without buffering it.
            if (at(pos_) - reply_start_ + size > limits_.max_total) {
                fail("The server's reply is too large");
                return Step::Failed;
            }
            // The two extra bytes are the closing CRLF. For "$5\r\nhello\r\n" the body starts at
            // 4, seven bytes must be there, and pos_ ends at 11.
            if (buffer_.size() - pos_ < size + 2) {
                // The header is read again once the body is here; it is short.
                pos_ = start;
                return Step::Incomplete;
            }
            if (buffer_.compare(pos_ + size, 2, "\r\n") != 0) {
                fail("The server sent a malformed string");
                return Step::Failed;
            }
            value.kind = Reply::Kind::Bulk;
            value.text = buffer_.substr(pos_, size);
            pos_ += size + 2;
            return Step::Value;
        }
        case '*': {
            auto n = number();
            if (!n) return Step::Failed;
            if (*n == -1) { value.kind = Reply::Kind::Nil; return Step::Value; }
            if (*n < 0 || static_cast<std::uint64_t>(*n) > ReplyLimits::kMaxItems) {
                fail("The server sent a list past the size limit");
                return Step::Failed;
            }
            if (open_.size() >= ReplyLimits::kMaxDepth) {
                fail("The server's reply is nested too deeply");
                return Step::Failed;
            }
            // Sums the items of all arrays in one reply: a list of two lists of three counts 2 + 3
            // + 3 = 8. Nesting thus can't get round the item limit.
            reply_items_ += static_cast<std::size_t>(*n);
            if (reply_items_ > ReplyLimits::kMaxItems) {
                fail("The server sent a list past the size limit");
                return Step::Failed;
            }
            value.kind = Reply::Kind::Array;
            // An empty array is finished at once; on open_ it would wait for an item that never
            // comes.
            if (*n == 0) return Step::Value;
            // Each item takes at least three bytes: no reservation past what has arrived.
            value.items.reserve(std::min<std::size_t>(static_cast<std::size_t>(*n), (buffer_.size() - pos_) / 3 + 1));
            open_.push_back({std::move(value), static_cast<std::size_t>(*n)});
            return Step::Opened;
        }
        default:
            fail("The server's reply is not understood");
            return Step::Failed;
    }
}

void ReplyReader::compact() {
    // Erasing moves the unread rest to the front, so it waits until at least half the buffer has
    // been read, which keeps the moving in proportion to the reading.
    if (pos_ < kCompactAt || pos_ < buffer_.size() / 2) return;
    buffer_.erase(0, pos_);
    // base_ grows by what pos_ loses, so offsets from at() stay the same across the erasure.
    base_ += pos_;
    pos_ = 0;
    line_searched_ = 0;
}

// Gives a whole reply, an empty optional when more bytes are needed, or the error, which each
// later call repeats.
std::expected<std::optional<Reply>, std::string> ReplyReader::next() {
    while (error_.empty()) {
        Reply value;
        const Step step = read_element(value);
        if (step == Step::Failed) break;
        if (step == Step::Incomplete) {
            // Bytes not yet parsed count as well, so an unfinished reply can't outgrow the limit.
            if (at(buffer_.size()) - reply_start_ > limits_.max_total) {
                fail("The server's reply is too large");
                break;
            }
            compact();
            return std::nullopt;
        }
        if (step == Step::Opened) continue;
        // A finished value fills its array's slot, which may finish that array too.
        while (!open_.empty()) {
            // For "*2\r\n*1\r\n:7\r\n:8\r\n", 7 completes the inner array, which moves into the
            // outer one as its first item; 8 then completes the outer one and leaves open_ empty.
            Open& parent = open_.back();
            parent.array.items.push_back(std::move(value));
            if (parent.array.items.size() < parent.count) break;
            // Moved out before the pop, which destroys the entry that parent refers to.
            value = std::move(parent.array);
            open_.pop_back();
        }
        if (!open_.empty()) continue;
        reply_start_ = at(pos_);
        reply_items_ = 0;
        compact();
        return value;
    }
    return std::unexpected(error_);
}

// Takes one reply from the front of the buffer with a reader of its own, so an incomplete reply is
// parsed from its start again at the next call.
std::expected<std::optional<Parsed>, std::string> parse_reply(std::string_view buffer, const ReplyLimits& limits) {
    ReplyReader reader(limits);
    reader.feed(buffer);
    auto reply = reader.next();
    if (!reply) return std::unexpected(reply.error());
    if (!*reply) return std::nullopt;
    return Parsed{std::move(**reply), static_cast<std::size_t>(reader.used())};
}

namespace {

void append_count(std::string& out, char kind, std::size_t count) {
    char digits[24];
    digits[0] = kind;
    // The limit keeps two bytes back for the CRLF; a 64-bit count needs at most 20 digits, which
    // fit.
    const auto end = std::to_chars(digits + 1, digits + sizeof digits - 2, count).ptr;
    end[0] = '\r';
    end[1] = '\n';
    out.append(digits, static_cast<std::size_t>(end + 2 - digits));
}

}  // namespace

void append_bulk(std::string& out, std::string_view arg) {
    // The length is in bytes, so the argument may itself hold a CRLF or a zero byte and needs no
    // escaping.
    append_count(out, '$', arg.size());
    out.append(arg);
    out.append("\r\n", 2);
}

namespace {

template <typename Args>
void append_args(std::string& out, const Args& args) {
    append_count(out, '*', args.size());
    for (std::string_view arg : args) append_bulk(out, arg);
}

}  // namespace

// {"GET", "a"} becomes "*2\r\n$3\r\nGET\r\n$1\r\na\r\n".
std::string encode_command(std::span<const std::string> args) {
    std::string out;
    append_args(out, args);
    return out;
}

}  // namespace redis
