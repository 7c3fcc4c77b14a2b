#pragma once
// What travels on the helper's pipes: frames (a u32 little-endian length,
// then that many bytes of payload, at most max_frame_bytes), requests as
// request.h lays them out one per frame, and answers one per frame: a u8
// tag, the u32 id of the request answered, then the body in the blocks of
// bytes.h.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/db/schema.h"

namespace db {

inline constexpr std::size_t max_frame_bytes = std::size_t(64) << 20;

// The payload behind its length; refused past max_frame_bytes.
std::expected<std::string, std::string> frame(std::string_view payload);

// Cuts frames out of a byte stream that arrives in pieces of any size.
class FrameReader {
public:
    void feed(std::string_view bytes);
    // The next whole frame's payload, nothing while it has not all arrived,
    // or a failure once a length past max_frame_bytes came: the stream is
    // then lost and every later call fails the same way.
    std::expected<std::optional<std::string>, std::string> next();
    // Bytes received that no returned frame has taken yet.
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    std::string buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

// Answer tags.
inline constexpr std::uint8_t answer_error = 1;
inline constexpr std::uint8_t answer_rows = 2;
inline constexpr std::uint8_t answer_done = 3;
inline constexpr std::uint8_t answer_opened = 4;
inline constexpr std::uint8_t answer_schema = 5;
inline constexpr std::uint8_t answer_committing = 6;

// What held a run with writes off: the server, its transaction under a role
// that may only read, or the helper's check of the statement alone.
inline constexpr std::uint8_t read_only_none = 0;  // writes were on, or not a run
inline constexpr std::uint8_t read_only_by_server = 1;
inline constexpr std::uint8_t read_only_by_statement = 2;
// The read role on a superuser login: a function's own code can take the
// login's rights back, so the role guards but does not bound the run.
inline constexpr std::uint8_t read_only_by_server_superuser = 3;
// The role a read-only run takes where the login may take it.
inline constexpr std::string_view read_only_role = "pg_read_all_data";

// A failed request: the server's fields as it gave them, or the helper's
// own message with an empty SQLSTATE.
struct ErrorBody {
    std::string message;
    std::string sqlstate;
    std::optional<std::string> detail;
    std::optional<std::string> hint;
    std::optional<std::uint32_t> position;  // 1-based character in the statement
    bool cancelled = false;                 // stopped by a CancelQuery for this request
    std::uint8_t read_only = read_only_none;
    bool operator==(const ErrorBody&) const = default;
};

struct ResultColumn {
    std::string name;
    std::string type;  // the type's name as the server writes it
    bool operator==(const ResultColumn&) const = default;
};

using ResultRow = std::vector<std::optional<std::string>>;  // absent: NULL

struct RowsBody {
    std::vector<ResultColumn> columns;
    std::vector<ResultRow> rows;               // each with one cell per column
    std::optional<std::uint64_t> total;        // when the count was asked for
    std::optional<std::uint64_t> affected;     // a writing statement that returned rows
    bool cut = false;                          // the row limit left rows out
    std::uint32_t elapsed_ms = 0;
    std::vector<std::string> notices;          // the server's notices and warnings, "NOTICE: text"
    std::uint8_t read_only = read_only_none;
    bool operator==(const RowsBody&) const = default;
};

struct DoneBody {
    std::string command;        // the server's command tag, "UPDATE 3"
    std::uint64_t affected = 0;
    std::optional<std::string> statement;  // a preview's statement text; nothing was written
    std::uint32_t elapsed_ms = 0;
    std::vector<std::string> notices;      // as in RowsBody
    std::uint8_t read_only = read_only_none;
    bool operator==(const DoneBody&) const = default;
};

struct OpenedBody {
    std::uint32_t handle = 0;
    std::string server_version;
    bool operator==(const OpenedBody&) const = default;
};

struct SchemaBody {
    SchemaSnapshot schema;
    bool operator==(const SchemaBody&) const = default;
};

// Not an answer but word that one follows: a write's COMMIT (or a statement
// that commits by itself) goes to the server now. Should the helper end
// from here on, the write may have landed.
struct CommittingBody {
    bool operator==(const CommittingBody&) const = default;
};

using AnswerBody = std::variant<ErrorBody, RowsBody, DoneBody, OpenedBody, SchemaBody, CommittingBody>;

struct Answer {
    std::uint32_t request_id = 0;
    AnswerBody body;
    bool operator==(const Answer&) const = default;
};

inline constexpr std::string_view answer_not_understood = "The helper's answer was not understood.";

std::string encode_answer(const Answer& answer);
// Exactly one answer from these bytes, else answer_not_understood.
std::expected<Answer, std::string> decode_answer(std::string_view bytes);

}  // namespace db
