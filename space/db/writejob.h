#pragma once
// Row marks, cell changes and the batch write job of the table view. The
// job sends its first row as a preview (the helper answers the statement's
// text and writes nothing), then every row, the first included, once for
// real; a job that fails midway says how many rows it wrote.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/db/client.h"

namespace db {

inline constexpr std::size_t max_job_rows = 1000;
// Sending passes a frame may make while answers keep coming.
inline constexpr int max_send_passes = 1003;

using KeyParts = std::vector<ColumnValue>;
using RowKey = std::vector<std::optional<std::string>>;

struct RowMarks {
    std::vector<KeyParts> picked;  // in the order the rows were ticked
    std::vector<std::pair<std::uint32_t, KeyParts>> staged;  // the rows on screen this frame
    std::set<RowKey> marked;
    std::set<std::uint32_t> staged_positions;
};

void clear_staged(RowMarks& marks);
void clear_marks(RowMarks& marks);
void stage_row(RowMarks& marks, std::uint32_t position, KeyParts key);
void read_marks(const RowMarks& marks, std::vector<bool>& flags);
void write_marks(RowMarks& marks, const std::vector<bool>& flags);

// The part of a cell's kind these checks read: whether it holds a number.
enum class NumberKind : std::uint8_t { None, Integer, Number };

// A cell as the grid's editor leaves it: its old and new text and NULL flags.
struct EditedCell {
    std::string column;
    std::string type;
    NumberKind kind = NumberKind::None;
    std::string old_text;
    bool old_null = false;
    std::string new_text;
    bool new_null = false;
    KeyParts key;  // the row's key parts
};

struct CellChange {
    std::vector<ColumnValue> values;  // one item
    KeyParts key;
};

// Nothing when the edit leaves the value as it was.
std::optional<CellChange> cell_change(const EditedCell& edit);
// False when the text holds a character no value of the kind can hold.
bool quick_check(NumberKind kind, std::string_view text);

// Job kinds.
inline constexpr std::uint8_t job_update = 0;
inline constexpr std::uint8_t job_insert = 1;
inline constexpr std::uint8_t job_delete = 2;

struct JobRow {
    std::vector<ColumnValue> first;   // the key parts (update, delete)
    std::vector<ColumnValue> second;  // the values (insert, update)
    std::uint8_t kind = row_insert;   // the statement kind of WriteRow
};

enum class JobState : std::uint8_t { Start, WaitingFirst, SendNext, Waiting, Finished, Failed, Confirming };

struct WriteJob {
    TableRef table;
    std::vector<JobRow> rows;
    std::uint8_t kind = job_update;
    std::vector<std::string> failures;
    JobState state = JobState::Start;
    std::uint32_t request_id = 0;
    std::size_t next_row = 0;
    std::uint64_t affected = 0;
    std::string message;  // Failed
    std::optional<std::string> detail;
    std::optional<std::string> code;  // Failed: the SQLSTATE, when the database gave one
    std::string preview;  // Confirming: the statement the first row would run
};

// False (the rows dropped) when refused, with no rows or more than 1000, or
// while the slot holds a job.
bool start_write_job(std::optional<WriteJob>& slot, const std::optional<std::string>& refusal, TableRef table,
                     std::uint8_t kind, std::vector<JobRow> rows);
// Sends the next row when the job may; whether one went out.
bool send_job_row(WriteJob& job, DbHelperClient& client, std::uint32_t connection);
// The frame's sending: rows go out and answers are applied while they come,
// up to max_send_passes. It takes the client's events; those that are not
// the job's are left in `unclaimed` for the other handlers.
void pump_write_job(std::optional<WriteJob>& slot, DbHelperClient& client, std::uint32_t connection,
                    std::vector<DbEvent>& unclaimed);
// Whether the answer belonged to the job.
bool job_answer(WriteJob& job, std::uint32_t request_id, const DbEvent& event);
// The user confirmed a delete's preview: its rows go out.
void confirm_delete(WriteJob& job);
std::string describe_write_result(const WriteJob& job);

// The text helpers of the table view.
std::string one_line(std::string_view text, std::size_t limit);
struct KeyValues {
    std::vector<std::optional<std::string>> values;
    bool failed = false;
};
KeyValues key_values(const std::vector<std::string>& key_columns, const std::vector<std::string>& shown,
                     const ResultRow& cells);

}  // namespace db
