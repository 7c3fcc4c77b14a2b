/*
 * Keeps track of the ticked rows of a table, decides whether a cell edit changes anything, and
 * drives a batch write row by row. Marks are held by key values, not by screen position: rows are
 * staged for a frame, read_marks turns their marks into flags, and write_marks takes the flags
 * back. A write starts in start_write_job; pump_write_job then sends through send_job_row and
 * hands the answers to job_answer, with one request in flight at a time. A delete pauses after its
 * preview until confirm_delete is called.
 */
#include "space/db/writejob.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace db {
namespace {

// Only the values are kept, in key order. Column names are dropped, so keys of different tables
// with equal values cannot be told apart.
RowKey key_of(const KeyParts& parts) {
    RowKey key;
    key.reserve(parts.size());
    for (const ColumnValue& part : parts) key.push_back(part.value);
    return key;
}

// The whole text must be used up by strtod, so "12x" is refused. The finite check refuses "nan",
// "inf" and numbers too large for a double. The copy is needed because strtod wants a terminating
// zero, which a string_view does not promise.
bool reads_as_number(std::string_view text) {
    if (text.empty()) return false;
    std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(value);
}

// "-007" becomes "7" and "0" becomes empty. The sign is lost here, so same_number has to compare
// the values as well.
std::string_view without_signs_and_zeros(std::string_view text) {
    while (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    while (!text.empty() && text.front() == '0') text.remove_prefix(1);
    return text;
}

// Both tests are needed. The values tell 5 from -5, which the stripped text cannot. The text tells
// 9007199254740993 from 9007199254740992, which are the same double. "+5" and "05" are the same
// number; "1.5" and "1.50" are not, so a change in written decimals counts.
bool same_number(std::string_view a, std::string_view b) {
    if (!reads_as_number(a) || !reads_as_number(b)) return false;
    if (a.find_first_of("eE") != std::string_view::npos || b.find_first_of("eE") != std::string_view::npos)
        return false;
    if (std::strtod(std::string(a).c_str(), nullptr) != std::strtod(std::string(b).c_str(), nullptr)) return false;
    return without_signs_and_zeros(a) == without_signs_and_zeros(b);
}

std::string rows_count(std::uint64_t n) { return n == 1 ? "1 row" : std::to_string(n) + " rows"; }

std::string_view verb(std::uint8_t kind) {
    return kind == job_insert ? "inserted" : kind == job_delete ? "deleted" : "updated";
}

// The counters are left alone, so describe_write_result can still say how many rows were written
// before the stop.
void fail(WriteJob& job, std::string message, std::optional<std::string> detail,
          std::optional<std::string> code = std::nullopt) {
    job.state = JobState::Failed;
    job.message = std::move(message);
    job.detail = std::move(detail);
    job.code = std::move(code);
}

// Called for a row that is dealt with, which for deletes includes one that failed.
void row_done(WriteJob& job) {
    ++job.next_row;
    job.state = job.next_row < job.rows.size() ? JobState::SendNext : JobState::Finished;
}

}  // namespace

// Leaves picked and marked alone, so ticks outlive the rows being on screen.
void clear_staged(RowMarks& marks) {
    marks.staged.clear();
    marks.staged_positions.clear();
}

void clear_marks(RowMarks& marks) {
    marks.picked.clear();
    marks.marked.clear();
    clear_staged(marks);
}

// The first key staged for a position wins; a second call with the same position is ignored.
void stage_row(RowMarks& marks, std::uint32_t position, KeyParts key) {
    if (!marks.staged_positions.insert(position).second) return;
    marks.staged.emplace_back(position, std::move(key));
}

// Sets flags only for staged positions that lie within the vector; the other flags keep what the
// caller put there.
void read_marks(const RowMarks& marks, std::vector<bool>& flags) {
    for (const auto& [position, key] : marks.staged)
        if (position < flags.size()) flags[position] = !marks.marked.empty() && marks.marked.contains(key_of(key));
}

// Touches staged rows only, so marks on rows out of view survive. The set marked answers lookups
// and picked keeps the ticking order; both must change together.
void write_marks(RowMarks& marks, const std::vector<bool>& flags) {
    for (const auto& [position, parts] : marks.staged) {
        if (position >= flags.size()) continue;
        RowKey key = key_of(parts);
        const bool marked = marks.marked.contains(key);
        if (flags[position] && !marked) {
            marks.marked.insert(std::move(key));
            marks.picked.push_back(parts);
        } else if (!flags[position] && marked) {
            marks.marked.erase(key);
            // The row is found by key, since picked does not record where on screen it was ticked.
            std::erase_if(marks.picked, [&](const KeyParts& p) { return key_of(p) == key; });
        }
    }
}

// NULL is settled before any text: NULL to an empty text is a change, NULL to NULL is not,
// whatever the texts hold. For an Integer "007" to "7" gives nothing, while for kind None it is a
// change.
std::optional<CellChange> cell_change(const EditedCell& edit) {
    bool changed = false;
    if (edit.old_null || edit.new_null)
        changed = edit.old_null != edit.new_null;
    else if (edit.kind == NumberKind::Integer || edit.kind == NumberKind::Number)
        changed = !same_number(edit.old_text, edit.new_text);
    else
        changed = edit.old_text != edit.new_text;
    if (!changed) return std::nullopt;
    CellChange change;
    change.values.push_back(
        ColumnValue{edit.column, edit.type, edit.new_null ? std::nullopt : std::optional<std::string>(edit.new_text)});
    change.key = edit.key;
    return change;
}

// Looks at characters, not at the whole number, so half-typed text such as "" or "-" passes. "1-2"
// fails as Integer, where a sign may only stand first, but passes as Number.
bool quick_check(NumberKind kind, std::string_view text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (kind == NumberKind::Integer) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!digit(text[i]) && !(i == 0 && (text[i] == '+' || text[i] == '-'))) return false;
        return true;
    }
    if (kind == NumberKind::Number)
        return std::ranges::all_of(text, [&](char c) {
            return digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
        });
    return true;
}

// A finished or failed job still fills the slot, and nothing here empties it; the caller must do
// so before another job can start.
bool start_write_job(std::optional<WriteJob>& slot, const std::optional<std::string>& refusal, TableRef table,
                     std::uint8_t kind, std::vector<JobRow> rows) {
    if (refusal || rows.empty() || rows.size() > max_job_rows || slot) return false;
    WriteJob job;
    job.table = std::move(table);
    job.rows = std::move(rows);
    job.kind = kind;
    slot = std::move(job);
    return true;
}

// The first send is the preview of row 0 and does not move next_row, so row 0 goes out again for
// real: three rows make four requests. In a waiting, confirming or ended state nothing is sent.
bool send_job_row(WriteJob& job, DbHelperClient& client, std::uint32_t connection) {
    const bool first = job.state == JobState::Start;
    if ((!first && job.state != JobState::SendNext) || job.next_row >= job.rows.size()) return false;
    const JobRow& row = job.rows[first ? 0 : job.next_row];
    job.request_id = client.write_row(connection, job.table, row.kind, row.first, row.second, first);
    job.state = first ? JobState::WaitingFirst : JobState::Waiting;
    return true;
}

void pump_write_job(std::optional<WriteJob>& slot, DbHelperClient& client, std::uint32_t connection,
                    std::vector<DbEvent>& unclaimed) {
    for (int pass = 0; pass < max_send_passes && slot; ++pass) {
        send_job_row(*slot, client, connection);
        std::vector<DbEvent> events = client.take_events();
        // No answer yet: the job stays in its waiting state and the next call picks it up.
        if (events.empty()) break;
        for (DbEvent& event : events) {
            const std::optional<std::uint32_t> id = answered_request(event);
            // The event is moved away only after the job has declined it. Unclaimed events keep
            // their order of arrival.
            if (!id || !job_answer(*slot, *id, event)) unclaimed.push_back(std::move(event));
        }
        // Another pass helps only when a row may go out; waiting, confirming and ended jobs leave
        // the loop here.
        if (slot->state != JobState::SendNext) break;
    }
}

// The id must be that of the request now in flight, so an answer to an earlier row is never
// counted for the current one.
bool job_answer(WriteJob& job, std::uint32_t request_id, const DbEvent& event) {
    if ((job.state != JobState::WaitingFirst && job.state != JobState::Waiting) || request_id != job.request_id)
        return false;
    const auto* done = std::get_if<DoneAnswer>(&event);
    const auto* error = std::get_if<ErrorAnswer>(&event);
    if (!done && !error) {
        fail(job, std::string(answer_not_understood), std::nullopt);
        return true;
    }
    // The preview's affected count is not added, and an error at this point fails the whole job,
    // deletes included.
    if (job.state == JobState::WaitingFirst) {
        if (error) {
            fail(job, error->message, error->detail, error->code);
        } else if (job.kind == job_delete) {
            job.state = JobState::Confirming;
            job.preview = done->statement.value_or("");
        } else {
            // The preview wrote nothing: every row, the first too, goes out now.
            job.state = JobState::SendNext;
        }
        return true;
    }
    if (done) {
        job.affected += done->affected;
        row_done(job);
    } else if (job.kind == job_delete) {
        // Deletes carry on past a failed row and collect the messages; inserts and updates stop at
        // their first error.
        job.failures.push_back(error->message);
        row_done(job);
    } else {
        fail(job, error->message, error->detail, error->code);
    }
    return true;
}

// Does nothing in other states, so a second confirmation cannot send a row twice.
void confirm_delete(WriteJob& job) {
    if (job.state == JobState::Confirming) job.state = JobState::SendNext;
}

// Two updates and then an error read "2 rows updated, then it stopped: ..."; five deletes with one
// error, one row each, read "4 of 5 deleted; 1 failed".
std::string describe_write_result(const WriteJob& job) {
    const std::string_view done_verb = verb(job.kind);
    if (job.state == JobState::Failed)
        return rows_count(job.affected) + " " + std::string(done_verb) + ", then it stopped: " + job.message;
    if (job.kind == job_delete && !job.failures.empty())
        return std::to_string(job.affected) + " of " + std::to_string(job.rows.size()) + " deleted; " +
               std::to_string(job.failures.size()) + " failed";
    return rows_count(job.affected) + " " + std::string(done_verb);
}

// The limit counts UTF-8 characters: continuation bytes are not counted, and the cut falls only
// before a new character. With limit 2, "aéb" gives "aé", three bytes. Tabs and line breaks become
// one space each.
std::string one_line(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && chars++ == limit) break;
        out += text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
    }
    return out;
}

// Fails when a key column is not among the shown ones, when the row is too short, or when the cell
// is NULL. After a failure values may hold the parts found so far, so look at failed first. No key
// columns gives an empty list without failure.
KeyValues key_values(const std::vector<std::string>& key_columns, const std::vector<std::string>& shown,
                     const ResultRow& cells) {
    KeyValues out;
    for (const std::string& column : key_columns) {
        auto it = std::ranges::find(shown, column);
        const auto at = static_cast<std::size_t>(it - shown.begin());
        if (it == shown.end() || at >= cells.size() || !cells[at]) {
            out.failed = true;
            return out;
        }
        out.values.push_back(cells[at]);
    }
    return out;
}

}  // namespace db
