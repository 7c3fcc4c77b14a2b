#include "space/redis/reads.h"

#include <algorithm>

#include "core/json.h"
#include "core/toml.h"
#include "space/redis/texts.h"

namespace redis {

namespace {

ReadFailure failure_of(const LinkFailure& link) { return {link, link.message}; }

// A server error as a failure: a login or unknown-command error is the link's.
ReadFailure failure_of(const Reply& error) {
    if (auto link = link_failure_of(error)) return {*link, link->message};
    return {std::nullopt, error.text};
}

ReadFailure malformed() { return {std::nullopt, "Redis sent a reply the browser doesn't understand."}; }

std::optional<std::uint64_t> size_of(const Reply& reply) {
    if (reply.kind == Reply::Kind::Integer && reply.integer >= 0) return static_cast<std::uint64_t>(reply.integer);
    return std::nullopt;
}

Command scan_command(const Scan& scan, const std::string& cursor) {
    Command command{"SCAN", cursor, "MATCH", scan.pattern, "COUNT", std::to_string(kScanCount)};
    if (scan.type) {
        command.push_back("TYPE");
        command.push_back(*scan.type);
    }
    return command;
}

// TYPE, PTTL and MEMORY USAGE of one name, its bulk string encoded once.
void append_facts(std::string& out, std::string_view name) {
    static constexpr std::string_view kType = "*2\r\n$4\r\nTYPE\r\n";
    static constexpr std::string_view kTtl = "*2\r\n$4\r\nPTTL\r\n";
    static constexpr std::string_view kUsage = "*3\r\n$6\r\nMEMORY\r\n$5\r\nUSAGE\r\n";
    out.append(kType);
    const std::size_t start = out.size();
    append_bulk(out, name);
    const std::size_t bulk = out.size() - start;
    out.append(kTtl);
    out.append(out, start, bulk);
    out.append(kUsage);
    out.append(out, start, bulk);
}

bool is_cursor(std::string_view text) {
    return !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

namespace {

// A SCAN step's reply as the list reads it: its next cursor and its names.
struct StepReply {
    std::optional<std::string> cursor;  // none: the scan is done
    std::uint64_t examined = 0;
};

std::expected<StepReply, ReadFailure> read_step(const Reply& reply) {
    if (reply.is_error()) return std::unexpected(failure_of(reply));
    if (reply.kind != Reply::Kind::Array || reply.items.size() != 2 || reply.items[0].kind != Reply::Kind::Bulk ||
        reply.items[1].kind != Reply::Kind::Array || !is_cursor(reply.items[0].text))
        return std::unexpected(malformed());
    for (const Reply& name : reply.items[1].items)
        if (name.kind != Reply::Kind::Bulk) return std::unexpected(malformed());
    StepReply step;
    if (reply.items[0].text != "0") step.cursor = reply.items[0].text;
    // COUNT is how many entries a step looks at, more or less; a step that
    // returns more names than that looked at at least as many.
    step.examined = std::max<std::uint64_t>(kScanCount, reply.items[1].items.size());
    return step;
}

std::string facts_tag(const std::string& scan_encoded) { return "facts " + scan_encoded; }

// The steps of a scan go out on the connection, one at a time, as each
// reply names the next cursor; the facts of the names each step lists go
// out on its companion, each step's under its own tag with the step's
// reply kept beside them. So a step's reply never waits in line behind
// facts, and several steps' facts keep the server busy while the browser
// takes one apart. The next step's SCAN goes out first, before this step's
// facts, so that its reply is back by the time they are sent.
std::expected<void, ReadFailure> send_step(Connection& connection, Connection& facts, const Scan& scan,
                                           const std::string& scan_encoded, Reply reply, const StepReply& step) {
    if (step.cursor) {
        const std::string next = encode_command(scan_command(scan, *step.cursor));
        if (auto sent = connection.send_ahead(next, next, 1); !sent) return std::unexpected(failure_of(sent.error()));
    }
    const std::vector<Reply>& names = reply.items[1].items;
    std::string encoded;
    encoded.reserve(names.size() * 64);
    for (const Reply& name : names) append_facts(encoded, name.text);
    const std::size_t count = names.size() * 3;
    if (auto sent = facts.send_ahead(facts_tag(scan_encoded), encoded, count, std::move(reply)); !sent)
        return std::unexpected(failure_of(sent.error()));
    return {};
}

// The reply of the step `encoded` asks: taken if it was sent ahead and
// comes next, else asked now (which drops whatever else was sent ahead).
std::expected<Reply, ReadFailure> step_reply(Connection& connection, const Scan& scan, const std::string& cursor,
                                             const std::string& encoded) {
    if (const std::string* front = connection.ahead_front(); front && *front == encoded) {
        auto taken = connection.take_ahead(encoded);
        if (!taken) return std::unexpected(failure_of(taken.error()));
        return std::move(taken->second.front());
    }
    auto asked = connection.run(scan_command(scan, cursor));
    if (!asked) return std::unexpected(failure_of(asked.error()));
    return std::move(*asked);
}

// Sends the facts of the steps after the last one whose facts are out,
// until kStepsAhead of them wait beyond the one asked for (first in line)
// or the scan reaches its end.
std::expected<void, ReadFailure> keep_ahead(Connection& connection, Connection& facts, const Scan& scan) {
    while (facts.ahead_count() <= kStepsAhead) {
        const Reply* last = facts.ahead_last_context();
        if (!last) return {};
        auto last_step = read_step(*last);
        if (!last_step || !last_step->cursor) return {};
        const std::string cursor = *last_step->cursor;
        const std::string encoded = encode_command(scan_command(scan, cursor));
        auto reply = step_reply(connection, scan, cursor, encoded);
        if (!reply) return std::unexpected(reply.error());
        // A bad reply is left for its own step to ask again and report.
        auto step = read_step(*reply);
        if (!step) return {};
        if (auto sent = send_step(connection, facts, scan, encoded, std::move(*reply), *step); !sent) return sent;
    }
    return {};
}

}  // namespace

std::expected<ScanBatch, ReadFailure> scan_batch(Connection& connection, const Scan& scan) {
    if (!is_cursor(scan.cursor)) return std::unexpected(ReadFailure{std::nullopt, "The scan lost its place: scan again."});
    auto companion = connection.companion();
    if (!companion) return std::unexpected(failure_of(companion.error()));
    Connection& facts = **companion;
    const std::string encoded = encode_command(scan_command(scan, scan.cursor));
    const std::string tag = facts_tag(encoded);

    // This step's facts: already out, or sent now. Facts sent long ago are
    // not shown as today's, and those of steps the browser no longer wants
    // are read and dropped, so that each step is given its own replies.
    std::optional<StepReply> step;
    if (const Reply* kept = facts.ahead_context(tag, std::chrono::steady_clock::now() - kAheadFresh)) {
        auto read = read_step(*kept);
        if (!read) return std::unexpected(read.error());
        step = *read;
        if (auto dropped = facts.drop_ahead_before(tag); !dropped) return std::unexpected(failure_of(dropped.error()));
    } else {
        if (auto dropped = facts.drop_ahead(); !dropped) return std::unexpected(failure_of(dropped.error()));
        auto reply = step_reply(connection, scan, scan.cursor, encoded);
        if (!reply) return std::unexpected(reply.error());
        auto read = read_step(*reply);
        if (!read) return std::unexpected(read.error());
        step = *read;
        if (auto sent = send_step(connection, facts, scan, encoded, std::move(*reply), *step); !sent)
            return std::unexpected(sent.error());
    }

    // A few steps ahead, bounded: their facts go out before this step's are
    // read, so the server is never left waiting while these are taken apart.
    if (auto kept = keep_ahead(connection, facts, scan); !kept) return std::unexpected(kept.error());

    auto taken = facts.take_ahead(tag);
    if (!taken) return std::unexpected(failure_of(taken.error()));
    // The facts' link is kept only while a scan goes on.
    if (!step->cursor && facts.ahead_count() == 0) connection.close_companion();
    std::vector<Reply>& names = taken->first.items[1].items;
    const std::vector<Reply>& replies = taken->second;
    ScanBatch batch;
    batch.generation = scan.generation;
    batch.cursor = step->cursor;
    batch.examined = step->examined;
    batch.keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Reply& type = replies[i * 3];
        const Reply& ttl = replies[i * 3 + 1];
        const Reply& size = replies[i * 3 + 2];
        if (type.is_error()) return std::unexpected(failure_of(type));
        if (type.text == "none" || (ttl.kind == Reply::Kind::Integer && ttl.integer == -2)) continue;  // gone since
        KeyRow& row = batch.keys.emplace_back();
        // Names are kept as the bytes they are, text or not: the list shows
        // them escaped and reads them back by these bytes.
        row.name = std::move(names[i].text);
        row.type = KeyType::from_name(type.text);
        row.ttl_ms = ttl.kind == Reply::Kind::Integer ? ttl.integer : -1;
        row.size = size_of(size);
    }
    return batch;
}

namespace {

Command length_command(const KeyType& type, const std::string& name) {
    switch (type.kind) {
        case KeyType::Kind::String: return {"STRLEN", name};
        case KeyType::Kind::List: return {"LLEN", name};
        case KeyType::Kind::Set: return {"SCARD", name};
        case KeyType::Kind::Zset: return {"ZCARD", name};
        case KeyType::Kind::Hash: return {"HLEN", name};
        case KeyType::Kind::Stream: return {"XLEN", name};
        case KeyType::Kind::Other: break;
    }
    return {"EXISTS", name};
}

std::string note_of_rows(std::uint64_t shown, std::uint64_t total) {
    return "The first " + number_text(shown) + " of " + number_text(total) + " shown.";
}

// Reads the value's part that `read` asks for into `detail`.
std::expected<void, ReadFailure> read_part(Connection& connection, const ReadKey& read, KeyDetail& detail) {
    const std::string& name = read.name;
    const std::uint64_t offset =
        read.continuation && std::holds_alternative<std::uint64_t>(*read.continuation) ? std::get<std::uint64_t>(*read.continuation) : 0;
    const std::string cursor =
        read.continuation && std::holds_alternative<std::string>(*read.continuation) ? std::get<std::string>(*read.continuation) : "";
    const std::string rows_end = std::to_string(offset + kRowsPerRead - 1);

    Command command;
    switch (detail.type.kind) {
        case KeyType::Kind::String: command = {"GETRANGE", name, std::to_string(offset), std::to_string(offset + kTextPerRead - 1)}; break;
        case KeyType::Kind::List: command = {"LRANGE", name, std::to_string(offset), rows_end}; break;
        case KeyType::Kind::Zset: command = {"ZRANGE", name, std::to_string(offset), rows_end, "WITHSCORES"}; break;
        case KeyType::Kind::Set:
            if (!cursor.empty() && !is_cursor(cursor)) return std::unexpected(malformed());
            command = {"SSCAN", name, cursor.empty() ? "0" : cursor, "COUNT", std::to_string(kRowsPerRead)};
            break;
        case KeyType::Kind::Hash:
            if (!cursor.empty() && !is_cursor(cursor)) return std::unexpected(malformed());
            command = {"HSCAN", name, cursor.empty() ? "0" : cursor, "COUNT", std::to_string(kRowsPerRead)};
            break;
        case KeyType::Kind::Stream: command = {"XRANGE", name, cursor.empty() ? "-" : cursor, "+", "COUNT", std::to_string(kRowsPerRead)}; break;
        case KeyType::Kind::Other:
            detail.value = EmptyValue{};
            detail.note = "The browser can't show a value of type " + detail.type.other.text() + ".";
            return {};
    }
    auto reply = connection.run(command);
    if (!reply) return std::unexpected(failure_of(reply.error()));
    if (reply->is_error()) return std::unexpected(failure_of(*reply));

    const std::uint64_t shown_before = read.shown;
    RowsValue rows;
    switch (detail.type.kind) {
        case KeyType::Kind::String: {
            if (reply->kind != Reply::Kind::Bulk) return std::unexpected(malformed());
            std::string text = std::move(reply->text);
            const bool cut = offset + text.size() < detail.length;
            // A part that ends inside a character ends before it, so that the next part starts on one.
            bool utf8 = core::is_utf8(text);
            for (std::size_t drop = 1; !utf8 && cut && drop <= 3 && drop < text.size(); ++drop) {
                if (core::is_utf8(std::string_view(text).substr(0, text.size() - drop))) {
                    text.resize(text.size() - drop);
                    utf8 = true;
                }
            }
            const std::uint64_t end = offset + text.size();
            if (end < detail.length) {
                detail.continuation = std::uint64_t{end};
                detail.note = "The first " + size_text(end) + " of " + size_text(detail.length) + " shown.";
            }
            if (utf8) {
                const bool whole = offset == 0 && !detail.continuation;
                const bool json = whole && (text.starts_with('{') || text.starts_with('[')) && core::json_parse(text).has_value();
                detail.value = TextValue{std::move(text), json};
            } else {
                detail.value = HexValue{std::move(text)};
            }
            return {};
        }
        case KeyType::Kind::List: {
            rows.titles = {"#", "Value"};
            if (reply->kind != Reply::Kind::Array) return std::unexpected(malformed());
            std::uint64_t index = offset;
            for (const Reply& item : reply->items) rows.rows.emplace_back(std::to_string(index++), shown_bytes(item.text));
            if (index < detail.length) detail.continuation = std::uint64_t{index};
            break;
        }
        case KeyType::Kind::Zset: {
            rows.titles = {"Member", "Score"};
            if (reply->kind != Reply::Kind::Array || reply->items.size() % 2) return std::unexpected(malformed());
            for (std::size_t i = 0; i + 1 < reply->items.size(); i += 2)
                rows.rows.emplace_back(shown_bytes(reply->items[i].text), reply->items[i + 1].text);
            const std::uint64_t end = offset + reply->items.size() / 2;
            if (end < detail.length) detail.continuation = std::uint64_t{end};
            break;
        }
        case KeyType::Kind::Set:
        case KeyType::Kind::Hash: {
            const bool hash = detail.type.kind == KeyType::Kind::Hash;
            rows.titles = hash ? std::pair<std::string, std::string>{"Field", "Value"} : std::pair<std::string, std::string>{"#", "Member"};
            if (reply->kind != Reply::Kind::Array || reply->items.size() != 2 || reply->items[1].kind != Reply::Kind::Array ||
                !is_cursor(reply->items[0].text))
                return std::unexpected(malformed());
            const auto& items = reply->items[1].items;
            if (hash) {
                for (std::size_t i = 0; i + 1 < items.size(); i += 2)
                    rows.rows.emplace_back(shown_bytes(items[i].text), shown_bytes(items[i + 1].text));
            } else {
                std::uint64_t index = shown_before;
                for (const Reply& item : items) rows.rows.emplace_back(std::to_string(++index), shown_bytes(item.text));
            }
            if (reply->items[0].text != "0") detail.continuation = reply->items[0].text;
            break;
        }
        case KeyType::Kind::Stream: {
            rows.titles = {"ID", "Fields"};
            if (reply->kind != Reply::Kind::Array) return std::unexpected(malformed());
            std::string last;
            for (const Reply& entry : reply->items) {
                if (entry.kind != Reply::Kind::Array || entry.items.size() != 2) return std::unexpected(malformed());
                std::string fields;
                const auto& pairs = entry.items[1].items;
                for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
                    if (!fields.empty()) fields += "  ";
                    fields += shown_bytes(pairs[i].text) + "=" + shown_bytes(pairs[i + 1].text);
                }
                last = entry.items[0].text;
                rows.rows.emplace_back(last, std::move(fields));
            }
            if (!last.empty() && shown_before + rows.rows.size() < detail.length) detail.continuation = "(" + last;
            break;
        }
        case KeyType::Kind::Other: break;
    }
    const std::uint64_t shown = shown_before + rows.rows.size();
    if (detail.continuation) detail.note = note_of_rows(shown, detail.length);
    if (shown == 0 && !detail.continuation) detail.value = EmptyValue{};
    else detail.value = std::move(rows);
    return {};
}

}  // namespace

std::expected<KeyRead, ReadFailure> read_value(Connection& connection, const ReadKey& read) {
    auto type = connection.run(Command{"TYPE", read.name});
    if (!type) return std::unexpected(failure_of(type.error()));
    if (type->is_error()) return std::unexpected(failure_of(*type));
    if (type->text == "none") return std::unexpected(ReadFailure{std::nullopt, "The key is gone: it expired or was removed."});

    KeyRead result;
    result.generation = read.generation;
    result.more = read.continuation.has_value();
    KeyDetail& detail = result.detail;
    detail.name = read.name;
    detail.type = KeyType::from_name(type->text);
    auto facts = connection.run(std::vector<Command>{{"PTTL", read.name},
                                                     {"MEMORY", "USAGE", read.name},
                                                     {"OBJECT", "ENCODING", read.name},
                                                     length_command(detail.type, read.name)});
    if (!facts) return std::unexpected(failure_of(facts.error()));
    const Reply& ttl = (*facts)[0];
    if (ttl.is_error()) return std::unexpected(failure_of(ttl));
    detail.ttl_ms = ttl.kind == Reply::Kind::Integer ? ttl.integer : -1;
    detail.size = size_of((*facts)[1]);
    if ((*facts)[2].kind == Reply::Kind::Bulk) detail.encoding = (*facts)[2].text;
    if (const Reply& length = (*facts)[3]; length.kind == Reply::Kind::Integer && length.integer >= 0 &&
                                            detail.type.kind != KeyType::Kind::Other)
        detail.length = static_cast<std::uint64_t>(length.integer);
    if (auto part = read_part(connection, read, detail); !part) return std::unexpected(part.error());
    return result;
}

}  // namespace redis
