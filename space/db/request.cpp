/*
 * Turns a request into bytes and back. encode_request writes the tag and the request id, then the
 * fields of the kind the variant holds; decode_request reads tag and id first and lets the tag
 * choose which fields follow. The put and get overloads hold the layout of the shared pieces, and
 * their list templates handle a count followed by the items. Nothing in the bytes names a field,
 * so each put and its get, and each encode branch and its decode case, must keep the same fields
 * in the same order.
 */
#include "space/db/request.h"

#include <type_traits>

#include "space/db/bytes.h"

namespace db {

namespace {

void put(ByteWriter& out, const TableRef& table) {
    out.string(table.schema);
    out.string(table.name);
}

void put(ByteWriter& out, const Filter& filter) {
    out.string(filter.column);
    out.u8(filter.op);
    out.optional_string(filter.value);
}

// An absent value stands for NULL and must stay apart from an empty text, which a plain string
// block could not do.
void put(ByteWriter& out, const ColumnValue& value) {
    out.string(value.column);
    out.string(value.type);
    out.optional_string(value.value);
}

void put(ByteWriter& out, const OrderItem& item) {
    out.string(item.column);
    out.u8(item.direction);
}

void put(ByteWriter& out, const std::string& text) { out.string(text); }

// The item overloads have to be declared above this template. They sit in an unnamed namespace,
// which argument-dependent lookup does not search, so one added further down would not be found
// for list items.
template <typename T>
void put(ByteWriter& out, const std::vector<T>& items) {
    out.count(items.size());
    for (const T& item : items) put(out, item);
}

void get(ByteReader& in, TableRef& table) {
    table.schema = in.string();
    table.name = in.string();
}

void get(ByteReader& in, Filter& filter) {
    filter.column = in.string();
    filter.op = in.u8();
    filter.value = in.optional_string();
}

void get(ByteReader& in, ColumnValue& value) {
    value.column = in.string();
    value.type = in.string();
    value.value = in.optional_string();
}

void get(ByteReader& in, OrderItem& item) {
    item.column = in.string();
    item.direction = in.u8();
}

void get(ByteReader& in, std::string& text) { text = in.string(); }

template <typename T>
void get(ByteReader& in, std::vector<T>& items) {
    // The count comes from the message and may promise more items than there are bytes. Checking
    // ok() before each item ends the loop after a failed read: with a count of 1000 and bytes for
    // two items, it stops after the third at the latest.
    const std::uint32_t n = in.count();
    items.clear();
    for (std::uint32_t i = 0; i < n && in.ok(); ++i) get(in, items.emplace_back());
}

}  // namespace

std::string encode_request(const Request& request, std::uint32_t request_id) {
    ByteWriter out;
    std::visit(
        [&](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, OpenRequest>) {
                out.u8(tag_open);
                out.u32(request_id);
                out.string(r.url);
            } else if constexpr (std::is_same_v<T, ReadSchemaRequest>) {
                out.u8(tag_read_schema);
                out.u32(request_id);
                out.u32(r.handle);
            } else if constexpr (std::is_same_v<T, FetchRowsRequest>) {
                out.u8(tag_fetch_rows);
                out.u32(request_id);
                out.u32(r.handle);
                put(out, r.table);
                put(out, r.columns);
                put(out, r.order);
                put(out, r.filters);
                out.u64(r.offset);
                out.u32(r.limit);
                out.flag(r.count);
            } else if constexpr (std::is_same_v<T, FilteredTableRequest>) {
                out.u8(tag_filtered_table);
                out.u32(request_id);
                out.u32(r.handle);
                put(out, r.table);
                put(out, r.filters);
            } else if constexpr (std::is_same_v<T, RunSqlRequest>) {
                out.u8(tag_run_sql);
                out.u32(request_id);
                out.u32(r.handle);
                out.string(r.sql);
                out.flag(r.write);
                // Both limits are u32, so swapping them on one side would still decode, with the
                // values exchanged.
                out.u32(r.time_limit_ms);
                out.u32(r.row_limit);
            } else if constexpr (std::is_same_v<T, CancelQueryRequest>) {
                out.u8(tag_cancel_query);
                out.u32(request_id);
                out.u32(r.request);
            } else if constexpr (std::is_same_v<T, WriteRowRequest>) {
                out.u8(tag_write_row);
                out.u32(request_id);
                out.u32(r.handle);
                put(out, r.table);
                out.u8(r.kind);
                // Keys and values are lists of the same type. Swapping them on one side would
                // decode without an error and make the new values pick the row.
                put(out, r.keys);
                put(out, r.values);
                out.flag(r.first_row);
            } else if constexpr (std::is_same_v<T, RunScriptRequest>) {
                out.u8(tag_run_script);
                out.u32(request_id);
                out.u32(r.handle);
                out.string(r.script);
            } else {
                // A kind added to Request without a branch above stops the build here instead of
                // going out as a close. decode_request has no such check: a tag without a case is
                // refused at run time.
                static_assert(std::is_same_v<T, CloseRequest>);
                out.u8(tag_close);
                out.u32(request_id);
                out.u32(r.handle);
            }
        },
        request);
    return out.take();
}

std::expected<DecodedRequest, std::string> decode_request(std::string_view bytes) {
    ByteReader in(bytes);
    const std::uint8_t tag = in.u8();
    DecodedRequest decoded;
    decoded.id = in.u32();
    switch (tag) {
        case tag_open: {
            OpenRequest r;
            r.url = in.string();
            decoded.request = std::move(r);
            break;
        }
        case tag_read_schema: decoded.request = ReadSchemaRequest{in.u32()}; break;
        case tag_fetch_rows: {
            FetchRowsRequest r;
            r.handle = in.u32();
            get(in, r.table);
            get(in, r.columns);
            get(in, r.order);
            get(in, r.filters);
            r.offset = in.u64();
            r.limit = in.u32();
            r.count = in.flag();
            decoded.request = std::move(r);
            break;
        }
        case tag_filtered_table: {
            FilteredTableRequest r;
            r.handle = in.u32();
            get(in, r.table);
            get(in, r.filters);
            decoded.request = std::move(r);
            break;
        }
        case tag_run_sql: {
            RunSqlRequest r;
            r.handle = in.u32();
            r.sql = in.string();
            r.write = in.flag();
            r.time_limit_ms = in.u32();
            r.row_limit = in.u32();
            decoded.request = std::move(r);
            break;
        }
        case tag_cancel_query: decoded.request = CancelQueryRequest{in.u32()}; break;
        case tag_write_row: {
            WriteRowRequest r;
            r.handle = in.u32();
            get(in, r.table);
            r.kind = in.u8();
            get(in, r.keys);
            get(in, r.values);
            r.first_row = in.flag();
            decoded.request = std::move(r);
            break;
        }
        case tag_run_script: {
            RunScriptRequest r;
            r.handle = in.u32();
            r.script = in.string();
            decoded.request = std::move(r);
            break;
        }
        case tag_close: decoded.request = CloseRequest{in.u32()}; break;
        // An unknown tag can come with nothing after its id. All bytes are then read, so fail() is
        // what gets the request refused.
        default: in.fail(); break;
    }
    // The reads above go unchecked, so this one test covers a short message, a bad flag and
    // leftover bytes alike. It relies on at_end() being false once a read has failed.
    if (!in.at_end()) return std::unexpected(std::string("The request was not understood."));
    return decoded;
}

}  // namespace db
