#pragma once
// The requests the workspace sends the database helper, one struct per
// kind, and their byte layout: a u8 tag, the u32 request id, then the
// kind's fields in the blocks of bytes.h. encode_request never fails;
// decode_request (the helper's side) fails as a value on any byte string
// that is not exactly one request.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

struct TableRef {
    std::string schema;
    std::string name;
    bool operator==(const TableRef&) const = default;
};

// Operator codes of a filter, as the table view's filter bar sets them. The
// helper compares with a bound parameter for every code that takes a value.
inline constexpr std::uint8_t filter_equals = 0;
inline constexpr std::uint8_t filter_not_equals = 1;
inline constexpr std::uint8_t filter_less = 2;
inline constexpr std::uint8_t filter_less_or_equal = 3;
inline constexpr std::uint8_t filter_greater = 4;
inline constexpr std::uint8_t filter_greater_or_equal = 5;
inline constexpr std::uint8_t filter_contains = 6;     // case-insensitive, as text
inline constexpr std::uint8_t filter_starts_with = 7;  // as text
inline constexpr std::uint8_t filter_ends_with = 8;    // as text
inline constexpr std::uint8_t filter_is_null = 9;      // takes no value
inline constexpr std::uint8_t filter_is_not_null = 10;  // takes no value
inline constexpr std::uint8_t filter_last = filter_is_not_null;

struct Filter {
    std::string column;
    std::uint8_t op = filter_equals;
    std::optional<std::string> value;
    bool operator==(const Filter&) const = default;
};

struct ColumnValue {
    std::string column;
    std::string type;                  // the column's type as the schema read gave it
    std::optional<std::string> value;  // absent: NULL
    bool operator==(const ColumnValue&) const = default;
};

// Direction codes of an order item, as the column headers set them.
inline constexpr std::uint8_t order_ascending = 0;
inline constexpr std::uint8_t order_descending = 1;

struct OrderItem {
    std::string column;
    std::uint8_t direction = order_ascending;
    bool operator==(const OrderItem&) const = default;
};

// Request tags.
inline constexpr std::uint8_t tag_open = 1;
inline constexpr std::uint8_t tag_read_schema = 2;
inline constexpr std::uint8_t tag_fetch_rows = 3;
inline constexpr std::uint8_t tag_filtered_table = 4;
inline constexpr std::uint8_t tag_run_sql = 5;
inline constexpr std::uint8_t tag_cancel_query = 6;
inline constexpr std::uint8_t tag_write_row = 7;
inline constexpr std::uint8_t tag_run_script = 8;
inline constexpr std::uint8_t tag_close = 9;

struct OpenRequest {
    std::string url;
    bool operator==(const OpenRequest&) const = default;
};

struct ReadSchemaRequest {
    std::uint32_t handle = 0;
    bool operator==(const ReadSchemaRequest&) const = default;
};

struct FetchRowsRequest {
    std::uint32_t handle = 0;
    TableRef table;
    std::vector<std::string> columns;  // empty: every column
    std::vector<OrderItem> order;
    std::vector<Filter> filters;
    std::uint64_t offset = 0;
    std::uint32_t limit = 0;
    bool count = false;  // also report the total row count
    bool operator==(const FetchRowsRequest&) const = default;
};

// A table with filters: part of the layout, though the workspace sends none.
struct FilteredTableRequest {
    std::uint32_t handle = 0;
    TableRef table;
    std::vector<Filter> filters;
    bool operator==(const FilteredTableRequest&) const = default;
};

struct RunSqlRequest {
    std::uint32_t handle = 0;
    std::string sql;
    bool write = false;
    std::uint32_t time_limit_ms = 0;
    std::uint32_t row_limit = 0;
    bool operator==(const RunSqlRequest&) const = default;
};

// Sent with request id 0; never answered.
struct CancelQueryRequest {
    std::uint32_t request = 0;  // the id of the request to cancel
    bool operator==(const CancelQueryRequest&) const = default;
};

// Statement kinds of a row write.
inline constexpr std::uint8_t row_insert = 0;
inline constexpr std::uint8_t row_update = 1;
inline constexpr std::uint8_t row_delete = 2;

struct WriteRowRequest {
    std::uint32_t handle = 0;
    TableRef table;
    std::uint8_t kind = row_insert;
    std::vector<ColumnValue> keys;    // the row's key parts (update, delete)
    std::vector<ColumnValue> values;  // the values written (insert, update)
    bool first_row = false;           // a preview: answer the statement's text, write nothing
    bool operator==(const WriteRowRequest&) const = default;
};

struct RunScriptRequest {
    std::uint32_t handle = 0;
    std::string script;
    bool operator==(const RunScriptRequest&) const = default;
};

// Sent with request id 0; never answered.
struct CloseRequest {
    std::uint32_t handle = 0;
    bool operator==(const CloseRequest&) const = default;
};

using Request = std::variant<OpenRequest, ReadSchemaRequest, FetchRowsRequest, FilteredTableRequest, RunSqlRequest,
                             CancelQueryRequest, WriteRowRequest, RunScriptRequest, CloseRequest>;

// The request's bytes, without any framing.
std::string encode_request(const Request& request, std::uint32_t request_id);

struct DecodedRequest {
    std::uint32_t id = 0;
    Request request;
    bool operator==(const DecodedRequest&) const = default;
};

// One request from exactly these bytes: an unknown tag, a block running past
// the end, a flag other than 0 or 1, or bytes left over all fail. Operator,
// direction and row-kind codes pass through; the helper judges them.
std::expected<DecodedRequest, std::string> decode_request(std::string_view bytes);

}  // namespace db
