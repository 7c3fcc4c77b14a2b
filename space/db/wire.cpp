/*
 * Turns Answer values into bytes and back, and cuts a byte stream into length-prefixed frames. On
 * the sending side encode_answer writes tag, request id and body, and frame puts the length before
 * them; on the receiving side FrameReader gathers the pieces and hands whole payloads to
 * decode_answer. The bytes carry no field names, so each put function has a get function that must
 * take the same fields in the same order. Read errors are not handled field by field: they stay in
 * the ByteReader, and decode_answer judges them once at the end.
 */
#include "space/db/wire.h"

#include <cstring>
#include <type_traits>

#include "space/db/bytes.h"

namespace db {

namespace {

// Used for outgoing payloads in frame and for incoming lengths in FrameReader. The 64 is written
// out by hand, so it has to change together with max_frame_bytes.
constexpr std::string_view kTooLarge = "A message of more than 64 MiB cannot be passed between the workspace and its database helper.";

// A flag goes first and the number follows only when there is one, so an absent value stays
// distinct from 0.
void put_optional_u32(ByteWriter& out, const std::optional<std::uint32_t>& value) {
    out.flag(value.has_value());
    if (value) out.u32(*value);
}

void put_optional_u64(ByteWriter& out, const std::optional<std::uint64_t>& value) {
    out.flag(value.has_value());
    if (value) out.u64(*value);
}

// With the flag off no number was written; reading one anyway would eat the bytes of the next
// field.
std::optional<std::uint32_t> get_optional_u32(ByteReader& in) {
    if (!in.flag()) return std::nullopt;
    return in.u32();
}

std::optional<std::uint64_t> get_optional_u64(ByteReader& in) {
    if (!in.flag()) return std::nullopt;
    return in.u64();
}

void put_strings(ByteWriter& out, const std::vector<std::string>& items) {
    out.count(items.size());
    for (const std::string& item : items) out.string(item);
}

// The count comes from the stream and may be larger than what follows, so the loop also stops at
// the first failed read and no memory is reserved from n.
std::vector<std::string> get_strings(ByteReader& in) {
    std::vector<std::string> items;
    const std::uint32_t n = in.count();
    for (std::uint32_t i = 0; i < n && in.ok(); ++i) items.push_back(in.string());
    return items;
}

// Each list is preceded by its count, nested lists included. A field added or moved here needs the
// same step in get_schema, or every later field is read from the wrong place.
void put_schema(ByteWriter& out, const SchemaSnapshot& schema) {
    out.count(schema.tables.size());
    for (const TableInfo& table : schema.tables) {
        out.string(table.schema);
        out.string(table.name);
        out.count(table.columns.size());
        for (const ColumnInfo& column : table.columns) {
            out.string(column.name);
            out.string(column.type);
            out.optional_string(column.default_value);
            out.optional_string(column.user_type);
            put_optional_u32(out, column.key_position);
            out.flag(column.nullable);
        }
        out.count(table.foreign_keys.size());
        for (const ForeignKeyInfo& key : table.foreign_keys) {
            out.string(key.name);
            put_strings(out, key.columns);
            out.string(key.ref_schema);
            out.string(key.ref_table);
            put_strings(out, key.ref_columns);
        }
        // The estimate is signed but travels as its 64-bit pattern: -1 goes out as 2^64 - 1, and
        // the cast in get_schema makes it -1 again.
        out.u64(static_cast<std::uint64_t>(table.row_estimate));
        out.u8(table.kind);
        out.optional_string(table.primary_key_name);
    }
    put_strings(out, schema.schemas);
    out.count(schema.enum_types.size());
    for (const EnumType& type : schema.enum_types) {
        out.string(type.schema);
        out.string(type.name);
        put_strings(out, type.labels);
    }
}

// After a failed read this returns a half-filled schema without saying so; decode_answer is what
// throws it away.
SchemaSnapshot get_schema(ByteReader& in) {
    SchemaSnapshot schema;
    const std::uint32_t tables = in.count();
    for (std::uint32_t t = 0; t < tables && in.ok(); ++t) {
        // The reference stays valid through the loop body, because the next element is added only
        // in the next pass.
        TableInfo& table = schema.tables.emplace_back();
        table.schema = in.string();
        table.name = in.string();
        const std::uint32_t columns = in.count();
        for (std::uint32_t c = 0; c < columns && in.ok(); ++c) {
            ColumnInfo& column = table.columns.emplace_back();
            column.name = in.string();
            column.type = in.string();
            column.default_value = in.optional_string();
            column.user_type = in.optional_string();
            column.key_position = get_optional_u32(in);
            column.nullable = in.flag();
        }
        const std::uint32_t keys = in.count();
        for (std::uint32_t k = 0; k < keys && in.ok(); ++k) {
            ForeignKeyInfo& key = table.foreign_keys.emplace_back();
            key.name = in.string();
            key.columns = get_strings(in);
            key.ref_schema = in.string();
            key.ref_table = in.string();
            key.ref_columns = get_strings(in);
        }
        table.row_estimate = static_cast<std::int64_t>(in.u64());
        table.kind = in.u8();
        table.primary_key_name = in.optional_string();
    }
    schema.schemas = get_strings(in);
    const std::uint32_t enums = in.count();
    for (std::uint32_t e = 0; e < enums && in.ok(); ++e) {
        EnumType& type = schema.enum_types.emplace_back();
        type.schema = in.string();
        type.name = in.string();
        type.labels = get_strings(in);
    }
    return schema;
}

}  // namespace

// The size is checked before the cast to 32 bits, so the length written is the true one. An empty
// payload is allowed and gives a frame of four zero bytes.
std::expected<std::string, std::string> frame(std::string_view payload) {
    if (payload.size() > max_frame_bytes) return std::unexpected(std::string(kTooLarge));
    std::string out;
    out.reserve(4 + payload.size());
    const auto n = static_cast<std::uint32_t>(payload.size());
    // Low byte first, whatever the machine's own byte order: a payload of 300 bytes starts with
    // 44, 1, 0, 0, since 300 = 1 * 256 + 44.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
    out.append(payload);
    return out;
}

// Once the stream is broken, further bytes are dropped, so the buffer cannot grow with data that
// next will not return.
void FrameReader::feed(std::string_view bytes) {
    if (broken_) return;
    // Drop what earlier frames took before the buffer grows again.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        // Erasing moves the unread rest to the front, so it waits until at least half the buffer
        // is used up: with 60 of 100 bytes taken, 40 are moved. With only 10 taken the buffer
        // stays as it is.
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

// One feed may complete several frames or none, so call this until it returns nothing or fails. An
// empty payload is a frame too: it comes back as an optional holding an empty string, not as
// nothing.
std::expected<std::optional<std::string>, std::string> FrameReader::next() {
    if (broken_) return std::unexpected(std::string(kTooLarge));
    if (buffered() < 4) return std::optional<std::string>();
    std::uint32_t n = 0;
    // The cast to an unsigned byte comes first because char may be signed: a byte of 0x80 or more
    // would otherwise set the higher bits of the length as well.
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t(buffer_[start_ + i])) << (8 * i);
    // The length is judged as soon as its four bytes are there, before waiting for a payload of
    // that size to pile up in the buffer.
    if (n > max_frame_bytes) {
        // After a refused length there is no telling where the next frame starts, so the state is
        // final and nothing in this class resets it.
        broken_ = true;
        buffer_.clear();
        start_ = 0;
        return std::unexpected(std::string(kTooLarge));
    }
    // The subtraction cannot wrap, as fewer than four bytes returned above. The length is left
    // unread in the buffer and is decoded again on the next call.
    if (buffered() - 4 < n) return std::optional<std::string>();
    std::string payload = buffer_.substr(start_ + 4, n);
    start_ += 4 + n;
    // With everything taken the buffer can be emptied without moving any bytes.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return std::optional<std::string>(std::move(payload));
}

// The tag follows from the type held in the variant, so tag and body cannot disagree. The result
// has no length yet; that is added by frame.
std::string encode_answer(const Answer& answer) {
    ByteWriter out;
    std::visit(
        [&](const auto& body) {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, ErrorBody>) {
                out.u8(answer_error);
                out.u32(answer.request_id);
                out.string(body.message);
                out.string(body.sqlstate);
                out.optional_string(body.detail);
                out.optional_string(body.hint);
                put_optional_u32(out, body.position);
                out.flag(body.cancelled);
                out.u8(body.read_only);
            } else if constexpr (std::is_same_v<T, RowsBody>) {
                out.u8(answer_rows);
                out.u32(answer.request_id);
                out.count(body.columns.size());
                for (const ResultColumn& column : body.columns) {
                    out.string(column.name);
                    out.string(column.type);
                }
                // Each row repeats its cell count although it should equal the number of columns;
                // decode_answer compares the two.
                out.count(body.rows.size());
                for (const ResultRow& row : body.rows) {
                    out.count(row.size());
                    for (const auto& cell : row) out.optional_string(cell);
                }
                put_optional_u64(out, body.total);
                put_optional_u64(out, body.affected);
                out.flag(body.cut);
                out.u32(body.elapsed_ms);
                put_strings(out, body.notices);
                out.u8(body.read_only);
            } else if constexpr (std::is_same_v<T, DoneBody>) {
                out.u8(answer_done);
                out.u32(answer.request_id);
                out.string(body.command);
                out.u64(body.affected);
                out.optional_string(body.statement);
                out.u32(body.elapsed_ms);
                put_strings(out, body.notices);
                out.u8(body.read_only);
            } else if constexpr (std::is_same_v<T, OpenedBody>) {
                out.u8(answer_opened);
                out.u32(answer.request_id);
                out.u32(body.handle);
                out.string(body.server_version);
            } else if constexpr (std::is_same_v<T, CommittingBody>) {
                out.u8(answer_committing);
                out.u32(answer.request_id);
            } else {
                // The last branch takes whatever type is left. Should AnswerBody gain another
                // type, this stops the build instead of letting it be written as a schema.
                static_assert(std::is_same_v<T, SchemaBody>);
                out.u8(answer_schema);
                out.u32(answer.request_id);
                put_schema(out, body.schema);
            }
        },
        answer.body);
    return out.take();
}

// The tag and the request id come first for every kind, then the tag picks the body. The cases may
// fill a body from failed reads; nothing of it leaves here unless the check at the end passes.
std::expected<Answer, std::string> decode_answer(std::string_view bytes) {
    ByteReader in(bytes);
    const std::uint8_t tag = in.u8();
    Answer answer;
    answer.request_id = in.u32();
    switch (tag) {
        case answer_error: {
            ErrorBody body;
            body.message = in.string();
            body.sqlstate = in.string();
            body.detail = in.optional_string();
            body.hint = in.optional_string();
            body.position = get_optional_u32(in);
            body.cancelled = in.flag();
            body.read_only = in.u8();
            answer.body = std::move(body);
            break;
        }
        case answer_rows: {
            RowsBody body;
            const std::uint32_t columns = in.count();
            for (std::uint32_t c = 0; c < columns && in.ok(); ++c) {
                ResultColumn& column = body.columns.emplace_back();
                column.name = in.string();
                column.type = in.string();
            }
            const std::uint32_t rows = in.count();
            for (std::uint32_t r = 0; r < rows && in.ok(); ++r) {
                ResultRow& row = body.rows.emplace_back();
                const std::uint32_t cells = in.count();
                // Every row has a cell per column; the views index by column.
                if (cells != body.columns.size()) in.fail();
                // When the row's count was wrong the reader has already failed, so this loop and
                // the loop over the rows both end at once.
                for (std::uint32_t c = 0; c < cells && in.ok(); ++c) row.push_back(in.optional_string());
            }
            body.total = get_optional_u64(in);
            body.affected = get_optional_u64(in);
            body.cut = in.flag();
            body.elapsed_ms = in.u32();
            body.notices = get_strings(in);
            body.read_only = in.u8();
            answer.body = std::move(body);
            break;
        }
        case answer_done: {
            DoneBody body;
            body.command = in.string();
            body.affected = in.u64();
            body.statement = in.optional_string();
            body.elapsed_ms = in.u32();
            body.notices = get_strings(in);
            body.read_only = in.u8();
            answer.body = std::move(body);
            break;
        }
        case answer_opened: {
            OpenedBody body;
            body.handle = in.u32();
            body.server_version = in.string();
            answer.body = std::move(body);
            break;
        }
        case answer_schema: answer.body = SchemaBody{get_schema(in)}; break;
        case answer_committing: answer.body = CommittingBody{}; break;
        // An unknown tag is made a read failure, so it ends in the same error as a damaged body.
        default: in.fail(); break;
    }
    // This one check covers both a body that ended too early and bytes left over behind a complete
    // one.
    if (!in.at_end()) return std::unexpected(std::string(answer_not_understood));
    return answer;
}

}  // namespace db
