/*
 * Takes one SQL text through its whole run without drawing anything: a press queues it or asks for
 * confirmation, sending turns the queue into a request, and the answer becomes a result and a
 * history entry. All of that state sits in one SqlEditor, which moves from queued or confirming to
 * running and then to a result. The order matters, since an answer is accepted only for the
 * request that is running. Times are passed in rather than read from a clock, so durations come
 * out exact. The later tests cover the status and history texts, the sort order and picking from
 * the history.
 */
#include "space/db/sqlrun.h"

#include <gtest/gtest.h>

#include "tests/space/db/recorder.h"

using namespace std::chrono_literals;

namespace {

struct Fixture : db_test::OpenedClient {
    // Keeps the run requests out of what the client has sent and drops the ids they are paired
    // with.
    std::vector<db::RunSqlRequest> runs() const {
        std::vector<db::RunSqlRequest> out;
        for (const auto& [id, run] : requests<db::RunSqlRequest>()) out.push_back(run);
        return out;
    }
};

// A fixed start time: tests add milliseconds to it to say when an answer arrives, so no real
// waiting is involved.
const auto t0 = std::chrono::steady_clock::time_point{} + 1000s;

}  // namespace

TEST(SqlRun, blank_text_and_presses_while_busy_do_nothing) {
    db::SqlEditor editor;
    editor.text = "  \n\t ";
    // The second argument says whether the environment refuses writes, and false stands for one
    // that allows them.
    db::press_run(editor, false);
    EXPECT_FALSE(editor.queued);
    editor.text = " select 1 ";
    db::press_run(editor, false);
    ASSERT_TRUE(editor.queued);
    // The text is trimmed on its way into the queue, while the box keeps its blanks.
    EXPECT_EQ(editor.queued->sql, "select 1");
    editor.text = "select 2";
    db::press_run(editor, false);
    EXPECT_EQ(editor.queued->sql, "select 1") << "one waits in the queue";

    // With writes allowed the press goes to confirming instead of queued. The pending question
    // must keep its own text, or the user would agree to one statement and run another.
    db::SqlEditor asking;
    asking.allow_writes = true;
    asking.text = "delete from t";
    db::press_run(asking, false);
    ASSERT_TRUE(asking.confirming);
    EXPECT_FALSE(asking.queued);
    asking.text = "select 3";
    db::press_run(asking, false);
    EXPECT_EQ(*asking.confirming, "delete from t") << "the dialog asks";
}

// A run counts as a write only when the switch is on and the environment does not refuse writes.
// Writes get 300000 ms, five minutes, and other runs get 30000 ms, half a minute.
TEST(SqlRun, the_write_flag_and_time_limit_follow_the_switch_and_the_environment) {
    struct Case {
        const char* name;
        bool allow_writes;
        bool refuses_writes;
        bool accept;
        bool sent_write;
        std::uint32_t limit;
    };
    const Case cases[] = {
        {"writes off", false, false, false, false, 30000},
        {"writes allowed and confirmed", true, false, true, true, 300000},
        {"writes allowed on Prod", true, true, false, false, 30000},
    };
    for (const Case& c : cases) {
        Fixture f;
        db::SqlEditor editor;
        editor.allow_writes = c.allow_writes;
        editor.text = "update t set a = 1";
        db::press_run(editor, c.refuses_writes);
        // Only the middle case is asked and needs an answer. On Prod the switch is on as well, but
        // the refusal wins, so the press queues at once and the run goes out without the write
        // flag.
        if (c.accept) db::answer_confirmation(editor, true, c.refuses_writes);
        db::send_runs(editor, f.client, f.connection, c.refuses_writes, t0);
        auto runs = f.runs();
        // One request is expected in each case, which also shows that the unconfirmed cases were
        // not held back by a question.
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].write, c.sent_write) << c.name;
        EXPECT_EQ(runs[0].time_limit_ms, c.limit) << c.name;
        EXPECT_EQ(runs[0].row_limit, 1000u) << c.name;
        EXPECT_EQ(runs[0].handle, 3u) << c.name;
        // Sending moves the text from the queue to running, where it waits for its answer.
        ASSERT_TRUE(editor.running) << c.name;
    }
    db::SqlEditor dismissed;
    dismissed.allow_writes = true;
    dismissed.text = "drop table t";
    db::press_run(dismissed, false);
    // The first flag is the user's answer, false for a dismissal, and the second is again whether
    // writes are refused.
    db::answer_confirmation(dismissed, false, false);
    EXPECT_FALSE(dismissed.confirming);
    EXPECT_FALSE(dismissed.queued) << "dismissing runs nothing";
}

TEST(SqlRun, stop_sends_one_cancel_for_the_running_request) {
    Fixture f;
    db::SqlEditor editor;
    editor.text = "select pg_sleep(5)";
    db::press_run(editor, false);
    db::send_runs(editor, f.client, f.connection, false, t0);
    // The id is kept here because applying the answer further down ends the run and clears
    // running.
    const std::uint32_t id = editor.running->request_id;
    // Pressing stop only marks the editor; the cancel request itself goes out with the next
    // send_runs.
    db::press_stop(editor);
    db::send_runs(editor, f.client, f.connection, false, t0);
    // The second send after the stop must add nothing, because the page sends on every frame and
    // would otherwise repeat the cancel until the answer came.
    db::send_runs(editor, f.client, f.connection, false, t0);
    int cancels = 0;
    for (const auto& r : f.sent)
        if (auto* c = std::get_if<db::CancelQueryRequest>(&r.request)) {
            ++cancels;
            EXPECT_EQ(c->request, id);
        }
    EXPECT_EQ(cancels, 1);
    // The true in the answer marks it as a cancellation, which decides between the cancelled and
    // the error status. This answer brings no elapsed time, so the duration is counted from the
    // start of the run: 1500 ms. The 77 is the time stamped on the history entry.
    auto entry = db::apply_answer(editor, db::ErrorAnswer{"canceling statement", std::nullopt, true, id, std::nullopt}, t0 + 1500ms, 77);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->status, db::history_cancelled);
    EXPECT_EQ(entry->duration, 1500u);
    EXPECT_EQ(entry->when, 77u);
    EXPECT_EQ(editor.result->kind, db::SqlResultKind::Cancelled);
}

TEST(SqlRun, answers_become_results_and_history_entries) {
    // Makes an editor in the middle of run id with a sort left over from an earlier result, so a
    // case can check that a new result clears it.
    auto running = [](std::uint32_t id) {
        db::SqlEditor editor;
        editor.running = db::RunningRun{"update t set a = 1", t0, id, true};
        editor.sort_column = 2;
        return editor;
    };
    {
        db::SqlEditor editor = running(5);
        // The answer names request 6 while 5 is running, so it yields no entry and the run goes on
        // waiting.
        EXPECT_FALSE(db::apply_answer(editor, db::DoneAnswer{3, "UPDATE 3", std::nullopt, 4, 6, {}}, t0 + 4ms, 1))
            << "another request's answer";
        EXPECT_TRUE(editor.running);
        auto entry = db::apply_answer(editor, db::DoneAnswer{3, "UPDATE 3", std::nullopt, 4, 5, {"NOTICE: kept"}}, t0 + 4ms, 1);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->status, db::history_affected);
        EXPECT_EQ(entry->count, 3u);
        EXPECT_EQ(db::status_line(*editor.result), "UPDATE 3 · 4 ms");
        EXPECT_EQ(editor.result->notices, std::vector<std::string>{"NOTICE: kept"});
        // The count goes up with the new result. The sort returns to -1, meaning unsorted, since
        // the old column number may mean something else, or nothing, in the new columns.
        EXPECT_EQ(editor.result_count, 1u);
        EXPECT_EQ(editor.sort_column, -1);
        EXPECT_FALSE(editor.running);
    }
    {
        db::SqlEditor editor = running(5);
        db::RowsAnswer rows;
        rows.columns = {{"a", "int4"}};
        rows.rows = {{"1"}};
        rows.elapsed_ms = 12;
        rows.request_id = 5;
        rows.notices = {"WARNING: shown with the rows"};
        // The answer arrives 900 ms after the start but reports 12 ms itself, and a reported time
        // wins over the measured one.
        auto entry = db::apply_answer(editor, rows, t0 + 900ms, 1);
        ASSERT_TRUE(entry);
        EXPECT_EQ(editor.result->notices, rows.notices);
        EXPECT_EQ(entry->duration, 12u) << "the helper's own time";
        EXPECT_EQ(entry->status, db::history_rows);
        EXPECT_EQ(entry->count, 1u);
        EXPECT_EQ(db::status_line(*editor.result), "1 row · 12 ms");
    }
    {
        db::SqlEditor editor = running(5);
        // The false means the run was not cancelled, so it is an error. The message goes to the
        // history entry, while the detail is kept on the result.
        auto entry = db::apply_answer(editor, db::ErrorAnswer{"syntax error", "at or near x", false, 5, std::nullopt}, t0 + 2ms, 1);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->status, db::history_error);
        EXPECT_EQ(entry->message, "syntax error");
        EXPECT_EQ(editor.result->kind, db::SqlResultKind::Error);
        EXPECT_EQ(editor.result->detail, "at or near x");
        // An error has no status line.
        EXPECT_EQ(db::status_line(*editor.result), "");
    }
}

TEST(SqlRun, a_run_without_a_connection_shows_the_local_error) {
    Fixture f;
    db::SqlEditor editor;
    editor.text = "select 1";
    db::press_run(editor, false);
    // No open connection has the handle 999, so nothing reaches a helper. The client raises the
    // error as an event of its own.
    db::send_runs(editor, f.client, 999, false, t0);
    auto events = f.client.take_events();
    ASSERT_EQ(events.size(), 1u);
    // The local error goes through the same path as a helper's answer, so it has to carry the id
    // of the running request to be accepted.
    auto entry = db::apply_answer(editor, events[0], t0, 1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(editor.result->message, db::not_connected_text);
}

TEST(SqlRun, status_lines) {
    // Builds a result of the given size and time. The cell contents do not matter here, as the
    // status line uses counts.
    auto rows_result = [](std::size_t rows, std::size_t columns, std::uint64_t ms) {
        db::SqlResult r;
        r.columns.resize(columns, {"c", "text"});
        r.rows.resize(rows, db::ResultRow(columns));
        r.elapsed_ms = ms;
        return r;
    };
    EXPECT_EQ(db::status_line(rows_result(1, 1, 12)), "1 row · 12 ms");
    // From one second up the time is shown in seconds, so 1500 ms reads 1.5 s. From a minute up it
    // is in whole units: 61500 ms reads 1 min 1 s and the half second is dropped.
    EXPECT_EQ(db::status_line(rows_result(1234, 1, 1500)), "1,234 rows · 1.5 s");
    EXPECT_EQ(db::status_line(rows_result(2, 1, 61500)), "2 rows · 1 min 1 s");
    EXPECT_EQ(db::status_line(rows_result(0, 1, 999)), "0 rows · 999 ms");
    // At most 32 columns are shown, and the line says so when the result has more.
    EXPECT_EQ(db::status_line(rows_result(3, 40, 4)), "3 rows · 4 ms · first 32 of 40 columns");
    db::SqlResult cut = rows_result(1000, 1, 4);
    cut.truncated = true;
    // A truncated result says that it is only the beginning, and names the total just when that is
    // known.
    EXPECT_EQ(db::status_line(cut), "Showing the first 1,000 rows · 4 ms");
    cut.total = 5000;
    EXPECT_EQ(db::status_line(cut), "Showing the first 1,000 of 5,000 rows · 4 ms");
    db::SqlResult affected;
    // The text starts with a bracket and so has no first keyword; the line falls back to the plain
    // count of rows affected.
    affected.sql = "(select 1)";
    affected.affected = 2;
    affected.elapsed_ms = 4;
    EXPECT_EQ(db::status_line(affected), "2 rows affected · 4 ms");
    // The leading comment is skipped, so UPDATE is found and put before the count.
    affected.sql = "-- tidy\nupdate t set a = 1";
    EXPECT_EQ(db::status_line(affected), "UPDATE 2 · 4 ms");
    // Without a count of affected rows there is nothing to put after a keyword, so the line reads
    // Done.
    affected.affected.reset();
    EXPECT_EQ(db::status_line(affected), "Done · 4 ms");
}

// The word comes back in capitals. Comments of both kinds may stand before it in any number, a
// lone carriage return ends a line comment, and an unclosed block comment swallows the rest and
// leaves an empty word.
TEST(SqlRun, first_keyword_skips_blanks_and_comments) {
    const std::pair<const char*, const char*> cases[] = {
        {"select 1", "SELECT"},
        {"  -- a note\n  update t", "UPDATE"},
        {"/* one */ /* two */\n-- three\nDelete from t", "DELETE"},
        {"(select 1)", ""},
        {"-- only a comment", ""},
        {"/* never closed", ""},
        {"with x as (select 1) select * from x", "WITH"},
        {"-- a note\rupdate t", "UPDATE"},
    };
    for (const auto& [sql, word] : cases) EXPECT_EQ(db::first_keyword(sql), word) << sql;
}

TEST(SqlRun, history_texts) {
    db::HistoryEntry e;
    e.sql = "update t set a = 1";
    e.status = db::history_affected;
    e.count = 3;
    e.duration = 4;
    EXPECT_EQ(db::history_summary(e), "UPDATE 3 · 4 ms");
    e.status = db::history_rows;
    e.count = 1234;
    EXPECT_EQ(db::history_summary(e), "1,234 rows · 4 ms");
    e.status = db::history_error;
    e.message = "no such table";
    EXPECT_EQ(db::history_summary(e), "Error: no such table");
    e.status = db::history_cancelled;
    EXPECT_EQ(db::history_summary(e), "Cancelled · 4 ms");
    const std::pair<std::uint64_t, const char*> ago[] = {
        {0, "just now"}, {59, "just now"}, {60, "1 min ago"}, {3599, "59 min ago"},
        {3600, "1 h ago"}, {86399, "23 h ago"}, {86400, "1 d ago"}};
    // The cases stand on both sides of each change of unit, and the division rounds down: 3599
    // seconds are 59 minutes, and 86399 seconds are 23 hours.
    for (const auto& [seconds, text] : ago) EXPECT_EQ(db::time_ago(100000 + seconds, 100000), text) << seconds;
    EXPECT_EQ(db::time_ago(5, 10), "just now") << "a time ahead counts as now";
}

TEST(SqlRun, sorting_compares_numbers_as_numbers_and_keeps_nulls_last) {
    // The rows mix numbers, one of them with blanks around it, a word, a null and a row with no
    // cells at all.
    const std::vector<db::ResultRow> rows = {{"10"}, {std::nullopt}, {"9"}, {"abc"}, {" 9.5 "}, {}};
    EXPECT_EQ(db::sorted_rows(rows, -1, false), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    // The answer is a list of row numbers, and the rows stay in place. Ascending gives 9, 9.5, 10
    // and then the word; comparing text would have put 10 before 9.
    EXPECT_EQ(db::sorted_rows(rows, 0, false), (std::vector<std::size_t>{2, 4, 0, 3, 1, 5}));
    // Descending turns round the values only. The null and the missing cell stay at the end, in
    // their own order.
    EXPECT_EQ(db::sorted_rows(rows, 0, true), (std::vector<std::size_t>{3, 0, 4, 2, 1, 5}));
    const std::vector<db::ResultRow> texts = {{"ab"}, {"a"}, {"B"}, {"ab"}};
    // By bytes a capital B comes before a small a, and the two equal texts keep their order, 0
    // before 3.
    EXPECT_EQ(db::sorted_rows(texts, 0, false), (std::vector<std::size_t>{2, 1, 0, 3})) << "bytes; a prefix first; stable";

    db::SqlEditor editor;
    editor.result = db::SqlResult{};
    editor.result->rows = rows;
    editor.sort_column = 0;
    EXPECT_EQ(db::display_order(editor).front(), 2u);
    // The order for the ascending sort has been asked for already, so a kept one must not be
    // returned once the direction changes.
    editor.sort_descending = true;
    EXPECT_EQ(db::display_order(editor).front(), 3u) << "made again for the new sort";
}

TEST(SqlRun, a_picked_history_row_fills_the_box_and_closes_the_dialog) {
    db::SqlHistory history;
    db::HistoryEntry older, newer;
    older.sql = "select 1";
    newer.sql = "select 2";
    db::add_entry(history, older);
    db::add_entry(history, newer);
    db::SqlEditor editor;
    editor.text = "typed";
    editor.history_open = true;
    // Rows count from the newest, so index 1 is the entry that was added first.
    db::pick_history(editor, history, 1);
    EXPECT_EQ(editor.text, "select 1");
    EXPECT_FALSE(editor.history_open);
    editor.history_open = true;
    db::pick_history(editor, history, 5);
    EXPECT_EQ(editor.text, "select 1") << "no such row: the text stays";
    EXPECT_FALSE(editor.history_open);
}
