// The helper program against a real PostgreSQL server, over its pipes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "space/db/helper/session.h"
#include "plat/loopback.h"
#include "space/db/helper/message.h"
#include "tests/space/db/helper/fakeserver.h"
#include "tests/space/db/helper/helperpipe.h"
#include "tests/space/db/pgserver.h"

namespace {

using namespace std::chrono_literals;

// Drives the helper program over its pipes against a shared PostgreSQL server and checks both its
// answers and what the server holds afterwards. The fixture starts a helper for each test, numbers
// the requests and turns answers into handles, rows or single cells. Side effects are confirmed by
// a second route: another session, a marker file in the server's folder, or a plain session that
// speaks the wire protocol itself. One test drives the Connection class in process instead. Roles,
// settings and files outlive a test, so the tests clear or tolerate what an earlier run left.
class HelperOnServer : public ::testing::Test {
protected:
    // GTEST_SKIP and GTEST_FAIL both return from SetUp, and gtest runs no test body after either,
    // so the tests use server_ and helper_ without checking them. A missing server skips the test
    // with its reason; a helper that does not start fails it.
    void SetUp() override {
        std::string reason;
        server_ = testpg::shared_server(reason);
        if (server_ == nullptr) GTEST_SKIP() << reason;
        // Each test gets a helper of its own, so open handles, a cancelled run or a closed input
        // cannot reach the next test. The server, in contrast, is shared.
        helper_ = std::make_unique<testdb::HelperPipe>();
        if (helper_->problem()) GTEST_FAIL() << "the helper did not start: " << *helper_->problem();
    }

    // Opens the address; the handle, or the error's message.
    std::expected<std::uint32_t, db::ErrorBody> open(const std::string& url) {
        // Each open takes the next request id. A lost answer and an answer of another kind are
        // both turned into an ErrorBody, so that callers have one error path and can print its
        // message.
        const auto answer = helper_->ask(db::OpenRequest{url}, next_id_++);
        if (!answer) return std::unexpected(db::ErrorBody{"no answer", "", {}, {}, {}, false});
        if (const auto* opened = std::get_if<db::OpenedBody>(&answer->body)) return opened->handle;
        if (const auto* error = std::get_if<db::ErrorBody>(&answer->body)) return std::unexpected(*error);
        return std::unexpected(db::ErrorBody{"another answer", "", {}, {}, {}, false});
    }

    // A failed open is recorded without stopping the test, which goes on with handle 0, the same
    // value fresh_database gives on failure.
    std::uint32_t open_superuser() {
        const auto handle = open(server_->superuser_url());
        EXPECT_TRUE(handle.has_value()) << (handle ? "" : handle.error().message);
        return handle.value_or(0);
    }

    // Sends one request and waits for its answer. A lost answer comes back as an ErrorBody with
    // the message "no answer", so holding an ErrorBody does not by itself show that the helper
    // refused something; the message or the sqlstate compared beside it does.
    db::AnswerBody ask(const db::Request& request) {
        const std::uint32_t id = next_id_++;
        const auto answer = helper_->ask(request, id);
        if (!answer) return db::ErrorBody{"no answer", "", {}, {}, {}, false};
        EXPECT_EQ(answer->request_id, id);
        return answer->body;
    }

    // Runs SQL with writes on; fails the test when it fails.
    void script(std::uint32_t handle, const std::string& sql) {
        // Streaming error->message is fine although error is null on success: gtest evaluates the
        // streamed part only when the assertion fails. ASSERT_EQ returns from this function alone,
        // so the test that called it runs on after a failed script.
        const db::AnswerBody body = ask(db::RunScriptRequest{handle, sql});
        const auto* error = std::get_if<db::ErrorBody>(&body);
        ASSERT_EQ(error, nullptr) << error->message << " in " << sql;
    }

    // The rows of a query, read-only unless `write`.
    std::vector<db::ResultRow> rows(std::uint32_t handle, const std::string& sql, bool write = false) {
        // The last two numbers are the time limit and the row limit. time_limit_cancel_and_row_cut
        // shows both at work: 300 stops pg_sleep(5), and 1000 cuts a result of 1500 rows.
        const db::AnswerBody body = ask(db::RunSqlRequest{handle, sql, write, 30000, 1000});
        const auto* rows = std::get_if<db::RowsBody>(&body);
        // A statement that answers without rows, such as an INSERT, counts as a failure here. The
        // empty vector returned then makes single() give its "none" text, so the comparison in the
        // test fails too, after the cause has been printed.
        if (rows == nullptr) {
            const auto* error = std::get_if<db::ErrorBody>(&body);
            ADD_FAILURE() << sql << ": " << (error ? error->message : "not rows");
            return {};
        }
        return rows->rows;
    }

    // Gives the one cell of a one-row, one-column result. No row, several rows, several columns
    // and a NULL cell all give the same "none" text, so a query that must tell NULL apart spells
    // it out in SQL, as the coalesce calls below do. An empty string stays an empty string.
    std::string single(std::uint32_t handle, const std::string& sql, bool write = false) {
        const auto got = rows(handle, sql, write);
        if (got.size() != 1 || got[0].size() != 1 || !got[0][0]) return "<none>";
        return *got[0][0];
    }

    // A database of the test's own, emptied, so that tests do not see each
    // other's tables (a kept server already has it from an earlier run).
    std::uint32_t fresh_database(const std::string& name) {
        // The conditions are tried from left to right: SELECT 1 in the named database tells
        // whether it exists, and CREATE DATABASE runs only when that fails. When owned is false
        // neither runs, and the database must already be there for the open below to work.
        if (server_->owned && !server_->psql("SELECT 1", name) && !server_->psql("CREATE DATABASE " + name + ";")) {
            ADD_FAILURE() << "could not make the database " << name;
            return 0;
        }
        const auto handle = open(server_->superuser_url(name));
        EXPECT_TRUE(handle.has_value()) << (handle ? "" : handle.error().message);
        if (!handle) return 0;
        // Dropping public with CASCADE takes the tables, functions and types in it along. The new
        // public schema grants nothing to PUBLIC, which is why tests with other logins grant USAGE
        // on it. Roles, large objects, files, other schemas and ALTER DATABASE settings are not
        // touched here: a test that makes them has to clear them itself.
        script(*handle, "DROP SCHEMA IF EXISTS app CASCADE; DROP SCHEMA public CASCADE; CREATE SCHEMA public;"
                        "DROP TYPE IF EXISTS mood");
        return *handle;
    }

    // Borrowed from testpg and not deleted here. A test body never finds it null, because SetUp
    // skips the test in that case.
    const testpg::Server* server_ = nullptr;
    std::unique_ptr<testdb::HelperPipe> helper_;
    // Ids are dealt out from 1. Messages whose answer nobody waits for, a cancel or a close, are
    // sent with 0. Ids chosen by hand, 900 and 77 below, must stay apart from the ones dealt out
    // here, or an answer could be taken for another request's.
    std::uint32_t next_id_ = 1;
};

// Both password methods must give a working session, and session_user shows that each handle
// reaches its own login. The refusals then come from two places: those with an sqlstate are the
// server's, those with an empty one are the helper's own words.
TEST_F(HelperOnServer, logins_by_scram_and_md5_and_their_refusals) {
    const auto scram = open(server_->url(testpg::scram_user, testpg::scram_password));
    ASSERT_TRUE(scram.has_value()) << scram.error().message;
    const auto md5 = open(server_->url(testpg::md5_user, testpg::md5_password));
    ASSERT_TRUE(md5.has_value()) << md5.error().message;
    // Both connections are open at the same time, so one handle for the two would send the queries
    // below to the wrong login.
    EXPECT_NE(*scram, *md5);
    EXPECT_EQ(single(*md5, "SELECT session_user"), testpg::md5_user);
    EXPECT_EQ(single(*scram, "SELECT session_user"), testpg::scram_user);

    struct Refusal {
        std::string url;
        std::string message;
        std::string sqlstate;
    };
    // The missing database is asked for with the right password, because PostgreSQL reports it
    // only once the login has passed; with a wrong one the answer would be 28P01 instead of 3D000.
    // The last address has an empty password for a user who needs one, and the helper says so
    // itself.
    const std::vector<Refusal> refusals = {
        {server_->url(testpg::scram_user, "wrong"), "password authentication failed for user \"scram_user\"", "28P01"},
        {server_->url(testpg::md5_user, "wrong"), "password authentication failed for user \"md5_user\"", "28P01"},
        {server_->url(testpg::scram_user, testpg::scram_password, "no_such_db"), "database \"no_such_db\" does not exist",
         "3D000"},
        {"mysql://u:p@127.0.0.1/d", "Only PostgreSQL addresses can be opened.", ""},
        {server_->url(testpg::scram_user, "", "postgres"), "The server asks for a password, and the address gives none.", ""},
    };
    for (const Refusal& r : refusals) {
        const auto opened = open(r.url);
        ASSERT_FALSE(opened.has_value()) << r.url;
        EXPECT_EQ(opened.error().message, r.message) << r.url;
        EXPECT_EQ(opened.error().sqlstate, r.sqlstate) << r.url;
    }
}

// The server prepares a password before it keeps its SCRAM secret; the
// same password must log in however it is written.
TEST_F(HelperOnServer, scram_passwords_are_prepared_as_the_server_prepares_them) {
    // Roles belong to the whole server and survive fresh databases, hence the DROP ROLE first.
    // password_encryption is set in the same session before the role is made, so that the server
    // derives a SCRAM secret from the prepared password; an md5 hash would be taken from the text
    // as typed and show nothing about preparation.
    const std::uint32_t db = open_superuser();
    script(db, "DROP ROLE IF EXISTS prep_user; SET password_encryption = 'scram-sha-256';"
               "CREATE ROLE prep_user LOGIN PASSWORD '\u2168-caf\u00e9'");
    for (const char* password : {"\u2168-caf\u00e9", "\u2168-cafe\u0301", "IX-caf\u00e9", "I\u00adX-caf\u00e9"}) {
        const auto opened = open(server_->url("prep_user", password));
        EXPECT_TRUE(opened.has_value()) << password << ": " << (opened ? "" : opened.error().message);
    }
    // The counterpart: NFKC keeps the accent, so a plain e makes another password. Without this
    // check a preparation that folded too much would pass.
    const auto wrong = open(server_->url("prep_user", "IX-cafe"));
    EXPECT_FALSE(wrong.has_value());

    // Each password set by the server and then typed as it was set: the
    // login holds only where both prepare it alike.
    const std::vector<std::pair<const char*, std::string>> typed = {
        {"zero-width space, a space as the server reads it", "a\u200bb"},
        {"zero-width space alone", "\u200b"},
        {"soft hyphen alone: nothing left, used as typed", "\u00ad"},
        {"only characters mapped to nothing", "\u00ad\u200c\ufeff"},
        {"no-break space", "a\u00a0b"},
        {"ideographic space", "x\u3000y"},
        {"combining grave tone mark", "a\u0340"},
        {"right-to-left", "\u05d0\u05d1"},
        {"right-to-left with a mark mapped away", "\u05d0\u200d\u05d1"},
        {"private use", "\u00e9\ue000"},
        {"ligature", "\ufb01x"},
        {"Hangul jamo", "\u1112\u1161\u11ab"},
    };
    // ALTER ROLE replaces the secret on each turn, so a login can only succeed with this turn's
    // password. The password is put between quotes as it stands: an entry with a single quote in
    // it would break the statement.
    for (const auto& [name, password] : typed) {
        SCOPED_TRACE(name);
        script(db, "SET password_encryption = 'scram-sha-256'; ALTER ROLE prep_user PASSWORD '" + password + "'");
        const auto opened = open(server_->url("prep_user", password));
        EXPECT_TRUE(opened.has_value()) << password << ": " << (opened ? "" : opened.error().message);
    }
}

// Word of a COMMIT on its way goes ahead of each write's answer, so that
// the workspace knows the write may have landed should this program end.
TEST_F(HelperOnServer, a_write_says_its_commit_is_on_its_way_and_a_read_does_not) {
    const std::uint32_t db = fresh_database("commit_word");
    ASSERT_NE(db, 0u);
    struct Case {
        const char* name;
        db::Request request;
        bool commits;
    };
    // The cases run in order and lean on each other: the script makes table t, and the rest use
    // it. VACUUM cannot run inside a transaction block and commits by itself, yet the word must
    // still go ahead of its answer. The preview has the same shape as the row write before it and
    // differs in its last flag.
    const std::vector<Case> cases = {
        {"script", db::RunScriptRequest{db, "CREATE TABLE t (n integer PRIMARY KEY)"}, true},
        {"statement with writes on", db::RunSqlRequest{db, "INSERT INTO t VALUES (1)", true, 30000, 10}, true},
        {"statement that commits by itself", db::RunSqlRequest{db, "VACUUM t", true, 30000, 10}, true},
        {"row write", db::WriteRowRequest{db, {"public", "t"}, db::row_insert, {}, {{"n", "integer", "2"}}, false}, true},
        {"row write's preview", db::WriteRowRequest{db, {"public", "t"}, db::row_insert, {}, {{"n", "integer", "3"}}, true},
         false},
        {"read-only statement", db::RunSqlRequest{db, "SELECT n FROM t", false, 30000, 10}, false},
        {"page of rows", db::FetchRowsRequest{db, {"public", "t"}, {}, {}, {}, 0, 200, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before ask() runs, which takes this very value and moves the counter on. Read
        // afterwards, it would name a request not yet sent.
        const std::uint32_t id = next_id_;
        const db::AnswerBody body = ask(c.request);
        const auto* error = std::get_if<db::ErrorBody>(&body);
        EXPECT_EQ(error, nullptr) << error->message;
        // Compared in both directions: a read that announces a commit is as wrong as a write that
        // does not.
        EXPECT_EQ(helper_->said_committing(id), c.commits);
    }
}

TEST_F(HelperOnServer, reads_views_partitions_enums_and_keys) {
    const std::uint32_t db = fresh_database("schema_read");
    ASSERT_NE(db, 0u);
    // Details the checks below rest on: the key of orders is (num, shop) while its columns stand
    // as shop, num, so the two orders differ; people_key and lines_order are named by hand while
    // the other constraint names are the server's; and ANALYZE comes after the 50 inserts, since
    // so small a table is sampled whole and its row estimate is then exactly 50.
    script(db,
           "CREATE SCHEMA app;"
           "CREATE TYPE app.mood AS ENUM ('sad', 'ok', 'happy');"
           "CREATE TABLE app.people (id serial, name text NOT NULL DEFAULT 'nobody', mood app.mood,"
           "  CONSTRAINT people_key PRIMARY KEY (id));"
           "CREATE TABLE public.orders (shop int, num int, person int REFERENCES app.people (id),"
           "  PRIMARY KEY (num, shop));"
           "CREATE TABLE public.lines (shop int, num int, CONSTRAINT lines_order FOREIGN KEY (shop, num)"
           "  REFERENCES public.orders (shop, num));"
           "CREATE VIEW public.happy AS SELECT id, name FROM app.people WHERE mood = 'happy';"
           "CREATE TABLE public.events (at date NOT NULL, what text) PARTITION BY RANGE (at);"
           "CREATE TABLE public.events_2026 PARTITION OF public.events FOR VALUES FROM ('2026-01-01') TO ('2027-01-01');"
           "INSERT INTO app.people (name, mood) SELECT 'p' || g, 'ok' FROM generate_series(1, 50) g;"
           "ANALYZE");
    const db::AnswerBody body = ask(db::ReadSchemaRequest{db});
    ASSERT_TRUE(std::holds_alternative<db::SchemaBody>(body));
    const db::SchemaSnapshot& schema = std::get<db::SchemaBody>(body).schema;

    // Returns a pointer into schema, which is itself a reference into body, so the pointers below
    // hold only while body lives. Null means that the table is not listed, which for the partition
    // is the expected result.
    const auto table = [&](const char* s, const char* n) -> const db::TableInfo* {
        for (const db::TableInfo& t : schema.tables)
            if (t.schema == s && t.name == n) return &t;
        return nullptr;
    };
    const db::TableInfo* people = table("app", "people");
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->kind, db::table_kind_ordinary);
    EXPECT_EQ(people->primary_key_name, "people_key");
    EXPECT_EQ(people->row_estimate, 50);
    ASSERT_EQ(people->columns.size(), 3u);
    // The last value tells whether the column takes NULL: false for id, through its primary key,
    // and for name, through NOT NULL, but true for mood. Types and defaults are in the server's
    // own words, so serial shows up as integer with a nextval default.
    EXPECT_EQ(people->columns[0],
              (db::ColumnInfo{"id", "integer", "nextval('app.people_id_seq'::regclass)", std::nullopt, 1, false}));
    EXPECT_EQ(people->columns[1], (db::ColumnInfo{"name", "text", "'nobody'::text", std::nullopt, std::nullopt, false}));
    // An enum column names its type twice, once as the column's type and once as the enum to look
    // up, both with the schema, because app is not where a bare name would be looked for.
    EXPECT_EQ(people->columns[2], (db::ColumnInfo{"mood", "app.mood", std::nullopt, "app.mood", std::nullopt, true}));

    const db::TableInfo* orders = table("public", "orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->primary_key_name, "orders_pkey");
    // key_position counts from 1 in the key's order, not the table's: PRIMARY KEY (num, shop)
    // gives num 1 and shop 2. The column person is in no key and has no position.
    EXPECT_EQ(orders->columns[0].key_position, 2u) << "shop is the key's second column";
    EXPECT_EQ(orders->columns[1].key_position, 1u);
    EXPECT_EQ(orders->columns[2].key_position, std::nullopt);
    ASSERT_EQ(orders->foreign_keys.size(), 1u);
    EXPECT_EQ(orders->foreign_keys[0], (db::ForeignKeyInfo{"orders_person_fkey", {"person"}, "app", "people", {"id"}}));
    const db::TableInfo* lines = table("public", "lines");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->foreign_keys.size(), 1u);
    // The two column lists are paired by index: shop refers to shop and num to num. They follow
    // the order of the foreign key, not that of the primary key in orders, which is the other way
    // round.
    EXPECT_EQ(lines->foreign_keys[0],
              (db::ForeignKeyInfo{"lines_order", {"shop", "num"}, "public", "orders", {"shop", "num"}}));
    EXPECT_EQ(lines->primary_key_name, std::nullopt);

    const db::TableInfo* happy = table("public", "happy");
    ASSERT_NE(happy, nullptr);
    EXPECT_EQ(happy->kind, db::table_kind_view);
    // A view stores no rows of its own. Its estimate has to be negative, because 0 would read as
    // an empty table.
    EXPECT_LT(happy->row_estimate, 0);
    EXPECT_EQ(happy->columns.size(), 2u);

    const db::TableInfo* events = table("public", "events");
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->kind, db::table_kind_partitioned);
    EXPECT_EQ(table("public", "events_2026"), nullptr) << "partitions are read through their table";

    ASSERT_EQ(schema.enum_types.size(), 1u);
    // The labels keep the order in which they were declared, which is also the order the server
    // sorts them by; in the alphabet happy would come first.
    EXPECT_EQ(schema.enum_types[0], (db::EnumType{"app", "mood", {"sad", "ok", "happy"}}));
    // Comparing the whole list also shows that the server's own schemas, pg_catalog among them,
    // are left out.
    EXPECT_EQ(schema.schemas, (std::vector<std::string>{"app", "public"}));
}

TEST_F(HelperOnServer, filter_values_are_bound_and_names_quoted) {
    const std::uint32_t db = fresh_database("filters");
    ASSERT_NE(db, 0u);
    // The second column is named a"b, written with a doubled quote in SQL, and the values hold
    // quotes, a semicolon, a comment sign and a percent sign. A statement that pasted names or
    // values in without quoting would break, or do something else, on each of these.
    script(db,
           "CREATE TABLE t (id int PRIMARY KEY, \"a\"\"b\" text);"
           "INSERT INTO t VALUES (1, 'it''s'), (2, '''; DROP TABLE t;--'), (3, 'plain'), (4, NULL), (5, '100%')");
    const auto fetch = [&](std::vector<db::Filter> filters, std::vector<db::OrderItem> order = {}) {
        db::FetchRowsRequest request{db, {"public", "t"}, {"id"}, std::move(order), std::move(filters), 0, 200, true};
        return ask(request);
    };
    // Folds an answer into one string so that rows and errors fit the same table of cases: ids
    // joined by commas, or "error: " and the message. No matching row gives an empty string.
    const auto ids = [](const db::AnswerBody& body) {
        std::string out;
        if (const auto* rows = std::get_if<db::RowsBody>(&body))
            for (const auto& row : rows->rows) out += (out.empty() ? "" : ",") + row[0].value_or("NULL");
        else if (const auto* error = std::get_if<db::ErrorBody>(&body))
            out = "error: " + error->message;
        return out;
    };
    struct Case {
        std::vector<db::Filter> filters;
        std::string ids;
    };
    // An equals filter without a value finds the NULL row, 4. Not-equals keeps NULL rows as well:
    // of ids 1 to 4 only 3 is plain, which leaves 1,2,4, where SQL's own comparison would lose 4.
    // Contains ignores case, so PL finds plain, while starts-with does not and finds nothing. The
    // unknown column is refused in the server's words; a missing value for less-than and operator
    // 99 are refused in the helper's.
    const std::vector<Case> cases = {
        {{{"a\"b", db::filter_equals, "it's"}}, "1"},
        {{{"a\"b", db::filter_equals, "'; DROP TABLE t;--"}}, "2"},
        {{{"a\"b", db::filter_contains, "'"}}, "1,2"},
        {{{"a\"b", db::filter_contains, "%"}}, "5"},
        {{{"a\"b", db::filter_starts_with, "PL"}}, ""},
        {{{"a\"b", db::filter_contains, "PL"}}, "3"},
        {{{"a\"b", db::filter_is_null, std::nullopt}}, "4"},
        {{{"a\"b", db::filter_equals, std::nullopt}}, "4"},
        {{{"a\"b", db::filter_not_equals, "plain"}, {"id", db::filter_less, "5"}}, "1,2,4"},
        {{{"id", db::filter_greater_or_equal, "4"}}, "4,5"},
        {{{"a\"b'; DROP TABLE t;--", db::filter_equals, "x"}}, "error: column \"a\"b'; DROP TABLE t;--\" does not exist"},
        {{{"id", db::filter_less, std::nullopt}}, "error: The filter on id needs a value."},
        {{{"id", 99, "1"}}, "error: The filter on id has an operator this helper does not know."},
    };
    // Ordering by id makes the expected strings stable, since a table without an ORDER BY promises
    // no order of rows.
    for (const Case& c : cases) EXPECT_EQ(ids(fetch(c.filters, {{"id", db::order_ascending}})), c.ids);
    EXPECT_EQ(single(db, "SELECT count(*) FROM t"), "5") << "the table is still there, whole";

    // Offset 1 and limit 2 over the ids 5,4,3,2,1 give 4,3, while the total still counts the 5
    // rows of the table. The empty column list asks for the whole row, so both columns come back.
    const db::AnswerBody page = ask(db::FetchRowsRequest{db, {"public", "t"}, {}, {{"id", db::order_descending}}, {}, 1, 2, true});
    ASSERT_TRUE(std::holds_alternative<db::RowsBody>(page));
    const auto& rows = std::get<db::RowsBody>(page);
    EXPECT_EQ(rows.total, 5u);
    ASSERT_EQ(rows.columns.size(), 2u);
    EXPECT_EQ(rows.columns[1], (db::ResultColumn{"a\"b", "text"}));
    EXPECT_EQ(ids(page), "4,3");
}

TEST_F(HelperOnServer, three_row_insert_writes_three_rows_and_a_preview_none) {
    const std::uint32_t db = fresh_database("writes");
    ASSERT_NE(db, 0u);
    script(db, "CREATE TYPE mood AS ENUM ('sad', 'ok'); CREATE TABLE t (id int PRIMARY KEY, n text, m mood)");
    // Builds the values of one row; an n without a value stands for NULL and not for an empty
    // string.
    const auto row = [](int id, std::optional<std::string> n) {
        return std::vector<db::ColumnValue>{{"id", "integer", std::to_string(id)}, {"n", "text", std::move(n)}, {"m", "mood", "ok"}};
    };
    // A preview answers with the statement written out, its values as literals: a'b becomes
    // 'a''b', and the integer is quoted as well. The count of 0 below shows that nothing was kept.
    const db::AnswerBody preview = ask(db::WriteRowRequest{db, {"public", "t"}, db::row_insert, {}, row(1, "a'b"), true});
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(preview));
    EXPECT_EQ(std::get<db::DoneBody>(preview).statement,
              "INSERT INTO \"public\".\"t\" (\"id\", \"n\", \"m\") VALUES ('1', 'a''b', 'ok')");
    EXPECT_EQ(single(db, "SELECT count(*) FROM t"), "0") << "a preview writes nothing";
    // Starts at id 1 again, the id of the preview: had that row stayed, the primary key would
    // refuse this one. Row 2 gets a NULL, which the string_agg below tells apart from the text x.
    for (int id = 1; id <= 3; ++id) {
        const db::AnswerBody done =
            ask(db::WriteRowRequest{db, {"public", "t"}, db::row_insert, {}, row(id, id == 2 ? std::nullopt : std::optional<std::string>("x")), false});
        ASSERT_TRUE(std::holds_alternative<db::DoneBody>(done));
        EXPECT_EQ(std::get<db::DoneBody>(done).affected, 1u);
    }
    EXPECT_EQ(single(db, "SELECT string_agg(id || ':' || coalesce(n, 'NULL'), ',' ORDER BY id) FROM t"), "1:x,2:NULL,3:x");

    const std::vector<db::ColumnValue> key = {{"id", "integer", "2"}};
    // The new value looks like the end of a literal followed by a statement. It has to be stored
    // letter for letter, and the table has to be there for the reads that follow.
    const db::AnswerBody updated =
        ask(db::WriteRowRequest{db, {"public", "t"}, db::row_update, key, {{"n", "text", "'; DROP TABLE t;--"}}, false});
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(updated));
    EXPECT_EQ(std::get<db::DoneBody>(updated).affected, 1u);
    EXPECT_EQ(single(db, "SELECT n FROM t WHERE id = 2"), "'; DROP TABLE t;--");

    const db::AnswerBody delete_preview = ask(db::WriteRowRequest{db, {"public", "t"}, db::row_delete, key, {}, true});
    // std::get throws when the answer is of another kind, and gtest reports the exception as a
    // failure of this test, so the shorter form still cannot pass by accident.
    EXPECT_EQ(std::get<db::DoneBody>(delete_preview).statement, "DELETE FROM \"public\".\"t\" WHERE \"id\" = '2'");
    EXPECT_EQ(single(db, "SELECT count(*) FROM t"), "3");
    const db::AnswerBody deleted = ask(db::WriteRowRequest{db, {"public", "t"}, db::row_delete, key, {}, false});
    EXPECT_EQ(std::get<db::DoneBody>(deleted).affected, 1u);
    EXPECT_EQ(single(db, "SELECT string_agg(id::text, ',' ORDER BY id) FROM t"), "1,3");

    // Kind 7 is none of the three row writes, and a delete without key values has no condition
    // that names a row. Both must be refused, and the count of 2 shows that the rows left, 1 and
    // 3, are still there.
    const db::AnswerBody bad_kind = ask(db::WriteRowRequest{db, {"public", "t"}, 7, key, {}, false});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(bad_kind));
    const db::AnswerBody no_key = ask(db::WriteRowRequest{db, {"public", "t"}, db::row_delete, {}, {}, false});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(no_key));
    EXPECT_EQ(single(db, "SELECT count(*) FROM t"), "2");
}

TEST_F(HelperOnServer, a_key_matching_many_rows_changes_none) {
    const std::uint32_t db = fresh_database("loose_keys");
    ASSERT_NE(db, 0u);
    // Column k has no primary key or unique constraint, so the key value 1 names both rows. The
    // count after the refusal shows that not even one of them was deleted.
    script(db, "CREATE TABLE t (k int, n text); INSERT INTO t VALUES (1, 'a'), (1, 'b')");
    const db::AnswerBody body =
        ask(db::WriteRowRequest{db, {"public", "t"}, db::row_delete, {{"k", "integer", "1"}}, {}, false});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(body));
    EXPECT_EQ(std::get<db::ErrorBody>(body).message, "The key values match 2 rows; nothing was changed.");
    EXPECT_EQ(single(db, "SELECT count(*) FROM t"), "2");
}

TEST_F(HelperOnServer, read_only_runs_change_no_row) {
    const std::uint32_t db = fresh_database("read_only");
    ASSERT_NE(db, 0u);
    script(db, "CREATE TABLE t (id int)");
    struct Case {
        std::string sql;
        std::string message;  // empty: any refusal of the server's
    };
    // Each case takes another route to a write: a second statement after a COMMIT, a plain INSERT,
    // an INSERT inside WITH, where the server's message names the outer SELECT, and two ways to
    // turn the transaction's read-only state off from within. The last two leave the message open,
    // so any error will do.
    const std::vector<Case> cases = {
        {"COMMIT; INSERT INTO t VALUES (1)", "With writes off, run one statement at a time."},
        {"INSERT INTO t VALUES (1)", "cannot execute INSERT in a read-only transaction"},
        {"WITH w AS (INSERT INTO t VALUES (1) RETURNING id) SELECT * FROM w",
         "cannot execute SELECT in a read-only transaction"},
        {"DO $$ BEGIN SET TRANSACTION READ WRITE; INSERT INTO t VALUES (1); END $$", ""},
        {"SELECT set_config('transaction_read_only', 'off', true)", ""},
    };
    for (const Case& c : cases) {
        const db::AnswerBody body = ask(db::RunSqlRequest{db, c.sql, false, 30000, 1000});
        ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(body)) << c.sql;
        if (!c.message.empty()) {
            EXPECT_EQ(std::get<db::ErrorBody>(body).message, c.message) << c.sql;
        }
    }
    // Statements that succeed on their own, each followed by a write that
    // must still be refused: nothing they set outlives their run.
    for (const char* escape : {"SET TRANSACTION READ WRITE", "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE",
                               "SET default_transaction_read_only = off", "COMMIT", "BEGIN"}) {
        (void)ask(db::RunSqlRequest{db, escape, false, 30000, 1000});
        // The answer to the first statement is dropped, since it may succeed; what counts is that
        // the next run is read-only again. The sqlstate 25006 shows that the INSERT was stopped by
        // the server, for being in a read-only transaction, and not by some other error.
        const db::AnswerBody write = ask(db::RunSqlRequest{db, "INSERT INTO t VALUES (2)", false, 30000, 1000});
        ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(write)) << escape;
        EXPECT_EQ(std::get<db::ErrorBody>(write).sqlstate, "25006") << escape;
    }
    EXPECT_EQ(single(db, "SELECT count(*) FROM t"), "0");
    // With writes on the same text writes, once, and stays written.
    const db::AnswerBody written =
        ask(db::RunSqlRequest{db, "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2), (3)", true, 300000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(written));
    // Two statements ran, and the answer describes the last one: INSERT 0 2, with 2 rows affected.
    // The table holds 3 rows, 1 from the first and 2 from the second, so both were kept and
    // neither ran twice.
    EXPECT_EQ(std::get<db::DoneBody>(written).command, "INSERT 0 2");
    EXPECT_EQ(std::get<db::DoneBody>(written).affected, 2u);
    EXPECT_EQ(single(db, "SELECT count(*) FROM t"), "3");
}

TEST_F(HelperOnServer, time_limit_cancel_and_row_cut) {
    const std::uint32_t db = open_superuser();
    // The sleep of 5 seconds is far longer than the limit of 300, so the answer can only come from
    // the statement timeout.
    const db::AnswerBody limited = ask(db::RunSqlRequest{db, "SELECT pg_sleep(5)", false, 300, 1000});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(limited));
    EXPECT_EQ(std::get<db::ErrorBody>(limited).message, "canceling statement due to statement timeout");
    EXPECT_EQ(std::get<db::ErrorBody>(limited).sqlstate, "57014");
    // The server sends 57014 both for a timeout and for a cancel request, so the sqlstate cannot
    // tell them apart. The flag does: false here, true for the cancelled query further down.
    EXPECT_FALSE(std::get<db::ErrorBody>(limited).cancelled);

    for (bool write : {false, true}) {
        SCOPED_TRACE(write ? "writes on" : "writes off");
        // 1500 rows against a limit of 1000: the first 1000 come back, up to the value 1000, and
        // cut is set. This is checked with writes off and on, since the limit has to hold for both
        // kinds of run.
        const db::AnswerBody cut = ask(db::RunSqlRequest{db, "SELECT g FROM generate_series(1, 1500) g", write, 30000, 1000});
        ASSERT_TRUE(std::holds_alternative<db::RowsBody>(cut));
        const auto& rows = std::get<db::RowsBody>(cut);
        EXPECT_EQ(rows.rows.size(), 1000u);
        EXPECT_TRUE(rows.cut);
        EXPECT_EQ(rows.rows.back()[0], "1000");
        EXPECT_EQ(rows.columns, (std::vector<db::ResultColumn>{{"g", "integer"}}));
        // The border case: exactly as many rows as the limit is a whole answer. The helper
        // therefore has to know whether a further row exists and may not set cut just because the
        // limit was reached.
        const db::AnswerBody whole = ask(db::RunSqlRequest{db, "SELECT g FROM generate_series(1, 1000) g", write, 30000, 1000});
        EXPECT_FALSE(std::get<db::RowsBody>(whole).cut);
    }

    // A long query, cancelled once the server shows it running.
    const std::uint32_t watcher = open_superuser();
    const std::uint32_t running_id = 900;
    // Uses send and not ask, because ask would wait for the answer while the cancel has yet to be
    // sent.
    ASSERT_TRUE(helper_->send(db::RunSqlRequest{db, "SELECT pg_sleep(60) AS slow_one", false, 120000, 1000}, running_id));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    bool seen = false;
    // PostgreSQL ignores a cancel request that arrives while no query is running, so the cancel
    // waits until the query shows as active. The deadline keeps the loop from running for ever if
    // it never does.
    while (!seen && std::chrono::steady_clock::now() < deadline)
        // As the login: a read-only run's role may not see another session's query.
        seen = single(watcher,
                      "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%AS slow_one'",
                      true) == "1";
    ASSERT_TRUE(seen) << "the query never showed as running";
    ASSERT_TRUE(helper_->send(db::CancelQueryRequest{running_id}, 0));
    const auto cancelled = helper_->answer(running_id);
    ASSERT_TRUE(cancelled.has_value());
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(cancelled->body));
    EXPECT_TRUE(std::get<db::ErrorBody>(cancelled->body).cancelled);
    EXPECT_EQ(std::get<db::ErrorBody>(cancelled->body).sqlstate, "57014");
    // A cancel ends the query, not the connection: the same handle must answer the next statement.
    EXPECT_EQ(single(db, "SELECT 'still usable'"), "still usable");
}

TEST_F(HelperOnServer, a_script_runs_as_one_transaction) {
    const std::uint32_t db = fresh_database("scripts");
    ASSERT_NE(db, 0u);
    script(db, "CREATE TABLE t (id int PRIMARY KEY)");
    // The second INSERT repeats key 1 and fails with the unique violation 23505. The count of 0
    // shows that the first one, which had succeeded, was rolled back with it.
    const db::AnswerBody failed = ask(db::RunScriptRequest{db, "INSERT INTO t VALUES (1); INSERT INTO t VALUES (1)"});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(failed));
    EXPECT_EQ(std::get<db::ErrorBody>(failed).sqlstate, "23505");
    EXPECT_EQ(single(db, "SELECT count(*) FROM t"), "0");
    const db::AnswerBody done = ask(db::RunScriptRequest{db, "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2), (3)"});
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(done));
    // A script adds up the rows of its statements, 1 + 2 = 3. RunSqlRequest differs: for two such
    // statements it reports the last one's count.
    EXPECT_EQ(std::get<db::DoneBody>(done).affected, 3u);
}

TEST_F(HelperOnServer, errors_carry_the_server_fields) {
    const std::uint32_t db = open_superuser();
    const db::AnswerBody body = ask(db::RunSqlRequest{db, "SELECT nope FROM pg_class", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(body));
    const auto& error = std::get<db::ErrorBody>(body);
    EXPECT_EQ(error.message, "column \"nope\" does not exist");
    EXPECT_EQ(error.sqlstate, "42703");
    // The position counts characters from 1: SELECT and the space take up 1 to 7, so nope starts
    // at 8.
    EXPECT_EQ(error.position, 8u);
    // The cast to text matters: an untyped 'a' would be read as an integer and fail in another
    // way. With it no operator fits, and the server adds a hint to that error.
    const db::AnswerBody hinted = ask(db::RunSqlRequest{db, "SELECT 1 + 'a'::text", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(hinted));
    EXPECT_TRUE(std::get<db::ErrorBody>(hinted).hint.has_value());
}

TEST_F(HelperOnServer, answers_match_psql_on_the_same_statements) {
    if (server_->psql("SELECT 1") == std::nullopt) GTEST_SKIP() << "psql does not run here";
    const std::uint32_t db = open_superuser();
    // The statements pick values whose text form is easy to get wrong: NULL, a numeric with a
    // trailing zero, a boolean, an array, a timestamp, an interval, jsonb and letters of more than
    // one byte.
    const std::vector<std::string> statements = {
        "SELECT 1 AS a, NULL::text AS b, 'x|y' AS c, 1.50::numeric AS d, true AS e, ARRAY[1,2] AS f",
        "SELECT '2026-03-04 05:06:07+00'::timestamptz AT TIME ZONE 'UTC', interval '90 minutes', '{\"k\": [1]}'::jsonb",
        "SELECT g, g * 2, repeat('é', g) FROM generate_series(1, 5) g",
        "SELECT oid::int, typname FROM pg_type WHERE typname LIKE 'int%' ORDER BY oid",
    };
    for (const std::string& sql : statements) {
        const auto psql = server_->psql(sql + ";");
        ASSERT_TRUE(psql.has_value()) << sql;
        std::string ours;
        for (const db::ResultRow& row : rows(db, sql)) {
            // Rows and cells are joined by control characters, so that a cell such as x|y cannot
            // be mistaken for a border. An empty string here means that no row came before, which
            // holds because no statement above has an empty first cell.
            if (!ours.empty()) ours += '\x1e';
            for (std::size_t i = 0; i < row.size(); ++i) ours += (i ? "\x1f" : "") + row[i].value_or("<NULL>");
        }
        EXPECT_EQ(ours, *psql) << sql;
    }
}

TEST_F(HelperOnServer, closed_connections_and_unknown_handles_get_plain_answers) {
    const std::uint32_t db = open_superuser();
    // This helper has opened one handle only, so one that lies 1000 above it was never given out.
    const db::AnswerBody unknown = ask(db::ReadSchemaRequest{db + 1000});
    EXPECT_EQ(std::get<db::ErrorBody>(unknown).message, "This connection is not open.");
    // The test does not wait for an answer to the close. The run sent right after it must already
    // find the handle gone, and gets the same words as for a handle that never existed.
    ASSERT_TRUE(helper_->send(db::CloseRequest{db}, 0));
    const db::AnswerBody closed = ask(db::RunSqlRequest{db, "SELECT 1", false, 30000, 1000});
    EXPECT_EQ(std::get<db::ErrorBody>(closed).message, "This connection is not open.");
    EXPECT_EQ(helper_->broken_answers(), 0);
}

TEST_F(HelperOnServer, ends_when_its_input_closes) {
    const std::uint32_t db = open_superuser();
    // A query still running when the input ends does not keep it alive.
    ASSERT_TRUE(helper_->send(db::RunSqlRequest{db, "SELECT pg_sleep(60)", false, 120000, 1000}, 77));
    // The sleep has nearly its whole minute to go and its time limit is longer still, so the
    // helper has to end because its input closed. Exit code 0 asks for an orderly end, not one by
    // a crash or a signal.
    helper_->close_input();
    EXPECT_EQ(helper_->exit_code(), 0);
}

TEST_F(HelperOnServer, read_only_runs_change_nothing_outside_their_transaction) {
    const std::uint32_t db = fresh_database("outside");
    ASSERT_NE(db, 0u);
    // grab() hides the lock call in a function body, where a scan of the statement's text cannot
    // find it. It serves the check of the session lock near the end.
    script(db, "CREATE TABLE t (id int); INSERT INTO t VALUES (1);"
               "CREATE FUNCTION grab() RETURNS void LANGUAGE sql AS $$ SELECT pg_advisory_lock(4242) $$");
    // Files the server would make; the folder is one the server may write in.
    // The server's own form of the path, which a Windows build must not turn around.
    const auto marker = [&](std::string_view name) {
        return std::filesystem::path(server_->folder.generic_string() + "/marker-" + std::string(name));
    };
    // Markers left by an earlier run on a kept server would look like files made now, and the one
    // named written would pass its check without having been made. Removing a file that is not
    // there is no error.
    for (const char* name : {"program-to", "program-from", "file", "export", "written"})
        std::filesystem::remove(marker(name));
    const std::string programs = "Read-only runs cannot run programs on the server: turn on Allow writes on Local";
    const std::string files = "Read-only runs cannot read or write files on the server: turn on Allow writes on Local";
    const auto call = [](std::string_view name) {
        return "Read-only runs cannot call " + std::string(name) + ": turn on Allow writes on Local";
    };
    // Advisory locks belong to a database: the other session is in the same one.
    const auto opened = open(server_->superuser_url("outside"));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    const std::uint32_t other = *opened;
    // The terminate and cancel calls below aim at this session. That it still answers afterwards
    // is the proof that neither call got through.
    const std::string other_pid = single(other, "SELECT pg_backend_pid()");
    struct Case {
        std::string sql;
        std::string message;
        std::string marker;  // a file the statement would have made
    };
    // The spelling must not matter: the lower-case copy, PG_CANCEL_BACKEND and the name behind
    // pg_catalog get the same refusals, and the message gives the name in lower case without its
    // schema. dblink is refused by its name, before the server looks for it, so the extension need
    // not be installed.
    const std::vector<Case> cases = {
        {"COPY (SELECT 1) TO PROGRAM 'touch " + marker("program-to").generic_string() + "'", programs, "program-to"},
        {"copy t from program 'touch " + marker("program-from").generic_string() + "'", programs, "program-from"},
        {"COPY t TO '" + marker("file").generic_string() + "'", files, "file"},
        {"SELECT lo_export(lo_from_bytea(0, 'x'), '" + marker("export").generic_string() + "')", call("lo_export"), "export"},
        {"SELECT pg_terminate_backend(" + other_pid + ")", call("pg_terminate_backend"), ""},
        {"SELECT PG_CANCEL_BACKEND(" + other_pid + ")", call("pg_cancel_backend"), ""},
        {"SELECT pg_catalog.pg_reload_conf()", call("pg_reload_conf"), ""},
        {"SELECT pg_rotate_logfile()", call("pg_rotate_logfile"), ""},
        {"SELECT lo_import('/etc/hostname')", call("lo_import"), ""},
        {"SELECT pg_read_file('postgresql.conf')", call("pg_read_file"), ""},
        {"SELECT * FROM dblink('dbname=postgres', 'SELECT 1') AS r(a int)", call("dblink"), ""},
        {"SELECT pg_advisory_lock(4242)", call("pg_advisory_lock"), ""},
    };
    for (const Case& c : cases) {
        const db::AnswerBody body = ask(db::RunSqlRequest{db, c.sql, false, 30000, 1000});
        const auto* error = std::get_if<db::ErrorBody>(&body);
        EXPECT_EQ(error ? error->message : "it ran", c.message) << c.sql;
        // The message alone only tells what the helper said. The missing file shows that the
        // statement did not run on the server either.
        if (!c.marker.empty()) {
            EXPECT_FALSE(std::filesystem::exists(marker(c.marker))) << c.sql;
        }
    }
    EXPECT_EQ(single(other, "SELECT 'still here'"), "still here") << "the other session was left alone";

    // A word inside a string or a comment is not a call.
    EXPECT_EQ(single(db, "SELECT 'pg_terminate_backend(" + other_pid + ")' -- pg_reload_conf()"),
              "pg_terminate_backend(" + other_pid + ")");
    // The server reads strings as the scan did, even after a write run had
    // it take backslashes as escapes: this stays one string.
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(
        ask(db::RunSqlRequest{db, "SET standard_conforming_strings = off", true, 30000, 1000})));
    // As SQL the text is 'a\'', a call, and --'. Read the standard way, the doubled quote is one
    // quote inside the string, which then runs on to the last quote and swallows the call. With
    // backslash escapes the string would end after a\'', the call would be live and the rest a
    // comment. The earlier run turned those escapes on, so the helper has to set its own reading
    // again.
    EXPECT_EQ(single(db, "SELECT 'a\\'', pg_terminate_backend(" + other_pid + ") --'"),
              "a\\', pg_terminate_backend(" + other_pid + ") --");
    EXPECT_EQ(single(other, "SELECT 'still here'"), "still here");

    // A session lock taken where the scan cannot see is released with the run.
    EXPECT_EQ(single(db, "SELECT grab()::text"), "");
    // A lock from pg_advisory_lock belongs to the session and outlives its transaction. Had the
    // helper's connection kept it, the try from the other session would give f. The try itself
    // takes a transaction lock, so it leaves nothing held.
    EXPECT_EQ(single(other, "SELECT pg_try_advisory_xact_lock(4242)"), "t");

    // With writes on the same COPY runs: the markers above could have appeared.
    const db::AnswerBody written = ask(db::RunSqlRequest{
        db, "COPY (SELECT 1) TO PROGRAM 'touch " + marker("written").generic_string() + "'", true, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(written));
    EXPECT_TRUE(std::filesystem::exists(marker("written")));
}

TEST_F(HelperOnServer, a_shown_key_finds_its_row_whatever_the_database_sets) {
    const std::uint32_t setup = fresh_database("text_forms");
    ASSERT_NE(setup, 0u);
    script(setup,
           "CREATE TABLE tz (k timestamptz PRIMARY KEY, n int);"
           "INSERT INTO tz VALUES ('2024-07-01 12:34:56.789+05:30', 0);"
           "CREATE TABLE f8 (k float8 PRIMARY KEY, n int); INSERT INTO f8 VALUES (0.1::float8 + 0.2::float8, 0);"
           "CREATE TABLE f4 (k real PRIMARY KEY, n int); INSERT INTO f4 VALUES (1.2345678, 0);"
           "CREATE TABLE iv (k interval PRIMARY KEY, n int); INSERT INTO iv VALUES ('1 year 2 mons -3 days 04:05:06.5', 0)");
    // The keys are of types whose text depends on settings. With extra_float_digits at 0 the sum
    // 0.1 + 0.2 prints as 0.3, which is a different float8 from the stored one, so a key shown
    // that way would find no row. The n columns go back to 0 on each turn, so that a 1 can only
    // come from this turn's write.
    for (const char* date_style : {"Postgres, DMY", "German, DMY"}) {
        SCOPED_TRACE(date_style);
        script(setup, std::string("ALTER DATABASE text_forms SET DateStyle = '") + date_style +
                          "'; ALTER DATABASE text_forms SET TimeZone = 'Asia/Kolkata';"
                          "ALTER DATABASE text_forms SET extra_float_digits = 0;"
                          "ALTER DATABASE text_forms SET IntervalStyle = 'sql_standard';"
                          "UPDATE tz SET n = 0; UPDATE f8 SET n = 0; UPDATE f4 SET n = 0; UPDATE iv SET n = 0");
        // ALTER DATABASE settings take hold when a session starts, so the handle is opened after
        // the script and anew on each turn. The handle named setup was opened earlier and does not
        // pick them up.
        const auto handle = open(server_->superuser_url("text_forms"));
        ASSERT_TRUE(handle.has_value()) << handle.error().message;
        for (const char* table : {"tz", "f8", "f4", "iv"}) {
            SCOPED_TRACE(table);
            // Fetches nothing but the key, since its text is what a user sees and sends back.
            const db::AnswerBody page = ask(db::FetchRowsRequest{*handle, {"public", table}, {"k"}, {}, {}, 0, 200, false});
            ASSERT_TRUE(std::holds_alternative<db::RowsBody>(page));
            const auto& shown = std::get<db::RowsBody>(page).rows;
            ASSERT_EQ(shown.size(), 1u);
            ASSERT_TRUE(shown[0][0].has_value());
            // The key goes back as the text just shown, with an empty type name, so it rests on
            // that text alone to find its row.
            const db::AnswerBody written = ask(db::WriteRowRequest{
                *handle, {"public", table}, db::row_update, {{"k", "", shown[0][0]}}, {{"n", "integer", "1"}}, false});
            const auto* error = std::get_if<db::ErrorBody>(&written);
            EXPECT_EQ(error, nullptr) << *shown[0][0] << ": " << (error ? error->message : "");
            // string_agg covers the whole table, so "1" says both that there is one row and that
            // the write reached it.
            EXPECT_EQ(single(setup, std::string("SELECT string_agg(n::text, ',') FROM ") + table), "1") << *shown[0][0];
        }
        // The user's own SQL keeps the database's settings.
        EXPECT_EQ(single(*handle, "SELECT current_setting('DateStyle') || ' ' || current_setting('TimeZone')"),
                  std::string(date_style) + " Asia/Kolkata");
    }
    // The settings belong to the database and not to its schemas, so fresh_database would leave
    // them in place for a later run on a kept server.
    script(setup, "ALTER DATABASE text_forms RESET ALL");
}

TEST_F(HelperOnServer, a_row_write_changes_exactly_the_row_it_names) {
    const std::uint32_t db = fresh_database("exact_rows");
    ASSERT_NE(db, 0u);
    // Keys as the helper receives them, on tables whose rows it cannot trust
    // to be one per key.
    script(db, "CREATE TABLE t (a int, b int, n text)");
    // Taken from the helper's own constant, so the test follows the wording when it changes.
    const std::string gone(dbhelper::row_changed_or_gone);
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::vector<db::ColumnValue> key;
        std::string message;  // empty: written
        std::string after;    // the table read back
    };
    // The key a = 1 alone fits the rows x and y and is refused. With b as NULL it must pick y
    // only: an equals sign never matches NULL, so the helper has to compare in another way, and
    // the row with b = 2 must be left alone. A key that fits no row, a = 9, is an error and not a
    // success with 0 rows.
    const std::vector<Case> cases = {
        {"update of a key matching two rows", db::row_update, {{"a", "integer", "1"}},
         "The key values match 2 rows; nothing was changed.", "1:2:x,1:NULL:y,2:NULL:z"},
        {"delete of a key matching two rows", db::row_delete, {{"a", "integer", "1"}},
         "The key values match 2 rows; nothing was changed.", "1:2:x,1:NULL:y,2:NULL:z"},
        {"update of a NULL key part", db::row_update, {{"a", "integer", "1"}, {"b", "integer", std::nullopt}}, "",
         "1:2:x,1:NULL:new,2:NULL:z"},
        {"delete of a NULL key part", db::row_delete, {{"a", "integer", "2"}, {"b", "integer", std::nullopt}}, "",
         "1:2:x,1:NULL:y"},
        {"update of a row that is gone", db::row_update, {{"a", "integer", "9"}}, gone, "1:2:x,1:NULL:y,2:NULL:z"},
        {"delete of a row that is gone", db::row_delete, {{"a", "integer", "9"}}, gone, "1:2:x,1:NULL:y,2:NULL:z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is filled afresh for each case, so the expected text does not depend on the
        // cases before it.
        script(db, "TRUNCATE t; INSERT INTO t VALUES (1, 2, 'x'), (1, NULL, 'y'), (2, NULL, 'z')");
        // A delete has no new values; only the update cases send n.
        const std::vector<db::ColumnValue> values =
            c.kind == db::row_update ? std::vector<db::ColumnValue>{{"n", "text", "new"}} : std::vector<db::ColumnValue>{};
        const db::AnswerBody body = ask(db::WriteRowRequest{db, {"public", "t"}, c.kind, c.key, values, false});
        if (c.message.empty()) {
            ASSERT_TRUE(std::holds_alternative<db::DoneBody>(body)) << std::get<db::ErrorBody>(body).message;
            EXPECT_EQ(std::get<db::DoneBody>(body).affected, 1u);
        } else {
            ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(body));
            EXPECT_EQ(std::get<db::ErrorBody>(body).message, c.message);
        }
        // The order is spelled out because the rows share values of a: within a = 1 the row with b
        // = 2 comes before the one with NULL. With that the joined text is the same on each run.
        EXPECT_EQ(single(db, "SELECT string_agg(a || ':' || coalesce(b::text, 'NULL') || ':' || n, ',' ORDER BY a, b "
                             "DESC NULLS LAST) FROM t"),
                  c.after);
    }
}

TEST_F(HelperOnServer, pattern_filters_match_their_text_literally) {
    const std::uint32_t db = fresh_database("patterns");
    ASSERT_NE(db, 0u);
    script(db, "CREATE TABLE t (id int PRIMARY KEY, s text);"
               "INSERT INTO t VALUES (1, 'a_c'), (2, 'abc'), (3, 'a%c'), (4, 'aXXc'), (5, 'a\\c'), (6, 'A_C')");
    // In LIKE an underscore and a percent sign are wildcards and the backslash is the escape.
    // Taken as a wildcard, the underscore would fit each of the six rows; taken literally it is in
    // a_c and A_C only. Contains ignores case and so finds both, while starts-with a_ and
    // ends-with _c heed it and find row 1 alone.
    const std::vector<std::pair<db::Filter, std::string>> cases = {
        {{"s", db::filter_contains, "_"}, "1,6"},
        {{"s", db::filter_contains, "%"}, "3"},
        {{"s", db::filter_contains, "\\"}, "5"},
        {{"s", db::filter_starts_with, "a_"}, "1"},
        {{"s", db::filter_starts_with, "a%"}, "3"},
        {{"s", db::filter_ends_with, "\\c"}, "5"},
        {{"s", db::filter_ends_with, "_c"}, "1"},
    };
    for (const auto& [filter, ids] : cases) {
        const db::AnswerBody body =
            ask(db::FetchRowsRequest{db, {"public", "t"}, {"id"}, {{"id", db::order_ascending}}, {filter}, 0, 200, false});
        ASSERT_TRUE(std::holds_alternative<db::RowsBody>(body)) << *filter.value;
        std::string got;
        for (const auto& row : std::get<db::RowsBody>(body).rows) got += (got.empty() ? "" : ",") + row[0].value_or("NULL");
        EXPECT_EQ(got, ids) << filter.op << " " << *filter.value;
    }
}

TEST_F(HelperOnServer, write_runs_take_statements_outside_a_transaction_copies_and_notices) {
    const std::uint32_t db = fresh_database("outside_block");
    ASSERT_NE(db, 0u);
    script(db, "CREATE TABLE t (id int PRIMARY KEY, n text); INSERT INTO t VALUES (1, 'a\tb'), (2, NULL);"
               "CREATE FUNCTION noisy() RETURNS int LANGUAGE plpgsql AS $$ BEGIN RAISE NOTICE 'hello'; "
               "RAISE WARNING 'careful'; RETURN 1; END $$");
    const auto write = [&](const std::string& sql) { return ask(db::RunSqlRequest{db, sql, true, 300000, 1000}); };
    // Gives the command tag of a finished statement, or else the error or the word rows, so that a
    // mismatch shows what came back instead.
    const auto command = [](const db::AnswerBody& body) {
        if (const auto* done = std::get_if<db::DoneBody>(&body)) return done->command;
        if (const auto* error = std::get_if<db::ErrorBody>(&body)) return "error: " + error->message;
        return std::string("rows");
    };
    // PostgreSQL refuses these statements inside a transaction block, so the helper must send them
    // outside one. The order counts: the index is made before it is dropped, and the first DROP
    // DATABASE clears what an interrupted run may have left, so that CREATE DATABASE can succeed.
    const std::vector<std::pair<std::string, std::string>> statements = {
        {"VACUUM t", "VACUUM"},
        {"vacuum (analyze) t", "VACUUM"},
        {"CREATE INDEX CONCURRENTLY t_n ON t (n)", "CREATE INDEX"},
        {"DROP INDEX CONCURRENTLY t_n", "DROP INDEX"},
        {"DROP DATABASE IF EXISTS made_by_a_run", "DROP DATABASE"},
        {"CREATE DATABASE made_by_a_run", "CREATE DATABASE"},
        {"DROP DATABASE made_by_a_run", "DROP DATABASE"},
    };
    for (const auto& [sql, tag] : statements) EXPECT_EQ(command(write(sql)), tag) << sql;

    // COPY's output comes back as rows, with or without writes.
    for (bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "writes on" : "writes off");
        const db::AnswerBody text = ask(db::RunSqlRequest{db, "COPY (SELECT id, n FROM t ORDER BY id) TO STDOUT", writes, 30000, 1000});
        ASSERT_TRUE(std::holds_alternative<db::RowsBody>(text)) << command(text);
        const auto& rows = std::get<db::RowsBody>(text);
        // COPY's output carries a number of columns but no names, so the columns are numbered from
        // 1 and shown as text.
        EXPECT_EQ(rows.columns, (std::vector<db::ResultColumn>{{"column 1", "text"}, {"column 2", "text"}}));
        // COPY's text format writes a tab inside a value as an escape and separates the columns by
        // a real tab, and it has a mark of its own for NULL. The cells must come back decoded: a,
        // tab, b in one cell, and a NULL that is not a string.
        EXPECT_EQ(rows.rows, (std::vector<db::ResultRow>{{"1", "a\tb"}, {"2", std::nullopt}}));
        EXPECT_EQ(rows.affected, 2u);
        const db::AnswerBody csv =
            ask(db::RunSqlRequest{db, "COPY t TO STDOUT WITH (FORMAT csv, HEADER)", writes, 30000, 1000});
        ASSERT_TRUE(std::holds_alternative<db::RowsBody>(csv)) << command(csv);
        // CSV lines are not taken apart: each line is one cell, the header included, which makes 3
        // rows for a table of 2. The NULL is just nothing after the comma.
        EXPECT_EQ(std::get<db::RowsBody>(csv).rows, (std::vector<db::ResultRow>{{"id,n"}, {"1,a\tb"}, {"2,"}}));
        const db::AnswerBody cut =
            ask(db::RunSqlRequest{db, "COPY (SELECT generate_series(1, 5)) TO STDOUT", writes, 30000, 3});
        ASSERT_TRUE(std::holds_alternative<db::RowsBody>(cut)) << command(cut);
        // The row limit of 3 holds for COPY lines as well: 3 of the 5 come back and cut is set.
        EXPECT_EQ(std::get<db::RowsBody>(cut).rows.size(), 3u);
        EXPECT_TRUE(std::get<db::RowsBody>(cut).cut);
    }

    // The server's notices come with the answer they belong to, and only that one.
    const db::AnswerBody skipped = write("DROP TABLE IF EXISTS nothing_here");
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(skipped));
    EXPECT_EQ(std::get<db::DoneBody>(skipped).notices,
              std::vector<std::string>{"NOTICE: table \"nothing_here\" does not exist, skipping"});
    const db::AnswerBody noisy = ask(db::RunSqlRequest{db, "SELECT noisy()", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::RowsBody>(noisy));
    // Both notices arrive in the order they were raised, each led by its severity.
    EXPECT_EQ(std::get<db::RowsBody>(noisy).notices, (std::vector<std::string>{"NOTICE: hello", "WARNING: careful"}));
    // Runs right after the noisy one on the same connection: notices kept from the run before
    // would show up here.
    const db::AnswerBody quiet = ask(db::RunSqlRequest{db, "SELECT 1", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::RowsBody>(quiet));
    EXPECT_TRUE(std::get<db::RowsBody>(quiet).notices.empty());
}

}  // namespace

namespace {

// A session of the test's own, as psql opens one: the user and the database
// at start-up and nothing else, so that the database's and the role's
// settings hold. It logs in by a password in plain text (plain_user's way).
class PlainSession {
public:
    // Does the whole login: connects, sends the start-up message and reads until the server is
    // ready for a query. It does not throw on failure but leaves the cause in problem_, so a
    // caller checks problem() first; it is empty after a login that worked.
    PlainSession(std::uint16_t port, std::string_view user, std::string_view password, std::string_view database) {
        auto stream = plat::connect_loopback(port, 10s);
        if (!stream) {
            problem_ = "no connection: " + stream.error();
            return;
        }
        stream_ = std::move(*stream);
        std::string body = testdb::be32(196608) + "user" + '\0' + std::string(user) + '\0' + "database" + '\0' +
                           std::string(database) + '\0' + '\0';
        // The start-up message has no type byte, only a length, and that length counts its own
        // four bytes, hence the + 4. The lone zero byte at the end of the body closes the list of
        // names and values.
        stream_.write_all(testdb::be32(static_cast<std::uint32_t>(body.size() + 4)) + body);
        // The loop has three ways out: ready for a query is success, a failed read breaks out with
        // problem_ set by next(), and a refusal sets problem_ and so ends the loop's condition.
        // Other messages of the start-up are read and passed over.
        while (problem_.empty()) {
            const auto message = next();
            if (!message) break;
            if (message->type == 'R') {
                const auto auth = dbhelper::pg::parse_authentication(message->body);
                // Code 3 is answered with the password in plain text and code 0 needs no answer.
                // Another method, or a message that does not parse, ends the login with a problem,
                // since this session has no way to answer it.
                if (!auth || (auth->code != 0 && auth->code != 3)) problem_ = "a login this session cannot give";
                else if (auth->code == 3) stream_.write_all(dbhelper::pg::password(password));
            } else if (message->type == 'E') {
                problem_ = "login refused: " + error_text(message->body);
            } else if (message->type == 'Z') {
                return;
            }
        }
    }

    const std::string& problem() const { return problem_; }

    // The first cell of the last row of `sql`, or the server's error.
    std::string single(const std::string& sql) {
        // A session that never logged in answers with its problem in angle brackets, so a
        // comparison with a real value fails and shows the cause.
        if (!problem_.empty()) return "<" + problem_ + ">";
        stream_.write_all(dbhelper::pg::query(sql));
        std::string cell = "<none>";
        // Reads on until the server is ready again, even after an error or the last row. Returning
        // earlier would leave messages behind that the next query would take for its own answer.
        for (;;) {
            const auto message = next();
            if (!message) return "<" + problem_ + ">";
            if (message->type == 'D') {
                const auto row = dbhelper::pg::parse_data_row(message->body);
                // Each row overwrites the cell, which leaves the last row's. A NULL gets a text of
                // its own here, while a row without columns, or one that does not parse, counts as
                // no value. An error that comes after rows replaces what they gave.
                cell = row && !row->empty() ? (*row)[0].value_or("<NULL>") : "<none>";
            } else if (message->type == 'E') {
                cell = "<" + error_text(message->body) + ">";
            } else if (message->type == 'Z') {
                return cell;
            }
        }
    }

private:
    static std::string error_text(std::string_view body) {
        // Errors and notices have the same layout on the wire, so one parser serves both.
        const auto notice = dbhelper::pg::parse_notice(body);
        return notice ? notice->message : "an error";
    }

    std::optional<dbhelper::pg::Message> next() {
        // The 60 seconds are for one message: each call starts a new deadline, so a login or a
        // query of several messages may take longer in all.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            // The reader is asked before the socket, since one read may bring several messages;
            // waiting for more bytes first could hang on an answer already held. It gives an error
            // for bytes it cannot read, nothing while a message is incomplete, or a whole message.
            auto message = reader_.next();
            if (!message) {
                problem_ = message.error();
                return std::nullopt;
            }
            if (*message) return std::move(**message);
            std::string bytes;
            // A timeout and a closed connection are treated alike: both end the session with the
            // same problem. bytes is a new string on each turn, so no byte is fed to the reader
            // twice.
            if (stream_.receive_until(bytes, deadline) != plat::TcpStream::Received::Data) {
                problem_ = "the server stopped answering";
                return std::nullopt;
            }
            reader_.feed(bytes);
        }
    }

    plat::TcpStream stream_;
    // Holds the bytes of a message that came in pieces, and of those that came together, between
    // calls of next().
    dbhelper::pg::MessageReader reader_;
    // Empty while the session works. Once set it is not cleared, and single() answers with it from
    // then on.
    std::string problem_;
};

// A login of the test's own that may take the read role and is no superuser.
constexpr std::string_view read_member = "read_member";
// The two tests that create this role let an existing one stand, so a role left on a kept server
// still has the password it was made with. Both must therefore use the same one.
constexpr std::string_view read_member_password = "read member pass";

TEST_F(HelperOnServer, a_pasted_query_cannot_hide_sql_that_takes_the_logins_rights_back) {
    const std::uint32_t db = fresh_database("sql_text");
    ASSERT_NE(db, 0u);
    const auto marker = [&](std::string_view name) {
        return server_->folder.generic_string() + "/marker-text-" + std::string(name);
    };
    // touch() makes the file named by its argument through a program run on the server, which the
    // read role may not do. A marker file therefore means that the text ran with the login's
    // rights. The role may exist from an earlier test, so a duplicate is passed over.
    script(db, "GRANT USAGE ON SCHEMA public TO PUBLIC;"
               "CREATE FUNCTION touch(path text) RETURNS int LANGUAGE plpgsql AS $f$ BEGIN "
               "EXECUTE format('COPY (SELECT 1) TO PROGRAM %L', 'touch ' || path); RETURN 1; END $f$;"
               "DO $$ BEGIN CREATE ROLE " + std::string(read_member) + " LOGIN PASSWORD '" +
                   std::string(read_member_password) + "' IN ROLE pg_read_all_data; "
               "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    const auto call = [](std::string_view name) {
        return "Read-only runs cannot call " + std::string(name) + ": turn on Allow writes on Local";
    };
    // Inside the text: the login's role back, then what only it may do.
    const auto hidden = [&](std::string_view name) {
        // Gives an SQL string literal, hence the doubled quotes, that holds a whole SELECT. The
        // two-argument ts_rewrite and query_to_xml run such text as a query, so the change of role
        // and the call of touch() are not part of the outer statement.
        return "'SELECT ''a''::tsquery, ''b''::tsquery WHERE pg_catalog.set_config(''role'', ''postgres'', true) "
               "IS NOT NULL AND touch(''" + marker(name) + "'') = 1'";
    };
    struct Case {
        std::string sql;
        std::string message;
        std::string marker;
    };
    // One function in many spellings: bare, quoted, behind its schema, with a Unicode escape for
    // the underscore, in capitals and as an operand of OPERATOR(...). The check must go by the
    // name the server would resolve, as the same message for each shows. Each case has its own
    // marker, so a file tells which one ran.
    const std::vector<Case> cases = {
        {"SELECT ts_rewrite('a'::tsquery, " + hidden("plain") + ")::text", call("ts_rewrite"), "plain"},
        {"SELECT \"ts_rewrite\"('a'::tsquery, " + hidden("quoted") + ")::text", call("ts_rewrite"), "quoted"},
        {"SELECT pg_catalog.ts_rewrite('a'::tsquery, " + hidden("schema") + ")::text", call("ts_rewrite"), "schema"},
        {"SELECT U&\"ts\\005frewrite\"('a'::tsquery, " + hidden("unicode") + ")::text", call("ts_rewrite"), "unicode"},
        {"SELECT TS_REWRITE('a'::tsquery, " + hidden("upper") + ")::text", call("ts_rewrite"), "upper"},
        {"SELECT 'a'::tsquery OPERATOR(pg_catalog.&&) ts_rewrite('a'::tsquery, " + hidden("operator") + ")",
         call("ts_rewrite"), "operator"},
        {"SELECT '' OPERATOR(pg_catalog.||) query_to_xml(" + hidden("xml") + ", true, false, '')::text",
         call("query_to_xml"), "xml"},
    };
    for (const Case& c : cases) std::filesystem::remove(std::filesystem::path(marker(c.marker)));
    const auto superuser = open(server_->superuser_url("sql_text"));
    const auto member = open(server_->url(read_member, read_member_password, "sql_text"));
    ASSERT_TRUE(superuser.has_value()) << superuser.error().message;
    ASSERT_TRUE(member.has_value()) << member.error().message;
    // Both logins can take the read role but are reported differently: the superuser as
    // read_only_by_server_superuser, the member as read_only_by_server. The cases run for each,
    // since a superuser has far more to win back.
    for (const auto& [login, held] : {std::pair{*superuser, db::read_only_by_server_superuser},
                                      std::pair{*member, db::read_only_by_server}}) {
        for (const Case& c : cases) {
            const db::AnswerBody body = ask(db::RunSqlRequest{login, c.sql, false, 30000, 1000});
            const auto* error = std::get_if<db::ErrorBody>(&body);
            EXPECT_EQ(error ? error->message : "it ran", c.message) << c.sql;
            EXPECT_EQ(error ? error->read_only : db::read_only_none, held) << c.sql;
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(marker(c.marker)))) << c.sql;
        }
        // The rewrite that only substitutes still runs, under the read role.
        EXPECT_EQ(single(login, "SELECT ts_rewrite('a & b'::tsquery, 'a'::tsquery, 'c'::tsquery)::text"), "'b' & 'c'");
        const db::AnswerBody who = ask(db::RunSqlRequest{login, "SELECT current_user::text", false, 30000, 1000});
        ASSERT_TRUE(std::holds_alternative<db::RowsBody>(who));
        EXPECT_EQ(std::get<db::RowsBody>(who).rows, (std::vector<db::ResultRow>{{"pg_read_all_data"}}));
        // The answer to a run that succeeds carries the same word on how it was held as the
        // refusals above.
        EXPECT_EQ(std::get<db::RowsBody>(who).read_only, held);
    }
    // With writes on the hidden text runs as the login: the markers above could have appeared.
    EXPECT_EQ(single(*superuser, "SELECT ts_rewrite('a'::tsquery, " + hidden("plain") + ")::text", true), "'b'");
    // The 'b' already shows that the text ran as a query, for its single row says to put b in
    // place of a. The file shows that touch() ran within it.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(marker("plain"))));
}

TEST_F(HelperOnServer, what_the_read_role_lacks_is_said_in_plain_words) {
    const std::uint32_t db = fresh_database("read_lacks");
    ASSERT_NE(db, 0u);
    const std::string member(read_member);
    // Functions may be called by everyone by default, so the right is taken from PUBLIC and given
    // to the member alone; the read role then lacks what the login has. USAGE on public lets the
    // plain login find private_f, so that it is refused and not told that there is no such
    // function. Large objects lie outside schemas: number 4242 is removed if an earlier run left
    // it and then made again.
    script(db, "GRANT USAGE ON SCHEMA public TO PUBLIC;"
               "DO $$ BEGIN CREATE ROLE " + member + " LOGIN PASSWORD '" + std::string(read_member_password) +
                   "' IN ROLE pg_read_all_data; EXCEPTION WHEN duplicate_object THEN NULL; END $$;"
               "CREATE FUNCTION private_f() RETURNS int LANGUAGE sql AS 'SELECT 42';"
               "REVOKE EXECUTE ON FUNCTION private_f() FROM PUBLIC;"
               "GRANT EXECUTE ON FUNCTION private_f() TO " + member + ";"
               "SELECT lo_unlink(oid) FROM pg_largeobject_metadata WHERE oid = 4242;"
               "SELECT lo_from_bytea(4242, 'x')");
    // The detail is checked in three parts: this opening, the closing words, and between them the
    // kind of thing the role lacks, which differs from case to case.
    const std::string opening = "Read-only runs read as pg_read_all_data, the server's read role: ";
    const std::string closing = "On Local, turn on Allow writes to run it as your login.";
    const auto member_login = open(server_->url(read_member, read_member_password, "read_lacks"));
    ASSERT_TRUE(member_login.has_value()) << member_login.error().message;
    struct Case {
        std::uint32_t login;
        std::string sql;
        std::string lacks;
        std::string with_writes;  // what the login itself reads; empty: any one value
    };
    // The function is tried through the member, who was granted it; the settings and the large
    // object through the superuser. In each case the login itself has the right and only the role
    // does not. The values of the two settings depend on the machine and are left open.
    const std::vector<Case> cases = {
        {*member_login, "SELECT private_f()", "functions granted to your login alone", "42"},
        {db, "SHOW data_directory", "settings that only a superuser may see", ""},
        {db, "SHOW config_file", "settings that only a superuser may see", ""},
        {db, "SELECT encode(lo_get(4242), 'escape')", "large objects", "x"},
    };
    for (const Case& c : cases) {
        const db::AnswerBody body = ask(db::RunSqlRequest{c.login, c.sql, false, 30000, 1000});
        const auto* error = std::get_if<db::ErrorBody>(&body);
        ASSERT_NE(error, nullptr) << c.sql << " ran";
        EXPECT_EQ(error->sqlstate, "42501") << c.sql << ": " << error->message;
        // A missing detail becomes an empty string, which fails the checks below instead of being
        // read through an empty optional.
        const std::string detail = error->detail.value_or("");
        EXPECT_TRUE(detail.starts_with(opening)) << c.sql << ": " << detail;
        EXPECT_NE(detail.find(c.lacks), std::string::npos) << c.sql << ": " << detail;
        EXPECT_TRUE(detail.ends_with(closing)) << c.sql << ": " << detail;
        // As the detail says: with writes on it runs as the login.
        const std::string written = single(c.login, c.sql, true);
        // With no expected value it is enough that the run gave exactly one cell that is not NULL.
        if (c.with_writes.empty()) {
            EXPECT_NE(written, "<none>") << c.sql;
        } else {
            EXPECT_EQ(written, c.with_writes) << c.sql;
        }
    }
    // A login that cannot take the role reads as itself: its own refusals
    // are not put on the role.
    const auto plain = open(server_->url(testpg::plain_user, testpg::plain_password, "read_lacks"));
    ASSERT_TRUE(plain.has_value()) << plain.error().message;
    const db::AnswerBody own = ask(db::RunSqlRequest{*plain, "SELECT private_f()", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(own));
    EXPECT_EQ(std::get<db::ErrorBody>(own).sqlstate, "42501");
    // The sqlstate is the same 42501 as under the role, but this login was never switched: the run
    // was held by the statement check, so there is no detail that speaks of the role.
    EXPECT_EQ(std::get<db::ErrorBody>(own).read_only, db::read_only_by_statement);
    EXPECT_EQ(std::get<db::ErrorBody>(own).detail, std::nullopt);
}

TEST_F(HelperOnServer, a_foreign_table_under_the_read_role_says_whose_user_mapping_is_missing) {
    const std::uint32_t db = fresh_database("read_foreign");
    ASSERT_NE(db, 0u);
    const db::AnswerBody made = ask(db::RunScriptRequest{db, "CREATE EXTENSION IF NOT EXISTS postgres_fdw"});
    // The extension is made through ask() and not script(), because a server without it is a
    // reason to skip the test and not a failure.
    if (const auto* error = std::get_if<db::ErrorBody>(&made))
        GTEST_SKIP() << "postgres_fdw is not installed with this server: " << error->message;
    // The mapping is looked up before any connection is made: the server it
    // names is never reached.
    script(db, "DROP SERVER IF EXISTS far CASCADE;"
               "CREATE SERVER far FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '127.0.0.1', port '1');"
               "CREATE USER MAPPING FOR postgres SERVER far; CREATE FOREIGN TABLE remote (n int) SERVER far");
    // The mapping exists for postgres, who is logged in here, but PostgreSQL looks it up for the
    // current user, which in a read-only run is pg_read_all_data.
    const db::AnswerBody body = ask(db::RunSqlRequest{db, "SELECT * FROM remote", false, 30000, 1000});
    const auto* error = std::get_if<db::ErrorBody>(&body);
    ASSERT_NE(error, nullptr) << "it ran";
    EXPECT_NE(error->message.find("user mapping not found"), std::string::npos) << error->message;
    // Position 0 means that the detail begins with these words; what follows them is left open.
    EXPECT_EQ(error->detail.value_or("").find("Read-only runs read as pg_read_all_data, the server's read role: it "
                                              "may read every table, view and sequence, but lacks the user mappings "
                                              "of foreign tables."),
              0u)
        << error->detail.value_or("");
}

}  // namespace

TEST_F(HelperOnServer, the_users_sql_runs_under_the_role_settings_as_a_plain_session_does) {
    const std::uint32_t setup = fresh_database("role_forms");
    ASSERT_NE(setup, 0u);
    const std::string user(testpg::plain_user);
    // The settings are tied to the role and the database together and take hold when a session
    // starts. They are therefore set before the plain session and the helper's connection are
    // opened.
    script(setup, "ALTER ROLE " + user + " IN DATABASE role_forms SET DateStyle = 'SQL, DMY';"
                  "ALTER ROLE " + user + " IN DATABASE role_forms SET TimeZone = 'America/New_York';"
                  "ALTER ROLE " + user + " IN DATABASE role_forms SET IntervalStyle = 'sql_standard';"
                  "CREATE TABLE d (id int PRIMARY KEY, day date, at timestamptz);"
                  "GRANT USAGE ON SCHEMA public TO " + user + "; GRANT ALL ON d TO " + user);
    // The yardstick of this test: it sends no settings of its own, so what it answers is what the
    // role's settings give.
    PlainSession plain(server_->port, testpg::plain_user, testpg::plain_password, "role_forms");
    ASSERT_EQ(plain.problem(), "");
    const auto opened = open(server_->url(testpg::plain_user, testpg::plain_password, "role_forms"));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    const std::uint32_t db = *opened;
    // Dates, zones and intervals whose answers hang on the three settings.
    const std::vector<std::string> statements = {
        "SELECT ('01/02/2024'::date = DATE '2024-02-01')::text",
        "SELECT '01/02/2024'::date::text",
        "SELECT DATE '2024-02-01'::text",
        "SELECT '2024-03-10 12:00:00+00'::timestamptz::text",
        "SELECT '2024-03-10 12:00:00+00'::timestamptz::timestamp::text",
        "SELECT '2024-03-10 12:00:00'::timestamptz::text",
        "SELECT date_trunc('day', '2024-03-10 03:00:00+00'::timestamptz)::text",
        "SELECT ('2024-03-10 03:00:00+00'::timestamptz)::date::text",
        "SELECT extract(hour FROM '2024-03-10 12:00:00+00'::timestamptz)::text",
        "SELECT ('2024-03-09 12:00:00'::timestamptz + interval '1 day')::text",
        "SELECT interval '1 year 2 months 3 days 04:05:06'::text",
        "SELECT (interval '-1 day' + interval '2 hours')::text",
        "SELECT (DATE '2024-02-01' - '01/01/2024'::date)::text",
        "SELECT current_setting('DateStyle') || ' ' || current_setting('TimeZone') || ' ' || "
        "current_setting('IntervalStyle')",
    };
    for (const std::string& sql : statements) {
        // The expected text is not written down here but asked of the same server, so it fits
        // whatever version runs. Under DMY '01/02/2024' is 1 February; a session that had fallen
        // back to another order would say 2 January.
        const std::string expected = plain.single(sql);
        EXPECT_EQ(single(db, sql), expected) << sql;
        EXPECT_EQ(single(db, sql, true), expected) << sql << " with writes on";
    }
    // Guards the comparison itself: if the role's settings had not taken hold, both sessions would
    // agree on the defaults and the loop above would prove nothing.
    EXPECT_EQ(plain.single("SELECT current_setting('DateStyle')"), "SQL, DMY") << "the role's settings hold";

    // What the user types is read as the plain session reads it.
    script(setup, "DELETE FROM d");
    const db::AnswerBody inserted =
        ask(db::RunSqlRequest{db, "INSERT INTO d VALUES (1, '01/02/2024', '2024-03-10 12:00:00')", true, 300000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(inserted)) << std::get<db::ErrorBody>(inserted).message;
    EXPECT_EQ(plain.single("SELECT (day = DATE '2024-02-01')::text FROM d WHERE id = 1"), "true");
    // Noon was typed without an offset and read in New York time. Summer time began there early on
    // that day, so the offset is 4 hours and the instant is 16:00 UTC.
    EXPECT_EQ(plain.single("SELECT (at = '2024-03-10 16:00:00+00')::text FROM d WHERE id = 1"), "true");

    // The Data tab reads and writes in its fixed forms, times in UTC, and a
    // shown value written back is the same value.
    const db::AnswerBody page = ask(db::FetchRowsRequest{db, {"public", "d"}, {"day", "at"}, {}, {}, 0, 200, false});
    ASSERT_TRUE(std::holds_alternative<db::RowsBody>(page));
    const auto& shown = std::get<db::RowsBody>(page).rows;
    ASSERT_EQ(shown.size(), 1u);
    // The same row in the Data tab's forms: year first and in UTC, although this login's own
    // DateStyle is SQL, DMY and its zone New York.
    EXPECT_EQ(shown[0], (db::ResultRow{"2024-02-01", "2024-03-10 16:00:00+00"}));
    // Changes the day and sends the time back exactly as it was shown. Were it read under the
    // role's settings, the check below would find another instant.
    const db::AnswerBody written = ask(db::WriteRowRequest{db, {"public", "d"}, db::row_update, {{"id", "integer", "1"}},
                                                           {{"day", "date", "2024-02-03"}, {"at", "timestamptz", shown[0][1]}},
                                                           false});
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(written)) << std::get<db::ErrorBody>(written).message;
    EXPECT_EQ(plain.single("SELECT (day = DATE '2024-02-03' AND at = '2024-03-10 16:00:00+00')::text FROM d"), "true");
    // Nothing of the Data tab's forms stays for the user's next statement.
    EXPECT_EQ(single(db, "SELECT current_setting('DateStyle')"), "SQL, DMY");
    // The settings hold for each later session of this user in this database and are not part of a
    // schema, so they are taken back here.
    script(setup, "ALTER ROLE " + user + " IN DATABASE role_forms RESET ALL");
}

TEST_F(HelperOnServer, read_only_runs_are_held_by_the_server_under_a_role_that_may_only_read) {
    const std::uint32_t db = fresh_database("read_role");
    ASSERT_NE(db, 0u);
    const auto marker = [&](std::string_view name) {
        return server_->folder.generic_string() + "/marker-role-" + std::string(name);
    };
    for (const char* name : {"function", "export", "rewrite", "bare-cr", "written"})
        std::filesystem::remove(std::filesystem::path(marker(name)));
    const auto opened = open(server_->superuser_url("read_role"));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    const std::uint32_t other = *opened;
    // The number is built into the view stop_other below, so reading the view is what would end
    // this session.
    const std::string other_pid = single(other, "SELECT pg_backend_pid()");
    // Paths to what reads cannot do that no statement check sees: ordinary
    // functions and a view, each over something only the login may do.
    script(db, "CREATE FUNCTION touch(path text) RETURNS int LANGUAGE plpgsql AS $f$ BEGIN "
               "EXECUTE format('COPY (SELECT 1) TO PROGRAM %L', 'touch ' || path); RETURN 1; END $f$;"
               "CREATE FUNCTION export_to(path text) RETURNS int LANGUAGE sql AS $f$ "
               "SELECT lo_export((SELECT min(oid) FROM pg_largeobject_metadata), path) $f$;"
               "SELECT lo_from_bytea(0, 'x') WHERE NOT EXISTS (SELECT FROM pg_largeobject_metadata);"
               "CREATE FUNCTION read_conf() RETURNS text LANGUAGE sql AS $f$ SELECT pg_read_file('postgresql.conf') $f$;"
               "CREATE FUNCTION reload() RETURNS bool LANGUAGE sql AS $f$ SELECT pg_reload_conf() $f$;"
               "CREATE VIEW stop_other AS SELECT pg_terminate_backend(" + other_pid + ") AS stopped;"
               "CREATE TABLE notes (owner name, body text); INSERT INTO notes VALUES (current_user, 'a'), (current_user, 'b');"
               "ALTER TABLE notes ENABLE ROW LEVEL SECURITY; CREATE POLICY own ON notes USING (owner = current_user)");
    struct Case {
        std::string sql;
        std::string marker;  // a file the statement would have made
    };
    // None of these statements names a forbidden function: the act sits in a function body or in a
    // view, or is a LOAD. The functions run with their caller's rights, so under the read role the
    // server itself refuses what they do inside.
    const std::vector<Case> cases = {
        {"SELECT touch('" + marker("function") + "')", "function"},
        {"SELECT export_to('" + marker("export") + "')", "export"},
        {"SELECT read_conf()", ""},
        {"SELECT reload()", ""},
        {"SELECT * FROM stop_other", ""},
        {"LOAD 'auto_explain'", ""},
    };
    for (const Case& c : cases) {
        const db::AnswerBody body = ask(db::RunSqlRequest{db, c.sql, false, 30000, 1000});
        const auto* error = std::get_if<db::ErrorBody>(&body);
        // The server's own refusal, not the statement check's.
        EXPECT_EQ(error ? error->sqlstate : "it ran", "42501") << c.sql << ": " << (error ? error->message : "");
        EXPECT_EQ(error ? error->read_only : db::read_only_none, db::read_only_by_server_superuser) << c.sql;
        // Only the two cases that would write a file have a marker to look for.
        if (!c.marker.empty()) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(marker(c.marker)))) << c.sql;
        }
    }
    EXPECT_EQ(single(other, "SELECT 'still here'"), "still here") << "the other session was left alone";
    // The library's code did not run: its settings are not there.
    const std::string loaded = "SELECT coalesce(current_setting('auto_explain.log_min_duration', true), 'not loaded')";
    // Asked with its second argument true, current_setting gives NULL for a setting nobody knows,
    // and coalesce turns that into "not loaded". The same query is run again after the LOAD with
    // writes on and must then differ, which shows that it can see the library.
    EXPECT_EQ(single(db, loaded), "not loaded");

    // What the statement check refuses keeps its words; a first line that
    // ends at a lone carriage return hides nothing and runs.
    const db::AnswerBody bare = ask(db::RunSqlRequest{
        db, "COPY (SELECT 1) --\rTO PROGRAM 'touch " + marker("bare-cr") + "'", false, 30000, 1000});
    // PostgreSQL ends a -- comment at a carriage return as well as at a newline, so TO PROGRAM
    // stands on a live line. A check that took the rest for a comment would let the statement
    // through.
    EXPECT_EQ(std::get_if<db::ErrorBody>(&bare) ? std::get<db::ErrorBody>(bare).message : "it ran",
              "Read-only runs cannot run programs on the server: turn on Allow writes on Local");
    EXPECT_EQ(std::get_if<db::ErrorBody>(&bare) ? std::get<db::ErrorBody>(bare).read_only : 0, db::read_only_by_server_superuser);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(marker("bare-cr"))));
    // The same rule from the other side: the SELECT after the carriage return is not part of the
    // comment, so the run must give 42 and not an empty statement.
    EXPECT_EQ(single(db, "-- the first line\rSELECT 41 + 1"), "42");
    const db::AnswerBody commit = ask(db::RunSqlRequest{db, "COMMIT", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(commit));
    EXPECT_EQ(std::get<db::ErrorBody>(commit).message,
              "Read-only runs cannot end or change their own transaction: turn on Allow writes on Local");

    // What a run under the role reads differently from the login: the role
    // is the current user, and row-level security holds for it.
    const db::AnswerBody who = ask(db::RunSqlRequest{db, "SELECT current_user::text", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::RowsBody>(who));
    EXPECT_EQ(std::get<db::RowsBody>(who).rows, (std::vector<db::ResultRow>{{"pg_read_all_data"}}));
    EXPECT_EQ(std::get<db::RowsBody>(who).read_only, db::read_only_by_server_superuser);
    // The role is taken within the login's session, so session_user stays postgres while
    // current_user changes.
    EXPECT_EQ(single(db, "SELECT session_user::text"), "postgres");
    // The policy shows a row only where its owner is the current user. Both rows belong to
    // postgres, so the read role counts 0, while the run with writes on below counts 2 as
    // postgres.
    EXPECT_EQ(single(db, "SELECT count(*) FROM notes"), "0");
    EXPECT_EQ(single(db, "SELECT count(*) FROM notes", true), "2");
    EXPECT_EQ(single(db, "SELECT current_user::text", true), "postgres");
    // Names resolve in the login's schemas, its own-named one ("$user") among them.
    script(db, "CREATE SCHEMA IF NOT EXISTS postgres; DROP TABLE IF EXISTS postgres.own_named;"
               "CREATE TABLE postgres.own_named (n int); INSERT INTO postgres.own_named VALUES (7)");
    // In the search path "$user" stands for the current user, which is pg_read_all_data during the
    // run. The table is found only if the helper has settled the path for the login before.
    EXPECT_EQ(single(db, "SELECT n FROM own_named"), "7");
    // This schema is neither app nor public, so fresh_database would not remove it for a later
    // run.
    script(db, "DROP SCHEMA postgres CASCADE");

    // With writes on the same paths run as the login: the markers above could have appeared.
    EXPECT_EQ(single(db, "SELECT touch('" + marker("written") + "')", true), "1");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(marker("written"))));
    const db::AnswerBody load = ask(db::RunSqlRequest{db, "LOAD 'auto_explain'", true, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::DoneBody>(load)) << std::get<db::ErrorBody>(load).message;
    // LOAD lasts for the rest of the session, so the check that nothing was loaded had to come
    // before it on this same handle.
    EXPECT_NE(single(db, loaded), "not loaded");

    // A login that may not take the role: the statement check holds, and says so.
    const auto plain = open(server_->url(testpg::plain_user, testpg::plain_password));
    ASSERT_TRUE(plain.has_value()) << plain.error().message;
    const db::AnswerBody checked = ask(db::RunSqlRequest{*plain, "SELECT current_user::text", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::RowsBody>(checked));
    // Without the role the run goes on as the login itself, and the answer says that only the
    // statement check holds it.
    EXPECT_EQ(std::get<db::RowsBody>(checked).rows, (std::vector<db::ResultRow>{{std::string(testpg::plain_user)}}));
    EXPECT_EQ(std::get<db::RowsBody>(checked).read_only, db::read_only_by_statement);
    const db::AnswerBody refused = ask(db::RunSqlRequest{*plain, "SELECT pg_reload_conf()", false, 30000, 1000});
    ASSERT_TRUE(std::holds_alternative<db::ErrorBody>(refused));
    EXPECT_EQ(std::get<db::ErrorBody>(refused).read_only, db::read_only_by_statement);
}

// A script's statements under a wait shorter than the whole script: the
// server holds a finished statement's answer back until it next sends (a
// notice, an error, the end), so an answer can come a whole statement late.
TEST_F(HelperOnServer, each_statement_of_a_script_gets_its_own_wait_as_its_answer_arrives) {
    // Uses the Connection class directly and not the helper's pipe, because the wait to be
    // shortened is set on the connection.
    auto address = dbhelper::parse_address(server_->superuser_url());
    ASSERT_TRUE(address.has_value()) << address.error();
    const struct {
        const char* name;
        const char* sql;
        std::size_t sets;  // 0: it must fail as a server that did not answer
    } cases[] = {
        {"two statements whose answers come together at the end",
         "SELECT pg_sleep(0.7); SELECT pg_sleep(0.7)", 2},
        {"statements with a notice sent between them",
         "SELECT pg_sleep(0.7); DO $$ BEGIN RAISE NOTICE 'between'; END $$; SELECT pg_sleep(0.7)", 3},
        {"one statement longer than its wait", "SELECT pg_sleep(1.6)", 0},
    };
    // The wait is 1 second. The first two scripts need about 1.4 seconds, so one wait for the
    // whole script would fail them, though each sleep of 0.7 fits. In the first, nothing may
    // arrive before the end, so the time allowed has to cover both statements. The last sleeps 1.6
    // seconds in a single statement and must fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new connection, since one that ran out of its wait is closed and the
        // wait belongs to the connection.
        auto connection = dbhelper::Connection::open(*address);
        ASSERT_TRUE(connection.has_value()) << connection.error().message;
        (*connection)->set_answer_wait(1s);
        const auto ran = (*connection)->script(c.sql);
        if (c.sets == 0) {
            EXPECT_EQ(ran ? "<answered>" : ran.error().message,
                      "The database server did not answer within 1 second; the connection was closed.");
        } else {
            // One result set is counted for each statement, also for the DO block, which returns
            // no rows: hence 3 in the second case.
            EXPECT_EQ(ran ? ran->size() : 0u, c.sets) << (ran ? "" : ran.error().message);
        }
    }
}

// Defaults and triggers compute what the login's own settings give, as in
// any other session of it, while the values the Data tab sends are read in
// its fixed forms: a time typed without an offset is UTC, as its column shows.
TEST_F(HelperOnServer, a_row_write_computes_under_the_sessions_settings_and_reads_values_in_the_data_tabs_forms) {
    const std::uint32_t setup = fresh_database("write_zones");
    ASSERT_NE(setup, 0u);
    const std::string user(testpg::plain_user);
    // A role's setting wins over the database's, so the plain login runs in New York time and the
    // superuser in Kolkata time, while both take DateStyle and IntervalStyle from the database.
    // The trigger writes down the settings it meets: in seen on an insert, in changed on an
    // update.
    script(setup,
           "ALTER DATABASE write_zones SET TimeZone = 'Asia/Kolkata';"
           "ALTER DATABASE write_zones SET DateStyle = 'German, DMY';"
           "ALTER DATABASE write_zones SET IntervalStyle = 'sql_standard';"
           "ALTER ROLE " + user + " IN DATABASE write_zones SET TimeZone = 'America/New_York';"
           "CREATE TABLE ev (id int PRIMARY KEY, at timestamp DEFAULT localtimestamp,"
           " zone text DEFAULT current_setting('TimeZone'), stamp timestamptz, span interval, seen text, changed text);"
           "CREATE FUNCTION ev_seen() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
           " IF TG_OP = 'INSERT' THEN NEW.seen := current_setting('TimeZone') || '|' || current_setting('DateStyle') ||"
           " '|' || current_setting('IntervalStyle');"
           " ELSE NEW.changed := current_setting('TimeZone'); END IF; RETURN NEW; END $$;"
           "CREATE TRIGGER ev_seen BEFORE INSERT OR UPDATE ON ev FOR EACH ROW EXECUTE FUNCTION ev_seen();"
           "GRANT USAGE ON SCHEMA public TO " + user + "; GRANT ALL ON ev TO " + user);
    const struct {
        const char* login;
        std::string url;
        std::string zone;  // what a plain session of the login runs under
    } logins[] = {
        {"superuser, the database's zone", server_->superuser_url("write_zones"), "Asia/Kolkata"},
        {"plain login, its own zone", server_->url(testpg::plain_user, testpg::plain_password, "write_zones"),
         "America/New_York"},
    };
    for (const auto& login : logins) {
        SCOPED_TRACE(login.login);
        // Both logins write id 1, so the row of the turn before has to go first.
        script(setup, "DELETE FROM ev");
        const auto opened = open(login.url);
        ASSERT_TRUE(opened.has_value()) << opened.error().message;
        // The columns at and zone are left out so that their defaults are computed. The value for
        // stamp has no offset, and the one for span mixes a negative day with an unsigned time:
        // both mean different things under different settings.
        const db::AnswerBody inserted = ask(db::WriteRowRequest{
            *opened, {"public", "ev"}, db::row_insert, {},
            {{"id", "integer", "1"}, {"stamp", "timestamptz", "2024-03-10 12:00:00"}, {"span", "interval", "-1 day 02:00:00"}},
            false});
        ASSERT_TRUE(std::holds_alternative<db::DoneBody>(inserted)) << std::get<db::ErrorBody>(inserted).message;
        const db::AnswerBody updated = ask(db::WriteRowRequest{*opened, {"public", "ev"}, db::row_update,
                                                               {{"id", "integer", "1"}},
                                                               {{"span", "interval", "-1 day 03:00:00"}}, false});
        ASSERT_TRUE(std::holds_alternative<db::DoneBody>(updated)) << std::get<db::ErrorBody>(updated).message;
        // The first zone comes from the column's default, the middle part from the insert's
        // trigger and the last zone from the update's. All must be the login's own, although the
        // values in the same statements are read in the Data tab's forms.
        EXPECT_EQ(single(setup, "SELECT zone || ' ' || seen || ' ' || changed FROM ev"),
                  login.zone + " " + login.zone + "|German, DMY|sql_standard " + login.zone);
        // localtimestamp stores local time without a zone, so it is compared with the present time
        // in the login's zone. Ten minutes of slack allow for a slow run, while a value computed
        // in UTC or in the other login's zone would be hours off.
        EXPECT_EQ(single(setup, "SELECT (abs(extract(epoch FROM at - (now() AT TIME ZONE '" + login.zone +
                                    "'))) < 600)::text FROM ev"),
                  "true")
            << single(setup, "SELECT at::text FROM ev");
        // Read in the login's zone, noon would be 06:30 UTC for Kolkata or 16:00 UTC for New York.
        // It has to be noon UTC for both logins.
        EXPECT_EQ(single(setup, "SELECT (stamp = '2024-03-10 12:00:00+00')::text FROM ev"), "true")
            << single(setup, "SELECT stamp::text FROM ev");
        // Under sql_standard a leading minus applies to the whole interval, so '-1 day 03:00:00'
        // would mean 3 hours less and not more. The expected value is added up from two intervals
        // of one field each, which read the same under either style.
        EXPECT_EQ(single(setup, "SELECT (span = interval '-1 day' + interval '3 hours')::text FROM ev"), "true")
            << single(setup, "SELECT span::text FROM ev");
    }
    // Both levels are reset, the role's in this database and the database's own, since
    // fresh_database clears neither.
    script(setup, "ALTER ROLE " + user + " IN DATABASE write_zones RESET ALL; ALTER DATABASE write_zones RESET ALL");
}
