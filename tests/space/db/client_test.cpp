/*
 * Drives the client through its exchange with the helper without a process, a server or real time.
 * FakeHelpers supplies the start function, the nudge and the clock. Requests the client sends are
 * decoded and recorded per start, and the test plays the helper by passing answers to receive()
 * with the number of the start and the id of the request. Results are then read from
 * take_events(), which hands over the events gathered so far, and from the connection's state.
 * Several tests call take_events() once just to discard the events of their setup before the step
 * they check.
 */
#include "space/db/client.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using db::DbEvent;
using db::DbHelperClient;
using db::HelperEnded;
using db::HelperSaid;

namespace {

// A helper that answers nothing by itself: it records what it was sent, by
// start, and the test answers through receive().
struct FakeHelpers {
    // Record of one helper start. Tests read the sent list to see what the client asked for, in
    // the order it was sent.
    struct Start {
        std::uint32_t number = 0;
        std::vector<db::DecodedRequest> sent;
        bool gone = false;  // its end refuses requests
    };
    // Shared with the Link, so a start's record can still be read after the client has let that
    // link go, as the restart test does with starts[0].
    std::vector<std::shared_ptr<Start>> starts;
    int failing = 0;  // so many next starts fail
    // Moved by hand, so the thirty-second window is tested without waiting.
    std::chrono::steady_clock::time_point now{};
    int nudges = 0;

    class Link final : public db::HelperLink {
    public:
        explicit Link(std::shared_ptr<Start> start) : start_(std::move(start)) {}
        bool send(std::string payload) override {
            // False tells the client that the request was not taken, and the request is not
            // recorded either.
            if (start_->gone) return false;
            // Decoding the real payload checks the client's encoding as well, since malformed
            // bytes fail the test.
            auto decoded = db::decode_request(payload);
            EXPECT_TRUE(decoded) << "the client sent bytes that are no request";
            if (decoded) start_->sent.push_back(std::move(*decoded));
            return true;
        }

    private:
        std::shared_ptr<Start> start_;
    };

    // The callbacks hold this object's address, so it has to outlive the client and stay where it
    // is; the tests declare it first, so it is destroyed last.
    DbHelperClient client(std::uint32_t first_id = 1) {
        return DbHelperClient(
            [this](std::uint32_t number) -> std::expected<db::HelperProcess, std::string> {
                if (failing > 0) {
                    // One planned failure is used up and no Start is recorded, so an empty starts
                    // list means that no start succeeded.
                    --failing;
                    return std::unexpected(std::string("no such program"));
                }
                starts.push_back(std::make_shared<Start>(Start{number, {}, false}));
                return std::make_unique<Link>(starts.back());
            },
            [this] { ++nudges; }, [this] { return now; }, first_id);
    }
    // Needs at least one successful start, and means the new helper once the client has restarted.
    Start& last() { return *starts.back(); }
    std::uint32_t last_number() const { return starts.back()->number; }
};

// The pointers go into start.sent, which can reallocate with the next request, so collect them
// again after a call that sends.
template <class T>
std::vector<const T*> requests_of(const FakeHelpers::Start& start) {
    std::vector<const T*> out;
    for (const auto& r : start.sent)
        if (const T* typed = std::get_if<T>(&r.request)) out.push_back(typed);
    return out;
}

// Copies the events, so a temporary list straight from take_events() can be passed in.
template <class T>
std::vector<T> events_of(const std::vector<DbEvent>& events) {
    std::vector<T> out;
    for (const DbEvent& e : events)
        if (const T* typed = std::get_if<T>(&e)) out.push_back(*typed);
    return out;
}

db::Answer answer(std::uint32_t id, db::AnswerBody body) { return db::Answer{id, std::move(body)}; }

// Opens a connection and answers its Open with `handle`.
std::uint32_t opened(FakeHelpers& fake, DbHelperClient& client, std::uint32_t handle = 7) {
    const std::uint32_t id = client.open_connection("postgres://localhost/shop");
    // The Open has to be the last request sent at this point, as its id is taken from the back of
    // the list.
    const std::uint32_t open = fake.last().sent.back().id;
    // The handle is the helper's own number for the connection and goes out with requests, while
    // the tests call the client with the id returned here.
    client.receive(HelperSaid{fake.last_number(), answer(open, db::OpenedBody{handle, "15"})});
    return id;
}

db::TableQuery table_query(std::string name = "orders") {
    db::TableQuery q;
    q.table = {"public", std::move(name)};
    return q;
}

// Each cell holds its own row number, counted from first, so a test can tell which row it got:
// page_of(200, 0, 230) puts "150" in row 150 and reports 230 rows in all.
db::RowsBody page_of(std::size_t rows, std::uint64_t first, std::optional<std::uint64_t> total = std::nullopt) {
    db::RowsBody body;
    body.columns = {{"id", "integer"}};
    for (std::size_t i = 0; i < rows; ++i) body.rows.push_back({std::to_string(first + i)});
    body.total = total;
    return body;
}

}  // namespace

TEST(DbHelperClient, gives_up_on_the_fourth_failed_start_within_thirty_seconds) {
    struct Case {
        const char* name;
        std::vector<std::chrono::seconds> failures;
        bool gives_up;
    };
    // The window includes its far end: failures at 0 and 30 seconds count together, but at 31 the
    // first has dropped out and three are left, one short of giving up.
    const Case cases[] = {
        {"three in a row", {0s, 1s, 2s}, false},
        {"four in a row", {0s, 1s, 2s, 3s}, true},
        {"the fourth exactly thirty seconds after the first", {0s, 10s, 20s, 30s}, true},
        {"the first is 31 seconds old at the fourth", {0s, 10s, 20s, 31s}, false},
    };
    for (const Case& c : cases) {
        FakeHelpers fake;
        DbHelperClient client = fake.client();
        // More failures than a case uses, so each start fails until the test sets this back to 0.
        fake.failing = 100;
        const auto base = fake.now;
        const std::uint32_t connection = client.open_connection("postgres://x/y");  // the first failed start
        // Begins at 1 because open_connection already made the attempt that stands for
        // failures[0].
        for (std::size_t i = 1; i < c.failures.size(); ++i) {
            fake.now = base + c.failures[i];
            EXPECT_FALSE(client.ensure_running()) << c.name;
        }
        std::vector<DbEvent> events = client.take_events();
        ASSERT_TRUE(client.connection(connection)) << c.name;
        if (c.gives_up) {
            EXPECT_EQ(client.fatal_error(), std::string(db::gave_up_text)) << c.name;
            EXPECT_EQ(client.connection(connection)->error, std::string(db::gave_up_text)) << c.name;
            EXPECT_EQ(events_of<db::GaveUp>(events).size(), 1u) << c.name;
            // From here a start would succeed, so a false result with no recorded start shows that
            // the client did not even try.
            fake.failing = 0;
            EXPECT_FALSE(client.ensure_running()) << c.name << ": never tried again";
            EXPECT_TRUE(fake.starts.empty()) << c.name;
        } else {
            EXPECT_EQ(client.fatal_error(), std::nullopt) << c.name;
            EXPECT_EQ(client.connection(connection)->error, "The database helper could not start: no such program")
                << c.name;
            EXPECT_EQ(events_of<db::GaveUp>(events).size(), 0u) << c.name;
            fake.failing = 0;
            EXPECT_TRUE(client.ensure_running()) << c.name << ": still able to try";
        }
    }
}

TEST(DbHelperClient, a_failed_start_tells_every_connection) {
    FakeHelpers fake;
    // One failure for each open. The first can tell a alone, the second tells a and b, which makes
    // three events.
    fake.failing = 2;
    DbHelperClient client = fake.client();
    const std::uint32_t a = client.open_connection("postgres://x/a");
    const std::uint32_t b = client.open_connection("postgres://x/b");
    auto started = events_of<db::StartFailed>(client.take_events());
    // The second open failed again and told both.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[1], (db::StartFailed{"The database helper could not start: no such program", a}));
    EXPECT_EQ(started[2], (db::StartFailed{"The database helper could not start: no such program", b}));
    EXPECT_GE(fake.nudges, 2);
}

TEST(DbHelperClient, a_statement_without_a_connection_answers_locally_with_a_fresh_id) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t never = client.open_connection("postgres://x/y");  // Open out, not answered
    const std::uint32_t first = client.run_sql(never, "select 1", false, 30000, 1000);
    // No connection has the id 99, and the call gets a local answer just like one whose Open is
    // still out.
    const std::uint32_t second = client.run_script(99, "select 2");
    const std::uint32_t third = client.write_row(never, {"public", "t"}, db::row_insert, {}, {}, true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    // Each call returned its id before its error is read here, so a caller can match the error to
    // the call even though no request left.
    auto errors = events_of<db::ErrorAnswer>(client.take_events());
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], (db::ErrorAnswer{std::string(db::not_connected_text), std::nullopt, false, first, std::nullopt}));
    EXPECT_EQ(errors[1].request_id, second);
    EXPECT_EQ(errors[2].request_id, third);
    EXPECT_EQ(requests_of<db::RunSqlRequest>(fake.last()).size(), 0u) << "nothing went to the helper";
}

TEST(DbHelperClient, request_ids_wrap_past_zero) {
    FakeHelpers fake;
    // The Open takes the largest 32-bit id, and one more would wrap to 0. That value is skipped,
    // so the statement below gets 1; the closing test further down shows 0 on a request that
    // nobody waits for.
    DbHelperClient client = fake.client(0xFFFFFFFFu);
    client.open_connection("postgres://x/y");
    const std::uint32_t open_id = fake.last().sent.back().id;
    EXPECT_EQ(open_id, 0xFFFFFFFFu);
    // The Open is unanswered, so this statement is refused locally, yet it still uses up an id.
    const std::uint32_t next = client.run_sql(1, "select 1", false, 30000, 1000);
    EXPECT_EQ(next, 1u);
}

TEST(DbHelperClient, a_statement_goes_out_with_the_handle_and_its_answer_comes_back_by_id) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t connection = opened(fake, client, 42);
    client.take_events();
    const std::uint32_t id = client.run_sql(connection, "select 1", true, 300000, 1000);
    auto runs = requests_of<db::RunSqlRequest>(fake.last());
    ASSERT_EQ(runs.size(), 1u);
    // The handle 42 from the Opened answer goes out, not the client's own connection id.
    EXPECT_EQ(*runs[0], (db::RunSqlRequest{42, "select 1", true, 300000, 1000}));
    db::RowsBody rows = page_of(1, 1, 1);
    rows.elapsed_ms = 12;
    client.receive(HelperSaid{fake.last_number(), answer(id, rows)});
    client.receive(HelperSaid{fake.last_number(), answer(id, rows)});  // a second answer is no one's
    auto events = client.take_events();
    ASSERT_EQ(events.size(), 1u);
    auto* got = std::get_if<db::RowsAnswer>(&events[0]);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->request_id, id);
    EXPECT_EQ(got->kind, 1);
    EXPECT_EQ(got->total, 1u);
    EXPECT_EQ(got->elapsed_ms, 12u);
    // The first answer settled the request, so the second found nothing waiting under that id and
    // made no event.
    EXPECT_EQ(client.pending_count(), 0u);
}

TEST(DbHelperClient, pages_are_asked_for_once_by_their_200_row_offsets) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t connection = opened(fake, client);
    const db::TableQuery query = table_query();
    // Collected anew at each call, since the list of sent requests grows between the checks.
    auto pages = [&] { return requests_of<db::FetchRowsRequest>(fake.last()); };

    db::RowsView none = client.fetch_rows(connection, query, 0, 0);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_TRUE(pages().empty()) << "rows 0 to 0 ask for no page";

    // Rows 150 to 249 lie on two pages of 200, those at offsets 0 and 200, and both are asked for
    // whole.
    db::RowsView view = client.fetch_rows(connection, query, 150, 100);
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_EQ(pages()[0]->offset, 0u);
    EXPECT_EQ(pages()[1]->offset, 200u);
    EXPECT_EQ(pages()[0]->limit, 200u);
    EXPECT_TRUE(pages()[0]->count) << "the first asks for the total";
    EXPECT_FALSE(pages()[1]->count);
    EXPECT_TRUE(pages()[0]->columns.empty()) << "no shown columns: every column";
    // Before a total is known the view has one slot for each row asked for, and a slot gives null
    // until its page has arrived.
    EXPECT_EQ(view.size(), 100u);
    EXPECT_EQ(view.row(0), nullptr) << "not loaded yet";

    client.fetch_rows(connection, query, 150, 100);
    EXPECT_EQ(pages().size(), 2u) << "nothing new while those are out";

    // sent[0] is the Open, so sent[1] and sent[2] are the two page requests.
    const std::uint32_t page0 = fake.last().sent[1].id;
    client.receive(HelperSaid{fake.last_number(), answer(page0, page_of(200, 0, 230))});
    view = client.fetch_rows(connection, query, 150, 100);
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_EQ(view.row_count, 230u);
    ASSERT_NE(view.row(0), nullptr);
    EXPECT_EQ((*view.row(0))[0], "150");
    EXPECT_EQ(view.row(50), nullptr) << "row 200 is on the page still out";

    // Another query starts a new window and cancels what the old one had out.
    db::TableQuery other = table_query();
    other.columns = {"id"};
    other.extra_columns = {"secret_key"};
    client.fetch_rows(connection, other, 0, 10);
    auto cancels = requests_of<db::CancelQueryRequest>(fake.last());
    // Page 0 has been answered, so just the one at offset 200 is still out and needs a cancel.
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0]->request, fake.last().sent[2].id);
    ASSERT_EQ(pages().size(), 3u);
    // The extra columns come after the shown ones, so the shown ones keep their positions in a
    // row.
    EXPECT_EQ(pages()[2]->columns, (std::vector<std::string>{"id", "secret_key"}));
    EXPECT_TRUE(pages()[2]->count) << "the new window knows no total yet";
}

TEST(DbHelperClient, closing_a_connection_cancels_its_pages_and_forgets_them) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t connection = opened(fake, client, 5);
    client.fetch_rows(connection, table_query(), 0, 450);  // pages 0, 1 and 2
    ASSERT_EQ(requests_of<db::FetchRowsRequest>(fake.last()).size(), 3u);
    ASSERT_TRUE(client.read_schema(connection).first);
    // Three pages and the schema read. Closing sends three cancels, for the pages, yet the pending
    // count below falls to zero, so the schema read is forgotten without one.
    EXPECT_EQ(client.pending_count(), 4u);
    client.close_connection(connection);
    EXPECT_EQ(requests_of<db::CancelQueryRequest>(fake.last()).size(), 3u);
    auto closes = requests_of<db::CloseRequest>(fake.last());
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0]->handle, 5u);
    // The last request goes out with id 0, so it adds nothing to the pending requests.
    EXPECT_EQ(fake.last().sent.back().id, 0u);
    EXPECT_EQ(client.pending_count(), 0u);
    EXPECT_EQ(client.connection(connection), nullptr);
}

TEST(DbHelperClient, a_loaded_table_answers_from_memory_for_its_own_table_only) {
    db::LoadedTable loaded;
    loaded.table = {"public", "orders"};
    loaded.row_count = 3;
    loaded.rows = {{"a"}, {"b"}, {std::nullopt}};
    // The source holds a pointer to the loaded table, which must live as long as the source is
    // used.
    const db::RowSource source{std::nullopt, &loaded};

    db::RowsView view = db::rows_window(nullptr, source, table_query("orders"), 2, 4);
    // The view keeps the four slots asked for though the table has three rows: slot 0 is row 2,
    // and slots 1 to 3 lie past the end and give null. A NULL cell is something else, a present
    // row with an empty optional in it.
    ASSERT_EQ(view.size(), 4u);
    ASSERT_NE(view.row(0), nullptr);
    EXPECT_EQ((*view.row(0))[0], std::nullopt) << "row 2 is the NULL one";
    EXPECT_EQ(view.row(1), nullptr);
    EXPECT_EQ(view.row(3), nullptr);
    EXPECT_EQ(view.row_count, 3u);
    EXPECT_EQ(view.error, std::nullopt);

    view = db::rows_window(nullptr, source, table_query("customers"), 2, 4);
    ASSERT_EQ(view.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(view.row(i), nullptr) << "another table's rows are never shown";
    // The loaded table's count is withheld too, as it says nothing about another table.
    EXPECT_EQ(view.row_count, std::nullopt);

    EXPECT_EQ(db::rows_window(nullptr, source, table_query("orders"), 2, 0).size(), 0u);
    // The start is the largest 64-bit value, so adding 2 would wrap to 1, an end before the start;
    // the window is empty instead.
    EXPECT_EQ(db::rows_window(nullptr, source, table_query("orders"), ~0ull, 2).size(), 0u) << "the end overflows";
}

TEST(DbHelperClient, a_restart_opens_each_connection_once) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t a = opened(fake, client, 1);
    client.open_connection("postgres://x/b");  // its Open is out
    EXPECT_EQ(requests_of<db::OpenRequest>(fake.last()).size(), 2u) << "one Open each, not one more for a";
    const std::uint32_t statement = client.run_sql(a, "select pg_sleep(9)", false, 30000, 1000);
    client.take_events();

    // The number ties this end to the running helper, and the client restarts within the call,
    // with no further push from the test.
    client.receive(HelperEnded{fake.last_number(), "killed"});
    ASSERT_EQ(fake.starts.size(), 2u) << "started again at once";
    auto opens = requests_of<db::OpenRequest>(fake.last());
    // Both connections are opened again in their old order. The Open of the second was still out;
    // it is sent anew rather than reported, which leaves the statement as the one error below.
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0]->url, "postgres://localhost/shop");
    EXPECT_EQ(opens[1]->url, "postgres://x/b");
    auto errors = events_of<db::ErrorAnswer>(client.take_events());
    ASSERT_EQ(errors.size(), 1u) << "the statement that was out is answered";
    EXPECT_EQ(errors[0].request_id, statement);
    EXPECT_EQ(errors[0].message, db::helper_stopped_text);
    // The old handle went with its helper, so the connection counts as not opened until the new
    // Open is answered.
    EXPECT_FALSE(client.connection(a)->opened);

    // A report of the ended helper changes nothing now.
    client.receive(HelperEnded{fake.starts[0]->number, "late"});
    EXPECT_EQ(fake.starts.size(), 2u);
    // With the helper running this makes no new start, so no connection is opened a second time.
    client.ensure_running();
    EXPECT_EQ(requests_of<db::OpenRequest>(fake.last()).size(), 2u);
}

// Once the helper said a write's COMMIT is on its way, its end leaves the
// write in doubt; a statement that had not got so far was not written.
TEST(DbHelperClient, a_helper_lost_while_a_write_commits_says_the_write_may_have_landed) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t connection = opened(fake, client);
    const std::uint32_t committing = client.run_sql(connection, "insert into t values (1)", true, 30000, 1000);
    const std::uint32_t running = client.run_sql(connection, "insert into t values (2)", true, 30000, 1000);
    client.take_events();
    // This is a notice in the middle of a request: it changes what a later loss of the helper will
    // say, but leaves the request pending.
    client.receive(HelperSaid{fake.last_number(), answer(committing, db::CommittingBody{})});
    EXPECT_TRUE(client.take_events().empty()) << "word that the answer follows is no answer";
    EXPECT_EQ(client.pending_count(), 2u);

    client.receive(HelperEnded{fake.last_number(), "killed"});
    const auto errors = events_of<db::ErrorAnswer>(client.take_events());
    ASSERT_EQ(errors.size(), 2u);
    // The order of the two errors is left open. The loop accepts either id, and the check after it
    // rules out one id answered twice.
    for (const db::ErrorAnswer& error : errors) {
        SCOPED_TRACE(error.request_id);
        ASSERT_TRUE(error.request_id == committing || error.request_id == running);
        EXPECT_EQ(error.message, error.request_id == committing ? db::helper_stopped_committing_text
                                                                : db::helper_stopped_text);
    }
    EXPECT_NE(errors[0].request_id, errors[1].request_id);
}

TEST(DbHelperClient, an_answer_not_understood_restarts_the_helper) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t connection = opened(fake, client);
    const std::uint32_t statement = client.run_sql(connection, "select 1", false, 30000, 1000);
    client.take_events();
    // An answer that could not be read carries no id to match, so the statement that was out is
    // failed with this text and a fresh helper is started.
    client.receive(HelperSaid{fake.last_number(), std::unexpected(std::string(db::answer_not_understood))});
    auto errors = events_of<db::ErrorAnswer>(client.take_events());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (db::ErrorAnswer{"The helper's answer was not understood.", std::nullopt, false, statement, std::nullopt}));
    ASSERT_EQ(fake.starts.size(), 2u);
    // A new helper holds no connections, so the one that was open has to be opened again.
    EXPECT_EQ(requests_of<db::OpenRequest>(fake.last()).size(), 1u);
}

TEST(DbHelperClient, a_refused_open_shows_the_servers_reason_and_answers_of_other_kinds_are_not_understood) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t connection = client.open_connection("postgres://x/y");
    db::ErrorBody refused;
    refused.message = "password authentication failed for user \"app\"";
    client.receive(HelperSaid{fake.last_number(), answer(fake.last().sent.back().id, refused)});
    // An error answer to an Open is kept on the connection, in the server's own words.
    EXPECT_EQ(client.connection(connection)->error, refused.message);
    EXPECT_FALSE(client.connection(connection)->opened);

    const std::uint32_t other = opened(fake, client);
    const std::uint32_t statement = client.run_sql(other, "select 1", false, 30000, 1000);
    client.take_events();
    // The id is right, but an Opened body does not fit a statement, so a matching id alone is not
    // enough for an answer to be accepted.
    client.receive(HelperSaid{fake.last_number(), answer(statement, db::OpenedBody{3, "15"})});
    auto errors = events_of<db::ErrorAnswer>(client.take_events());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, db::answer_not_understood);
}

TEST(DbHelperClient, a_refused_request_answers_locally) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t connection = opened(fake, client);
    client.take_events();
    // The link now refuses requests although no end was reported, so run_sql itself has to produce
    // the answer; without one the caller would wait on this id for good.
    fake.last().gone = true;
    const std::uint32_t id = client.run_sql(connection, "select 1", false, 30000, 1000);
    auto errors = events_of<db::ErrorAnswer>(client.take_events());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].request_id, id);
    EXPECT_EQ(client.pending_count(), 0u);
}

TEST(DbHelperClient, a_connection_closed_while_opening_is_closed_on_the_helper_too) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    const std::uint32_t connection = client.open_connection("postgres://x/y");
    const std::uint32_t open = fake.last().sent.back().id;
    client.close_connection(connection);
    EXPECT_TRUE(requests_of<db::CloseRequest>(fake.last()).empty()) << "nothing to close yet";
    // The handle becomes known just now, after the connection was closed. The client has to
    // remember the outstanding Open until this point, or handle 8 would stay open on the helper
    // with no one to close it.
    client.receive(HelperSaid{fake.last_number(), answer(open, db::OpenedBody{8, "15"})});
    auto closes = requests_of<db::CloseRequest>(fake.last());
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0]->handle, 8u);
    EXPECT_EQ(client.pending_count(), 0u);
}

TEST(DbHelperClient, a_cancelled_open_fails_at_once_and_its_late_answer_is_let_go) {
    FakeHelpers fake;
    DbHelperClient client = fake.client();
    struct Case {
        const char* name;
        db::AnswerBody late;
        bool closed;  // the helper's connection is closed again
    };
    // A cancel can cross the helper's answer on the way. If the Open had succeeded, the late
    // handle 9 must be closed or it would stay open unused; if the answer is an error, there is no
    // handle and so no Close.
    const std::vector<Case> cases = {
        {"opened before the cancel arrived", db::OpenedBody{9, "15"}, true},
        {"the helper's own cancelled answer", db::ErrorBody{"Connecting was cancelled.", "", {}, {}, {}, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t id = client.open_connection("postgres://localhost/shop");
        // Read before cancel_open, which adds a request of its own at the back.
        const std::uint32_t open = fake.last().sent.back().id;
        client.cancel_open(id);
        const auto cancels = requests_of<db::CancelQueryRequest>(fake.last());
        ASSERT_FALSE(cancels.empty());
        EXPECT_EQ(cancels.back()->request, open);
        ASSERT_NE(client.connection(id), nullptr);
        EXPECT_EQ(client.connection(id)->error, std::string(db::connect_cancelled_text));
        // Both cases share one helper whose list keeps growing, so the check is on the increase
        // rather than on a total.
        const std::size_t closes = requests_of<db::CloseRequest>(fake.last()).size();
        client.receive(HelperSaid{fake.last_number(), answer(open, c.late)});
        // The late answer must neither bring the connection back nor replace the text that the
        // cancel has set.
        EXPECT_FALSE(client.connection(id)->opened);
        EXPECT_EQ(client.connection(id)->error, std::string(db::connect_cancelled_text));
        EXPECT_EQ(requests_of<db::CloseRequest>(fake.last()).size(), closes + (c.closed ? 1 : 0));
        EXPECT_EQ(client.pending_count(), 0u);
        client.close_connection(id);
    }
}
