// The client with the real helper program and a real PostgreSQL: a query,
// and a three-row batch insert that writes three rows.
#include "tests/space/db/client_server.h"

#include "space/db/writejob.h"

using db_test::ClientOnServer;

TEST_F(ClientOnServer, a_query_comes_back_as_rows) {
    const std::uint32_t connection = open();
    const db::RowsAnswer* rows = query(connection, "select 1 as a, 'x''y' as b, null::text as c");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->columns.size(), 3u);
    EXPECT_EQ(rows->columns[1].name, "b");
    ASSERT_EQ(rows->rows.size(), 1u);
    // The doubled quote is one quote in the value, and SQL NULL arrives as an empty optional, not
    // as empty text.
    EXPECT_EQ(rows->rows[0], (db::ResultRow{"1", "x'y", std::nullopt}));
}

TEST_F(ClientOnServer, a_three_row_insert_writes_three_rows) {
    const std::uint32_t connection = open();
    // Its own table: a server kept for the Windows run is shared.
    const std::string table = "batch_" + testpg::Server::random_name();
    ASSERT_TRUE(write(connection, "create table " + table + " (id serial primary key, name text)"));
    std::vector<db::JobRow> rows;
    for (const char* name : {"one", "two", "three"})
        rows.push_back({{}, {db::ColumnValue{"name", "text", name}}, db::row_insert});
    std::optional<db::WriteJob> job;
    ASSERT_TRUE(db::start_write_job(job, std::nullopt, {"public", table}, db::job_insert, std::move(rows)));
    auto ended = [&] { return job->state == db::JobState::Finished || job->state == db::JobState::Failed; };
    // Each round lets the job send what it can, then waits for one report and passes its answers
    // on by request id. The fixture's pump_until would not do here, as it puts the events into
    // events_ and the job would not see them.
    while (!ended()) {
        std::vector<db::DbEvent> unclaimed;
        db::pump_write_job(job, *client_, connection, unclaimed);
        // The pump itself can end the job; waiting then would sit out the queue's 60 seconds for a
        // report that need not come.
        if (ended()) break;
        std::optional<db::HelperReport> report = reports_.next();
        ASSERT_TRUE(report) << "the helper stopped answering";
        client_->receive(std::move(*report));
        for (db::DbEvent& e : client_->take_events()) {
            if (auto id = db::answered_request(e)) db::job_answer(*job, *id, e);
        }
    }
    ASSERT_EQ(job->state, db::JobState::Finished) << job->message;
    EXPECT_EQ(db::describe_write_result(*job), "3 rows inserted");
    // The serial id gives the order of insertion, so one comparison catches an absent, a repeated
    // and a misplaced row.
    const db::RowsAnswer* written = query(connection, "select string_agg(name, ',' order by id) from " + table);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->rows.size(), 1u);
    EXPECT_EQ(written->rows[0][0], "one,two,three") << "each row once";
    EXPECT_TRUE(write(connection, "drop table " + table));
}
