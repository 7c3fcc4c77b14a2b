// The client with the real helper program and a real PostgreSQL: a query,
// a three-row batch insert that writes three rows, and a killed helper that
// is started again and answers.
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "space/db/helperproc.h"
#include "space/db/writejob.h"
#include "tests/space/db/helper/helperpipe.h"
#include "tests/space/db/pgserver.h"

using namespace std::chrono_literals;

namespace {

// Carries reports from the helper's callback to the test's thread in the order they came. next()
// waits up to 60 seconds and returns nothing on a timeout, so a silent helper fails a test instead
// of hanging it.
struct Reports {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<db::HelperReport> queue;
    void post(db::HelperReport report) {
        std::lock_guard g(lock);
        queue.push_back(std::move(report));
        arrived.notify_all();
    }
    std::optional<db::HelperReport> next() {
        std::unique_lock g(lock);
        if (!arrived.wait_for(g, 60s, [&] { return !queue.empty(); })) return std::nullopt;
        db::HelperReport report = std::move(queue.front());
        queue.erase(queue.begin());
        return report;
    }
};

// The ids of this process's children that run the helper program.
std::vector<pid_t> helper_children() {
    std::vector<pid_t> out;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        // Entries of /proc that are not processes give no usable stat line; the line stays empty
        // and is skipped by the check below.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The program's name stands in parentheses and may itself contain one, so the last ")" is
        // taken as its end. For "12 (tessaloo-db) S 7" the text after it and a space is "S 7":
        // state S, parent 7.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(tessaloo-db)") == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // A killed child stays in /proc as a zombie, state Z, until its parent collects it.
        // Counting it would make a restarted helper look like two.
        if (parent == ::getpid() && state != 'Z') out.push_back(static_cast<pid_t>(std::stoi(entry.path().filename())));
    }
    return out;
}

class ClientOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        server_ = testpg::shared_server(reason);
        if (!server_) GTEST_SKIP() << reason;
        if (!std::filesystem::exists(testdb::helper_path())) GTEST_SKIP() << "no helper program beside the tests";
        client_.emplace(db::helper_start(testdb::helper_path(), [this](db::HelperReport r) { reports_.post(std::move(r)); }),
                        [] {});
    }

    // Hands the helper's reports to the client until `done` holds; false when they stopped coming.
    template <class Done>
    bool pump_until(Done done) {
        // The condition is tested before any wait, so a state already reached needs no further
        // report. Events are kept in events_ and not dropped, because the answer to one request
        // may arrive while the test waits for something else.
        while (!done()) {
            std::optional<db::HelperReport> report = reports_.next();
            if (!report) return false;
            client_->receive(std::move(*report));
            for (db::DbEvent& e : client_->take_events()) events_.push_back(std::move(e));
        }
        return true;
    }
    std::uint32_t open() {
        const std::uint32_t id = client_->open_connection(server_->superuser_url());
        EXPECT_TRUE(pump_until([&] { return client_->connection(id)->opened || client_->connection(id)->error; }));
        EXPECT_EQ(client_->connection(id)->error, std::nullopt);
        return id;
    }
    // The pointer leads into events_, so it holds only until the next pump adds an event and the
    // vector may move its storage. Use one query's rows before starting another query.
    const db::DbEvent* answer_to(std::uint32_t id) {
        for (const db::DbEvent& e : events_)
            if (db::answered_request(e) == id) return &e;
        return nullptr;
    }
    // Waits for the answer to this very request. An error answer is recorded as a test failure
    // with its message and gives null, so callers must check the pointer before using it.
    const db::RowsAnswer* query(std::uint32_t connection, const std::string& sql) {
        const std::uint32_t id = client_->run_sql(connection, sql, false, 30000, 1000);
        EXPECT_TRUE(pump_until([&] { return answer_to(id) != nullptr; }));
        const db::DbEvent* got = answer_to(id);
        if (!got) return nullptr;
        if (auto* error = std::get_if<db::ErrorAnswer>(got)) ADD_FAILURE() << error->message;
        return std::get_if<db::RowsAnswer>(got);
    }

    const testpg::Server* server_ = nullptr;
    // Declared before client_, so it is destroyed after it: the client's callback posts into this
    // queue.
    Reports reports_;
    std::optional<db::DbHelperClient> client_;
    std::vector<db::DbEvent> events_;
};

}  // namespace

TEST_F(ClientOnServer, a_query_comes_back_as_rows) {
    const std::uint32_t connection = open();
    const db::RowsAnswer* rows = query(connection, "select 1 as a, 'x''y' as b, null::text as c");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->columns.size(), 3u);
    EXPECT_EQ(rows->columns[1].name, "b");
    ASSERT_EQ(rows->rows.size(), 1u);
    // Values arrive as text, so the number 1 is "1", and an SQL null is an empty optional,
    // distinct from an empty string.
    EXPECT_EQ(rows->rows[0], (db::ResultRow{"1", "x'y", std::nullopt}));
}

TEST_F(ClientOnServer, a_three_row_insert_writes_three_rows) {
    ASSERT_TRUE(server_->psql("drop table if exists batch_three; create table batch_three (id serial primary key, name text)"));
    const std::uint32_t connection = open();
    std::vector<db::JobRow> rows;
    for (const char* name : {"one", "two", "three"})
        rows.push_back({{}, {db::ColumnValue{"name", "text", name}}, db::row_insert});
    std::optional<db::WriteJob> job;
    ASSERT_TRUE(db::start_write_job(job, std::nullopt, {"public", "batch_three"}, db::job_insert, std::move(rows)));
    auto ended = [&] { return job->state == db::JobState::Finished || job->state == db::JobState::Failed; };
    // pump_write_job sends what the job needs next, and job_answer feeds the replies back and
    // moves its state. The state is checked again right after the pump because the job may end
    // there; waiting for another report would then run into the timeout.
    while (!ended()) {
        std::vector<db::DbEvent> unclaimed;
        db::pump_write_job(job, *client_, connection, unclaimed);
        if (ended()) break;
        std::optional<db::HelperReport> report = reports_.next();
        ASSERT_TRUE(report) << "the helper stopped answering";
        client_->receive(std::move(*report));
        for (db::DbEvent& e : client_->take_events()) {
            if (auto id = db::answered_request(e)) db::job_answer(*job, *id, e);
        }
    }
    ASSERT_EQ(job->state, db::JobState::Finished) << job->message;
    EXPECT_EQ(db::job_summary(*job), "3 rows inserted");
    // Reads the table through psql and not through the client under test, so the rows are
    // confirmed by a separate route.
    EXPECT_EQ(server_->psql("select string_agg(name, ',' order by id) from batch_three"), "one,two,three");
}

TEST_F(ClientOnServer, a_killed_helper_is_started_again_and_answers) {
    const std::uint32_t connection = open();
    std::vector<pid_t> children = helper_children();
    ASSERT_EQ(children.size(), 1u);
    ASSERT_EQ(::kill(children[0], SIGKILL), 0);
    // The client learns of the helper's end only from a report, so "opened" is still true just
    // after the kill. Waiting for it to turn false first keeps the next wait from passing on the
    // old connection.
    ASSERT_TRUE(pump_until([&] { return !client_->connection(connection)->opened; })) << "its end is seen";
    ASSERT_TRUE(pump_until([&] { return client_->connection(connection)->opened; })) << "opened again";
    std::vector<pid_t> now = helper_children();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], children[0]) << "a new helper answers";
    const db::RowsAnswer* rows = query(connection, "select 41 + 1");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_EQ(rows->rows[0][0], "42");
}
