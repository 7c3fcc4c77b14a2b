/*
 * Builds the protocol messages a client sends and takes apart the ones a server sends back. An
 * outgoing body is made first and then framed by with_type() or without_type(), since the length
 * in front is known only once the body is complete. Incoming bytes enter through
 * MessageReader::feed(), leave next() as whole messages, and their bodies go to the parse_
 * functions, which read them through Body. Those accept a body only when it is used up exactly,
 * and otherwise return one common error text. A MessageReader keeps its unread bytes between
 * calls; the parsers keep nothing.
 */
#include "space/db/helper/message.h"

#include <charconv>

#include "space/db/helper/rowbudget.h"

namespace dbhelper::pg {

namespace {

constexpr std::string_view kBroken = "The server sent a message that could not be read.";

// Writes the highest byte first, whatever the machine's own byte order: 196608 (0x00030000) goes
// out as 00 03 00 00.
void put32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xff));
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xff));
}
void put_cstring(std::string& out, std::string_view text) {
    out.append(text);
    out.push_back('\0');
}

// A message with its type byte and length, the body already made.
std::string with_type(char type, std::string_view body) {
    // The length counts its own four bytes but not the type byte, so an empty body gives 4 and
    // sync() is five bytes in all.
    std::string out;
    out.push_back(type);
    put32(out, static_cast<std::uint32_t>(body.size() + 4));
    out.append(body);
    return out;
}

// For the messages that open a connection, which the protocol sends without a type byte;
// ssl_request() comes to eight bytes with a length of 8.
std::string without_type(std::string_view body) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(body.size() + 4));
    out.append(body);
    return out;
}

// Reads a message body; any read past its end makes ok() false.
class Body {
public:
    // Holds a view only: the bytes must outlive the Body and every view read from it. A failed
    // read sticks, and later ones return 0 or an empty view, so a parser can read a whole layout
    // and check once at the end.
    explicit Body(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool at_end() const { return ok_ && at_ == bytes_.size(); }
    // No read moves at_ past the end, so the subtraction cannot wrap.
    std::size_t left() const { return bytes_.size() - at_; }
    std::int32_t i32() {
        if (!ok_ || left() < 4) return fail(), 0;
        std::uint32_t v = 0;
        // Without the unsigned cast, a byte of 0x80 or more would be sign-extended over the bytes
        // already read where char is signed. The bytes ff ff ff ff come back as -1.
        for (int i = 0; i < 4; ++i) v = v << 8 | std::uint8_t(bytes_[at_ + i]);
        at_ += 4;
        return static_cast<std::int32_t>(v);
    }
    std::int16_t i16() {
        if (!ok_ || left() < 2) return fail(), 0;
        const auto v = static_cast<std::uint16_t>(std::uint8_t(bytes_[at_]) << 8 | std::uint8_t(bytes_[at_ + 1]));
        at_ += 2;
        return static_cast<std::int16_t>(v);
    }
    std::string_view cstring() {
        if (!ok_) return {};
        const std::size_t end = bytes_.find('\0', at_);
        // Text without its closing NUL is a failure, not a string that runs to the end of the
        // body.
        if (end == std::string_view::npos) return fail(), std::string_view();
        const std::string_view text = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        return text;
    }
    std::string_view bytes(std::size_t n) {
        if (!ok_ || left() < n) return fail(), std::string_view();
        const std::string_view text = bytes_.substr(at_, n);
        at_ += n;
        return text;
    }
    std::string_view rest() {
        const std::string_view text = ok_ ? bytes_.substr(at_) : std::string_view();
        at_ = bytes_.size();
        return text;
    }
    void fail() { ok_ = false; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::unexpected<std::string> broken() { return std::unexpected(std::string(kBroken)); }

}  // namespace

std::string startup(std::string_view user, std::string_view database) {
    std::string body;
    put32(body, 196608);  // protocol 3.0
    put_cstring(body, "user");
    put_cstring(body, user);
    put_cstring(body, "database");
    put_cstring(body, database);
    put_cstring(body, "application_name");
    put_cstring(body, "tessaloo");
    put_cstring(body, "client_encoding");
    put_cstring(body, "UTF8");
    // An empty name where the next setting would start ends the list.
    body.push_back('\0');
    return without_type(body);
}

std::string ssl_request() {
    std::string body;
    // Takes the place of the protocol version in startup(), which is how the server tells the two
    // requests apart.
    put32(body, 80877103);
    return without_type(body);
}

std::string cancel_request(std::int32_t process, std::int32_t secret) {
    std::string body;
    put32(body, 80877102);
    put32(body, static_cast<std::uint32_t>(process));
    put32(body, static_cast<std::uint32_t>(secret));
    return without_type(body);
}

std::string password(std::string_view text) {
    std::string body;
    put_cstring(body, text);
    return with_type('p', body);
}

std::string sasl_initial(std::string_view mechanism, std::string_view data) {
    std::string body;
    put_cstring(body, mechanism);
    // The data has its length in front and no closing NUL, unlike the mechanism name; in
    // sasl_response() it fills the whole body and needs neither.
    put32(body, static_cast<std::uint32_t>(data.size()));
    body.append(data);
    return with_type('p', body);
}

std::string sasl_response(std::string_view data) { return with_type('p', data); }

std::string query(std::string_view sql) {
    std::string body;
    put_cstring(body, sql);
    return with_type('Q', body);
}

std::string parse(std::string_view sql, const std::vector<std::uint32_t>& types) {
    std::string body;
    put_cstring(body, "");
    put_cstring(body, sql);
    put16(body, static_cast<std::uint16_t>(types.size()));
    for (std::uint32_t type : types) put32(body, type);
    return with_type('P', body);
}

std::string bind(const std::vector<std::optional<std::string>>& parameters) {
    std::string body;
    put_cstring(body, "");
    put_cstring(body, "");
    put16(body, 0);  // every parameter as text
    put16(body, static_cast<std::uint16_t>(parameters.size()));
    for (const auto& p : parameters) {
        if (!p) {
            // Length -1 marks NULL and no bytes follow it; an empty string goes out with length 0,
            // so the two stay distinct.
            put32(body, 0xffffffffu);
            continue;
        }
        put32(body, static_cast<std::uint32_t>(p->size()));
        body.append(*p);
    }
    put16(body, 0);  // every result column as text
    return with_type('B', body);
}

// The explicit size keeps the NUL, which is the empty name of the unnamed portal; from the literal
// alone the string would stop before it.
std::string describe_portal() { return with_type('D', std::string("P\0", 2)); }

std::string describe_statement() { return with_type('D', std::string("S\0", 2)); }

std::string execute(std::uint32_t max_rows) {
    std::string body;
    put_cstring(body, "");
    put32(body, max_rows);
    return with_type('E', body);
}

std::string sync() { return with_type('S', ""); }

std::string copy_fail(std::string_view reason) {
    std::string body;
    put_cstring(body, reason);
    return with_type('f', body);
}
std::string terminate() { return with_type('X', ""); }

void MessageReader::feed(std::string_view bytes) {
    // After a bad length nobody knows where the next message starts, so further bytes are useless.
    if (broken_) return;
    // Messages already handed out are erased only once they fill at least half the buffer; erasing
    // after each one would move the remaining bytes every time.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::expected<std::optional<Message>, std::string> MessageReader::next() {
    if (broken_) return broken();
    const std::size_t have = buffer_.size() - start_;
    // Type byte and length together make five bytes; with fewer, the empty optional tells the
    // caller to feed more.
    if (have < 5) return std::optional<Message>();
    std::uint32_t length = 0;
    for (int i = 1; i <= 4; ++i) length = length << 8 | std::uint8_t(buffer_[start_ + i]);
    // A length under 4 does not cover itself, and length - 4 below would wrap. Either refusal is
    // final: this call gives its reason, later ones the general message.
    if (length < 4 || length > max_message_bytes) {
        broken_ = true;
        buffer_.clear();
        start_ = 0;
        if (length > max_message_bytes) return std::unexpected(std::string(kAnswerTooLarge));
        return broken();
    }
    // With type 'Z' and length 5, six bytes must be there: the one-byte body sits at offset 5, and
    // start_ moves on by 6.
    if (have < 1 + std::size_t(length)) return std::optional<Message>();
    Message message;
    message.type = buffer_[start_];
    message.body = buffer_.substr(start_ + 5, length - 4);
    start_ += 1 + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return std::optional<Message>(std::move(message));
}

std::expected<Notice, std::string> parse_notice(std::string_view bytes) {
    Body body(bytes);
    Notice notice;
    std::string_view severity_v;
    // Each field is a kind byte and a NUL-ended value, and a zero kind byte ends the list. A body
    // that stops without that zero fails the one-byte read and is refused after the loop.
    while (body.ok()) {
        const std::string_view kind = body.bytes(1);
        if (!body.ok()) break;
        if (kind[0] == '\0') break;
        const std::string_view value = body.cstring();
        switch (kind[0]) {
            case 'S': notice.severity = std::string(value); break;
            case 'V': severity_v = value; break;
            case 'C': notice.code = std::string(value); break;
            case 'M': notice.message = std::string(value); break;
            case 'D': notice.detail = std::string(value); break;
            case 'H': notice.hint = std::string(value); break;
            case 'P': {
                std::uint32_t position = 0;
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), position);
                // A position that is not wholly digits or does not fit is left out; the notice
                // itself still stands.
                if (ec == std::errc() && end == value.data() + value.size()) notice.position = position;
                break;
            }
            default: break;  // other fields are not shown
        }
    }
    if (!body.at_end()) return broken();
    // The unlocalised severity steps in only when the localised one is absent or empty.
    if (notice.severity.empty()) notice.severity = std::string(severity_v);
    return notice;
}

std::expected<std::vector<Field>, std::string> parse_row_description(std::string_view bytes) {
    Body body(bytes);
    const std::int16_t count = body.i16();
    if (count < 0) return broken();
    std::vector<Field> fields;
    // The values not kept must still be read, in this order, to reach the next field: 18 bytes
    // follow each name.
    for (int i = 0; i < count && body.ok(); ++i) {
        Field field;
        field.name = std::string(body.cstring());
        body.i32();  // table oid
        body.i16();  // column number
        field.type = static_cast<std::uint32_t>(body.i32());
        body.i16();  // type size
        body.i32();  // type modifier
        body.i16();  // format
        fields.push_back(std::move(field));
    }
    // Also catches an empty body, whose count reads as 0, and a last field left half filled by a
    // failed read.
    if (!body.at_end()) return broken();
    return fields;
}

std::expected<std::vector<std::optional<std::string>>, std::string> parse_data_row(std::string_view bytes) {
    Body body(bytes);
    const std::int16_t count = body.i16();
    if (count < 0) return broken();
    std::vector<std::optional<std::string>> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count && body.ok(); ++i) {
        const std::int32_t length = body.i32();
        if (length == -1) {
            cells.emplace_back();
            continue;
        }
        // Must come before the cast, which would turn a negative length into a huge one. Length 0
        // passes and gives an empty cell, not a NULL.
        if (length < 0) return broken();
        const std::string_view cell = body.bytes(static_cast<std::size_t>(length));
        cells.emplace_back(std::string(cell));
    }
    if (!body.at_end()) return broken();
    return cells;
}

std::expected<Authentication, std::string> parse_authentication(std::string_view bytes) {
    Body body(bytes);
    Authentication auth;
    auth.code = body.i32();
    auth.data = std::string(body.rest());
    if (!body.ok()) return broken();
    // The MD5 salt is exactly four bytes.
    if (auth.code == 5 && auth.data.size() != 4) return broken();
    return auth;
}

std::vector<std::string> sasl_mechanisms(std::string_view data) {
    std::vector<std::string> names;
    Body body(data);
    // The list ends at an empty name or at the end of the data; a last name without its NUL is
    // dropped, and the names before it are kept.
    while (body.ok() && body.left() > 0) {
        const std::string_view name = body.cstring();
        if (!body.ok() || name.empty()) break;
        names.emplace_back(name);
    }
    return names;
}

std::expected<std::vector<std::uint32_t>, std::string> parse_parameter_description(std::string_view bytes) {
    Body body(bytes);
    const std::int16_t count = body.i16();
    if (count < 0) return broken();
    std::vector<std::uint32_t> types;
    for (int i = 0; i < count && body.ok(); ++i) types.push_back(static_cast<std::uint32_t>(body.i32()));
    if (!body.at_end()) return broken();
    return types;
}

std::expected<BackendKey, std::string> parse_backend_key(std::string_view bytes) {
    Body body(bytes);
    BackendKey key;
    key.process = body.i32();
    key.secret = body.i32();
    if (!body.at_end()) return broken();
    return key;
}

std::expected<std::pair<std::string, std::string>, std::string> parse_parameter_status(std::string_view bytes) {
    Body body(bytes);
    std::string name(body.cstring());
    std::string value(body.cstring());
    if (!body.at_end()) return broken();
    return std::pair(std::move(name), std::move(value));
}

std::expected<std::string, std::string> parse_command_complete(std::string_view bytes) {
    Body body(bytes);
    std::string tag(body.cstring());
    if (!body.at_end()) return broken();
    return tag;
}

// Only the part after the last space counts, and it must be a number throughout: "SELECT 5" gives
// 5, while "BEGIN", "CREATE TABLE" and a number too large for 64 bits give 0.
std::uint64_t tag_count(std::string_view tag) {
    const std::size_t space = tag.rfind(' ');
    if (space == std::string_view::npos) return 0;
    const std::string_view last = tag.substr(space + 1);
    std::uint64_t count = 0;
    const auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), count);
    return ec == std::errc() && end == last.data() + last.size() ? count : 0;
}

}  // namespace dbhelper::pg
