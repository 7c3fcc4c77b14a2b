/*
 * Drives write jobs against a recorded client: a job is started in a slot, pumped once a frame,
 * and fed the answers that the test makes up. Its first request asks for a preview of the
 * statement, after which inserts go on by themselves while deletes wait for confirm_delete. The
 * job's state, its row count and the list of sent requests show what happened. The later tests
 * cover the helpers around it, which decide whether a cell was changed, keep row ticks by key and
 * read key values from a shown row.
 */
#include "space/db/writejob.h"

#include <gtest/gtest.h>

#include "tests/space/db/recorder.h"

namespace {

// A key of one integer column; ids are texts, as the values of a ColumnValue are.
db::KeyParts key(std::string id) { return {db::ColumnValue{"id", "integer", std::move(id)}}; }

// An insert row has no key, only values. The number in "row 0", "row 1" and so on lets a test
// recognise which row a request carries.
std::vector<db::JobRow> insert_rows(std::size_t n) {
    std::vector<db::JobRow> rows;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back({{}, {db::ColumnValue{"name", "text", "row " + std::to_string(i)}}, db::row_insert});
    return rows;
}

// A delete row is the reverse: a key from "0" upwards and no values.
std::vector<db::JobRow> delete_rows(std::size_t n) {
    std::vector<db::JobRow> rows;
    for (std::size_t i = 0; i < n; ++i) rows.push_back({key(std::to_string(i)), {}, db::row_delete});
    return rows;
}

// The statement is set for a preview answer and left out for a row that was really written.
db::DoneBody done(std::uint64_t affected, std::optional<std::string> statement = std::nullopt) {
    db::DoneBody body;
    body.affected = affected;
    body.statement = std::move(statement);
    return body;
}

db::ErrorBody refused(std::string message) {
    db::ErrorBody body;
    body.message = std::move(message);
    return body;
}

// Runs the frame's sending and answers each row as `answer` says, until the job ends.
template <class Answer>
void run_job(db_test::OpenedClient& f, std::optional<db::WriteJob>& slot, Answer answer) {
    // Besides the two end states, the loop stops at Confirming, because pumping does not move a
    // job on from there. The frame limit keeps a job that never ends from hanging the test.
    for (int frame = 0; frame < 5000 && slot && slot->state != db::JobState::Finished &&
                        slot->state != db::JobState::Failed && slot->state != db::JobState::Confirming;
         ++frame) {
        std::vector<db::DbEvent> unclaimed;
        db::pump_write_job(slot, f.client, f.connection, unclaimed);
        if (slot->state == db::JobState::WaitingFirst || slot->state == db::JobState::Waiting) {
            // In a waiting state the newest request is the job's own, so it is the one to answer.
            // std::get throws if that request is of another kind, which fails the test instead of
            // answering the wrong thing.
            const auto& last = f.sent.back();
            const auto& write = std::get<db::WriteRowRequest>(last.request);
            f.answer(last.id, answer(write));
        }
    }
}

}  // namespace

TEST(WriteJob, starts_with_one_to_a_thousand_rows_and_only_one_at_a_time) {
    struct Case {
        std::size_t rows;
        std::optional<std::string> refusal;
        bool starts;
    };
    // The bounds are 1 and 1000: 0 and 1001 rows are refused, 1000 starts. A refusal text stops
    // the job even when its row count is fine.
    const Case cases[] = {{0, std::nullopt, false},
                          {1001, std::nullopt, false},
                          {1000, std::nullopt, true},
                          {1, "Views are read-only", false}};
    for (const Case& c : cases) {
        std::optional<db::WriteJob> slot;
        EXPECT_EQ(db::start_write_job(slot, c.refusal, {"public", "t"}, db::job_insert, insert_rows(c.rows)), c.starts)
            << c.rows;
        // A refused start must leave the slot empty, since a filled slot means that a job is under
        // way.
        EXPECT_EQ(slot.has_value(), c.starts);
    }
    std::optional<db::WriteJob> slot;
    ASSERT_TRUE(db::start_write_job(slot, std::nullopt, {"public", "t"}, db::job_insert, insert_rows(1)));
    EXPECT_FALSE(db::start_write_job(slot, std::nullopt, {"public", "t"}, db::job_insert, insert_rows(2)));
    // The second start had two rows, so a size of 1 proves that the running job was not replaced.
    EXPECT_EQ(slot->rows.size(), 1u);
}

// Three rows take four requests: one with first_row set, answered with a statement and no affected
// rows, then one for each row. The preview writes nothing, so the first row has to be sent again;
// the affected count is then 0 + 1 + 1 + 1 = 3.
TEST(WriteJob, an_insert_previews_its_first_row_then_writes_each_row_once) {
    db_test::OpenedClient f;
    std::optional<db::WriteJob> slot;
    ASSERT_TRUE(db::start_write_job(slot, std::nullopt, {"public", "t"}, db::job_insert, insert_rows(3)));
    run_job(f, slot, [](const db::WriteRowRequest& w) -> db::AnswerBody {
        return w.first_row ? done(0, "INSERT INTO t …") : done(1);
    });
    ASSERT_EQ(slot->state, db::JobState::Finished);
    auto writes = f.requests<db::WriteRowRequest>();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_TRUE(writes[0].second.first_row);
    std::vector<std::string> written;
    for (std::size_t i = 1; i < writes.size(); ++i) {
        EXPECT_FALSE(writes[i].second.first_row);
        EXPECT_EQ(writes[i].second.handle, 3u);
        written.push_back(*writes[i].second.values[0].value);
    }
    EXPECT_EQ(written, (std::vector<std::string>{"row 0", "row 1", "row 2"})) << "each row once, the first too";
    EXPECT_EQ(slot->affected, 3u);
    EXPECT_EQ(db::describe_write_result(*slot), "3 rows inserted");
}

// An insert stops at its first refused row. Rows 0 and 1 were written before "row 2" was refused,
// so the message has to say 2 and carry the server's text.
TEST(WriteJob, an_insert_failing_midway_says_how_many_rows_it_wrote) {
    db_test::OpenedClient f;
    std::optional<db::WriteJob> slot;
    ASSERT_TRUE(db::start_write_job(slot, std::nullopt, {"public", "t"}, db::job_insert, insert_rows(5)));
    run_job(f, slot, [](const db::WriteRowRequest& w) -> db::AnswerBody {
        if (w.first_row) return done(0, "INSERT …");
        if (*w.values[0].value == "row 2") return refused("duplicate key value violates unique constraint \"t_pkey\"");
        return done(1);
    });
    ASSERT_EQ(slot->state, db::JobState::Failed);
    EXPECT_EQ(db::describe_write_result(*slot),
              "2 rows inserted, then it stopped: duplicate key value violates unique constraint \"t_pkey\"");
}

// Unlike an insert, a delete carries on past a refused row. Ids 1 and 3 are refused and 0, 2 and 4
// succeed, which gives 3 of 5 deleted and 2 failed. The six requests are the preview and the five
// rows.
TEST(WriteJob, a_delete_waits_for_confirmation_and_counts_its_failures) {
    db_test::OpenedClient f;
    std::optional<db::WriteJob> slot;
    ASSERT_TRUE(db::start_write_job(slot, std::nullopt, {"public", "t"}, db::job_delete, delete_rows(5)));
    auto answer = [](const db::WriteRowRequest& w) -> db::AnswerBody {
        if (w.first_row) return done(0, "DELETE FROM t WHERE id = $1");
        const std::string id = *w.keys[0].value;
        // Both branches are converted to AnswerBody because the conditional operator needs one
        // common type, and DoneBody and ErrorBody do not convert into each other.
        return id == "1" || id == "3" ? db::AnswerBody(refused("still referenced")) : db::AnswerBody(done(1));
    };
    run_job(f, slot, answer);
    ASSERT_EQ(slot->state, db::JobState::Confirming);
    EXPECT_EQ(slot->preview, "DELETE FROM t WHERE id = $1");
    std::vector<db::DbEvent> unclaimed;
    // Pumps once more while the job is still at Confirming; the request count must stay at 1.
    db::pump_write_job(slot, f.client, f.connection, unclaimed);
    EXPECT_EQ(f.requests<db::WriteRowRequest>().size(), 1u) << "nothing more goes out before the user says so";
    db::confirm_delete(*slot);
    run_job(f, slot, answer);
    ASSERT_EQ(slot->state, db::JobState::Finished);
    EXPECT_EQ(f.requests<db::WriteRowRequest>().size(), 6u);
    EXPECT_EQ(db::describe_write_result(*slot), "3 of 5 deleted; 2 failed");
}

TEST(WriteJob, a_first_row_without_a_connection_fails_the_job_at_once) {
    db_test::OpenedClient f;
    std::optional<db::WriteJob> slot;
    ASSERT_TRUE(db::start_write_job(slot, std::nullopt, {"public", "t"}, db::job_delete, delete_rows(2)));
    std::vector<db::DbEvent> unclaimed;
    // The connection 999 is not the one that the fixture opened. A single pump must both try to
    // send and record the failure, so the job does not stay waiting for an answer that cannot
    // come. The failure lands in the job itself, not among the unclaimed events.
    db::pump_write_job(slot, f.client, 999, unclaimed);
    ASSERT_EQ(slot->state, db::JobState::Failed);
    EXPECT_EQ(slot->message, db::not_connected_text);
    EXPECT_TRUE(unclaimed.empty());
}

// The return value says whether the answer belonged to this job, not whether it went well. Request
// 8 is not the job's 9, so it is left for others and the state stays. Request 9 is claimed, but
// rows are no answer to a write, so the job fails.
TEST(WriteJob, answers_of_another_request_or_kind) {
    db::WriteJob job;
    job.rows = insert_rows(2);
    job.kind = db::job_insert;
    job.state = db::JobState::Waiting;
    job.request_id = 9;
    EXPECT_FALSE(db::job_answer(job, 8, db::DoneAnswer{1, "", std::nullopt, 0, 8, {}}));
    EXPECT_EQ(job.state, db::JobState::Waiting);
    EXPECT_TRUE(db::job_answer(job, 9, db::RowsAnswer{}));
    EXPECT_EQ(job.state, db::JobState::Failed);
    EXPECT_EQ(job.message, db::answer_not_understood);
}

// Just 1 takes the singular, so 0 reads "0 rows", and 1234 is written without a separator.
TEST(WriteJob, summaries) {
    db::WriteJob job;
    job.state = db::JobState::Finished;
    job.kind = db::job_update;
    job.affected = 1;
    EXPECT_EQ(db::describe_write_result(job), "1 row updated");
    job.affected = 1234;
    EXPECT_EQ(db::describe_write_result(job), "1234 rows updated");
    job.kind = db::job_delete;
    job.affected = 0;
    EXPECT_EQ(db::describe_write_result(job), "0 rows deleted");
}

// Integers are compared as numbers, so "007" to "7" and "-0" to "0" change nothing. For Number the
// digits count as well: "1.0" to "1" is a change, although the value is equal. Kind None compares
// plain text, and an empty text differs from NULL.
TEST(CellChange, numbers_compare_by_value_and_their_digits) {
    struct Case {
        db::NumberKind kind;
        const char* old_text;
        bool old_null;
        const char* new_text;
        bool new_null;
        bool changed;
    };
    using K = db::NumberKind;
    const Case cases[] = {
        {K::Integer, "007", false, "7", false, false}, {K::Integer, "+5", false, "5", false, false},
        {K::Number, "1.0", false, "1", false, true},   {K::Number, "1e2", false, "100", false, true},
        {K::None, "", true, "", true, false},          {K::None, "", true, "", false, true},
        {K::None, "a", false, "a", false, false},      {K::None, "007", false, "7", false, true},
        {K::Integer, "abc", false, "abc", false, true}, {K::Integer, "-0", false, "0", false, false},
    };
    for (const Case& c : cases) {
        db::EditedCell edit{"n", "integer", c.kind, c.old_text, c.old_null, c.new_text, c.new_null, key("1")};
        auto change = db::cell_change(edit);
        EXPECT_EQ(change.has_value(), c.changed) << c.old_text << " -> " << c.new_text;
        if (change) {
            ASSERT_EQ(change->values.size(), 1u);
            // A new NULL is sent as a missing value, not as an empty text, which would be stored
            // as a real value. The key goes along untouched so that the write finds its row.
            EXPECT_EQ(change->values[0].value, c.new_null ? std::nullopt : std::optional<std::string>(c.new_text));
            EXPECT_EQ(change->key, key("1"));
        }
    }
}

// This check looks at unfinished typing, so the empty text passes, and kind None accepts
// "anything".
TEST(CellChange, quick_check_of_typed_numbers) {
    using K = db::NumberKind;
    const std::tuple<K, const char*, bool> cases[] = {
        {K::Integer, "-12", true}, {K::Integer, "1-2", false}, {K::Integer, "1.5", false}, {K::Integer, "", true},
        {K::Number, "-1.5e+3", true}, {K::Number, "1,5", false}, {K::None, "anything", true}};
    for (const auto& [kind, text, ok] : cases) EXPECT_EQ(db::quick_check(kind, text), ok) << text;
}

// Ticks are stored by row key, while the flags of a frame go by position. Staging links the two:
// position 1 is key 11 at first, so the tick is kept as key 11 and appears at position 5 once that
// row is staged there.
TEST(RowMarks, a_tick_survives_scrolling_and_an_untick_removes_it) {
    db::RowMarks marks;
    db::stage_row(marks, 0, key("10"));
    db::stage_row(marks, 1, key("11"));
    // The second staging of position 1 is ignored, so the tick below belongs to key 11 and not to
    // 99.
    db::stage_row(marks, 1, key("99"));  // a position is staged once a frame
    std::vector<bool> flags(2, false);
    flags[1] = true;
    db::write_marks(marks, flags);
    ASSERT_EQ(marks.picked.size(), 1u);
    EXPECT_EQ(marks.picked[0], key("11"));

    // Scrolled: row 11 is now at position 5, then back at 1.
    db::clear_staged(marks);
    db::stage_row(marks, 5, key("11"));
    std::vector<bool> shown(8, false);
    db::read_marks(marks, shown);
    EXPECT_TRUE(shown[5]);
    db::clear_staged(marks);
    db::stage_row(marks, 1, key("11"));
    // The rows are staged here in the order 1, 0; the flags must still follow the positions and
    // not the order of the calls.
    db::stage_row(marks, 0, key("10"));
    std::vector<bool> back(2, false);
    db::read_marks(marks, back);
    EXPECT_EQ(back, (std::vector<bool>{false, true}));
    back[1] = false;
    // Key 11 is staged and its flag is now off, so it is removed. Both picked and marked must end
    // up empty, or the tick could come back later.
    db::write_marks(marks, back);
    EXPECT_TRUE(marks.picked.empty());
    EXPECT_TRUE(marks.marked.empty());
}

TEST(TableText, one_line_and_key_values) {
    EXPECT_EQ(db::one_line("a\tb\nc\rd", 10), "a b c d");
    // The limit counts characters, not bytes: é takes two bytes in UTF-8, so two characters give
    // three bytes and no half character is left.
    EXPECT_EQ(db::one_line("h\xC3\xA9llo", 2), "h\xC3\xA9");
    // Values come back in the order of the key columns, not of the shown ones: id is third on
    // screen and part second, yet the result is "1", "2".
    auto values = db::key_values({"id", "part"}, {"name", "part", "id"}, {"x", "2", "1"});
    EXPECT_FALSE(values.failed);
    EXPECT_EQ(values.values, (std::vector<std::optional<std::string>>{"1", "2"}));
    EXPECT_TRUE(db::key_values({"id"}, {"name"}, {"x"}).failed) << "a key column not shown";
    EXPECT_TRUE(db::key_values({"id"}, {"id"}, {std::nullopt}).failed) << "a NULL key";
}
