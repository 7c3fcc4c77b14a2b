// The client, the reads and the worker against a real redis-server.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "space/redis/reads.h"
#include "space/redis/worker.h"
#include "tests/space/redis/server_fixture.h"

namespace redis {

namespace {

constexpr const char* kPassword = "pw-7f3a9c1e";
// Enough names that a scan takes many steps; the tests on steps sent ahead assert that there are
// enough of them.
constexpr std::size_t kManyKeys = 10'000;
// The explicit length keeps the zero byte and what follows it: 3 + 1 + 1 + 4 = 9 bytes. Built from
// the literal alone, the string would end after four.
const std::string kBinaryName("bin\xff\x00name", 9);

// Sends all commands in one run. The run can succeed while the server refuses a single command, so
// each reply is checked for an error too. An ASSERT here leaves only this function, not the
// caller.
void run_ok(Connection& connection, const std::vector<Command>& commands) {
    auto replies = connection.run(commands);
    ASSERT_TRUE(replies) << replies.error().message;
    for (const Reply& reply : *replies) ASSERT_FALSE(reply.is_error()) << reply.text;
}

// Each test gets a freshly started and filled server, so a test may delete keys or stop the server
// without touching the others. When SetUp skips or fails fatally, the test body does not run.
class LiveRedis : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = testing::TestServer::start(kPassword);
        if (!started) GTEST_SKIP() << started.error();
        server = std::move(*started);
        auto connection = Connection::open(server.endpoint());
        ASSERT_TRUE(connection) << connection.error().message;
        std::vector<Command> fill;
        for (std::size_t i = 0; i < kManyKeys; ++i) fill.push_back({"SET", "user:" + std::to_string(i), "v"});
        fill.push_back({"SET", "greeting", "hello"});
        fill.push_back({"SET", "doc", "{\"a\":[1,2]}"});
        fill.push_back({"SET", "raw", std::string("\x01\xfe\x00", 3)});
        // The expiry is ten minutes away, so the key outlives the test and its remaining time
        // reads above zero.
        fill.push_back({"SET", "session:ttl", "x", "PX", "600000"});
        fill.push_back({"SET", kBinaryName, "b"});
        fill.push_back({"HSET", "profile:1", "name", "Ada", "city", "London"});
        fill.push_back({"SADD", "tags", "red", "green"});
        fill.push_back({"ZADD", "scores", "1.5", "ann", "2", "bob"});
        // 450 items are more than one read returns, which the test of reading in parts relies on.
        Command list{"RPUSH", "queue"};
        for (int i = 0; i < 450; ++i) list.push_back("item" + std::to_string(i));
        fill.push_back(list);
        fill.push_back({"XADD", "events", "*", "kind", "start"});
        fill.push_back({"XADD", "events", "*", "kind", "stop"});
        // SELECT holds for the rest of this connection, so it has to follow every key meant for
        // database 0. Anything added after it lands in database 1.
        fill.push_back({"SELECT", "1"});
        fill.push_back({"SET", "only-in-one", "1"});
        run_ok(*connection, fill);
    }

    // Each call makes a connection of its own, so a test can hold two side by side, each with its
    // own selected database and its own steps sent ahead.
    Connection open() {
        auto connection = Connection::open(server.endpoint());
        EXPECT_TRUE(connection) << connection.error().message;
        return std::move(*connection);
    }

    testing::TestServer server;
};

// The ten are greeting, doc, raw, session:ttl, the binary name, profile:1, tags, scores, queue and
// events. A key added to database 0 in SetUp has to be counted here, or the whole-scan tests fail.
constexpr std::size_t kAllKeys = kManyKeys + 10;  // the binary name too

// A listed key's facts are the ones the fixture gave that name: a reply
// taken for another command's shows as a wrong type, expiry or size.
void expect_own_facts(const KeyRow& key) {
    // Names missing from this map are expected to be strings, so a new key of another type needs
    // an entry here.
    static const std::map<std::string, KeyType::Kind> kOthers{
        {"profile:1", KeyType::Kind::Hash}, {"tags", KeyType::Kind::Set},      {"scores", KeyType::Kind::Zset},
        {"queue", KeyType::Kind::List},     {"events", KeyType::Kind::Stream},
    };
    const auto other = kOthers.find(key.name);
    EXPECT_EQ(key.type.kind, other == kOthers.end() ? KeyType::Kind::String : other->second) << key.name;
    if (key.name == "session:ttl") {
        EXPECT_GT(key.ttl_ms, 0);
    } else {
        // Redis answers -1 for a key that has no expiry.
        EXPECT_EQ(key.ttl_ms, -1) << key.name;
    }
    EXPECT_TRUE(key.size.has_value()) << key.name;
}

// The steps of a whole scan as the server answers them one at a time: the
// cursor each is asked with and the names it lists.
std::vector<std::pair<std::string, std::set<std::string>>> plain_scan(Connection& connection) {
    std::vector<std::pair<std::string, std::set<std::string>>> steps;
    std::string cursor = "0";
    // The cursor 0 both starts a scan and marks its end, so the test for it has to come after the
    // first step.
    do {
        // The count has to match the one scan_batch asks with, since the tests compare the two
        // scans step by step.
        auto reply = connection.run(Command{"SCAN", cursor, "MATCH", "*", "COUNT", std::to_string(kScanCount)});
        EXPECT_TRUE(reply && reply->items.size() == 2);
        // A function that returns a value cannot use ASSERT, so a bad reply is recorded above and
        // the steps gathered so far are returned.
        if (!reply || reply->items.size() != 2) return steps;
        // The pair takes a copy of the cursor this step was asked with, before the reply's cursor
        // replaces it below.
        auto& step = steps.emplace_back(cursor, std::set<std::string>{});
        for (const Reply& name : reply->items[1].items) step.second.insert(name.text);
        cursor = reply->items[0].text;
    } while (cursor != "0");
    return steps;
}

}  // namespace

TEST_F(LiveRedis, a_scan_pages_through_every_name_the_binary_one_too) {
    Connection connection = open();
    // A set, because SCAN may give a name more than once; the total below counts distinct names.
    std::set<std::string> names;
    std::uint64_t hidden = 0;
    std::size_t batches = 0;
    Scan scan{"0", "*", std::nullopt, 1};
    do {
        auto batch = scan_batch(connection, scan);
        ASSERT_TRUE(batch) << batch.error().message;
        ++batches;
        hidden += batch->hidden_binary;
        for (const KeyRow& key : batch->keys) {
            names.insert(key.name);
            EXPECT_TRUE(key.size.has_value()) << key.name;
            if (key.name == "session:ttl") {
                EXPECT_GT(key.ttl_ms, 0);
            }
            if (key.name == "greeting") {
                EXPECT_EQ(key.ttl_ms, -1);
            }
            if (key.name == "profile:1") {
                EXPECT_EQ(key.type.kind, KeyType::Kind::Hash);
            }
        }
        // scan_batch marks the end with an empty cursor, not with "0", so the value can be passed
        // straight back for the next step.
        if (!batch->cursor) break;
        scan.cursor = *batch->cursor;
    } while (true);
    EXPECT_GT(batches, 1u);
    EXPECT_EQ(names.size(), kAllKeys);
    EXPECT_TRUE(names.contains(kBinaryName)) << "listed by its own bytes";
    EXPECT_EQ(hidden, 0u);
    // This key lives in database 1, and the connection scans database 0.
    EXPECT_FALSE(names.contains("only-in-one"));
}

// A step's names come from the database the scan is in when it is asked,
// even after a command changed what the next step's answer would be.
TEST_F(LiveRedis, a_scan_step_after_another_command_asks_the_server_again) {
    Connection connection = open();
    auto first = scan_batch(connection, Scan{"0", "*", std::nullopt, 1});
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_TRUE(first->cursor) << "the database needs more than one step";
    auto selected = connection.run(Command{"SELECT", "1"});
    // Two things can fail: the link, which leaves no reply, and the command, which leaves an error
    // reply.
    ASSERT_TRUE(selected && !selected->is_error());
    std::set<std::string> names;
    std::size_t steps = 0;
    // Goes on with the cursor from database 0. Any answer already fetched for that cursor belongs
    // to the old database and must not be used.
    Scan scan{*first->cursor, "*", std::nullopt, 1};
    while (true) {
        auto batch = scan_batch(connection, scan);
        ASSERT_TRUE(batch) << batch.error().message;
        ++steps;
        for (const KeyRow& key : batch->keys) names.insert(key.name);
        if (!batch->cursor) break;
        scan.cursor = *batch->cursor;
    }
    // An empty set passes as well: a cursor taken in database 0 may enter the small table of
    // database 1 past its one key. Only the scan from 0 further down has to find that key.
    for (const std::string& name : names) EXPECT_EQ(name, "only-in-one");
    // Database 1 holds one key: one step reaches its end, where the first
    // database's answer would go on.
    EXPECT_EQ(steps, 1u);
    // Its facts are asked in that database too.
    auto again = scan_batch(connection, Scan{"0", "*", std::nullopt, 2});
    ASSERT_TRUE(again) << again.error().message;
    ASSERT_EQ(again->keys.size(), 1u);
    EXPECT_EQ(again->keys[0].name, "only-in-one");
    EXPECT_EQ(again->keys[0].type.kind, KeyType::Kind::String);
}

// Steps go out ahead of their asking; a read between two steps still
// gets its own replies, and the scan still lists every name once.
TEST_F(LiveRedis, reads_between_scan_steps_get_their_own_replies) {
    Connection connection = open();
    std::set<std::string> names;
    std::size_t listed = 0, steps = 0;
    Scan scan{"0", "*", std::nullopt, 1};
    while (true) {
        auto batch = scan_batch(connection, scan);
        ASSERT_TRUE(batch) << batch.error().message;
        ++steps;
        listed += batch->keys.size();
        for (const KeyRow& key : batch->keys) {
            names.insert(key.name);
            expect_own_facts(key);
        }
        // After every second step come a read through read_value and a bare command, so both ways
        // of using the connection meet replies that are still on their way.
        if (steps % 2 == 0) {
            auto read = read_value(connection, ReadKey{"greeting", std::nullopt, 0, steps});
            ASSERT_TRUE(read) << read.error().message;
            // get_if with an ASSERT turns a value of the wrong form into a plain test failure,
            // where std::get would throw.
            const auto* text = std::get_if<TextValue>(&read->detail.value);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text, "hello");
            auto size = connection.run(Command{"STRLEN", "doc"});
            ASSERT_TRUE(size) << size.error().message;
            // The text {"a":[1,2]} is 11 bytes long. Another command's reply taken for this one
            // would give a different number.
            EXPECT_EQ(size->integer, 11);
        }
        if (!batch->cursor) break;
        scan.cursor = *batch->cursor;
    }
    // At least five steps mean that the reads ran after steps 2 and 4 with a further step
    // following each time.
    EXPECT_GT(steps, 4u);
    EXPECT_EQ(names.size(), kAllKeys);
    // listed counts every row and names only the distinct ones; both equal to kAllKeys means that
    // no name came twice and none was lost.
    EXPECT_EQ(listed, kAllKeys);
}

// Several steps' facts are out at once; a step asked for past some of
// them, or a scan begun again, still gets that step's own names and facts,
// and what was sent for the steps passed over is not taken for them.
TEST_F(LiveRedis, a_step_asked_past_steps_sent_ahead_gets_its_own_names_and_facts) {
    Connection connection = open();
    // The keys were just written; a first whole pass, which looks each one
    // up three times, leaves the server's table done growing (it moves
    // along as it is used), so that from then on a cursor lists the same
    // names each time it is asked.
    std::size_t listed = 0;
    for (Scan scan{"0", "*", std::nullopt, 1};;) {
        auto batch = scan_batch(connection, scan);
        ASSERT_TRUE(batch) << batch.error().message;
        listed += batch->keys.size();
        if (!batch->cursor) break;
        scan.cursor = *batch->cursor;
    }
    EXPECT_EQ(listed, kAllKeys);
    // The expected steps are read over a second connection, so that working them out leaves the
    // one under test as it was.
    Connection plain = open();
    const auto expected = plain_scan(plain);
    // The highest index asked for directly is kStepsAhead + 3, which needs kStepsAhead + 4 steps.
    // One more means that even that step has a next cursor to compare.
    ASSERT_GT(expected.size(), kStepsAhead + 4) << "the database needs many steps";
    // Asks for one step by its cursor, in any order, and compares names, facts and next cursor
    // with the plain scan. An ASSERT inside leaves only the lambda, so the later calls still run.
    auto check_step = [&](std::size_t index) {
        SCOPED_TRACE("step " + std::to_string(index));
        auto batch = scan_batch(connection, Scan{expected[index].first, "*", std::nullopt, 1});
        ASSERT_TRUE(batch) << batch.error().message;
        std::set<std::string> names;
        for (const KeyRow& key : batch->keys) {
            names.insert(key.name);
            expect_own_facts(key);
        }
        // The whole set is compared, so names left over from a skipped step fail the test just as
        // missing ones do.
        EXPECT_EQ(names, expected[index].second);
        if (index + 1 < expected.size()) {
            // batch->cursor is optional; an empty one is unequal to any string, so a scan that
            // ends too early fails here.
            EXPECT_EQ(batch->cursor, expected[index + 1].first);
        } else {
            EXPECT_FALSE(batch->cursor);
        }
        // The next few steps' facts are out, no more.
        if (index + kStepsAhead < expected.size()) {
            auto facts = connection.companion();
            ASSERT_TRUE(facts) << facts.error().message;
            EXPECT_EQ((*facts)->ahead_count(), kStepsAhead);
        }
    };
    check_step(0);
    check_step(1);
    check_step(3);                // past step 2, whose facts are out
    check_step(kStepsAhead + 3);  // past every step sent ahead
    check_step(0);                // the scan begun again
    // Step 0 was asked just above, so this walk goes on from it in order up to the last step,
    // where the cursor is empty.
    for (std::size_t index = 1; index < expected.size(); ++index) check_step(index);
}

// Facts sent ahead of a step are only taken while fresh: keys deleted
// while the user paused are not listed with the types and expiries they
// had when the facts went out.
TEST_F(LiveRedis, facts_sent_ahead_and_left_standing_are_asked_again) {
    Connection connection = open();
    // A whole pass first, so that the server's table is done growing and a
    // cursor lists the same names each time it is asked.
    for (Scan scan{"0", "*", std::nullopt, 1};;) {
        auto batch = scan_batch(connection, scan);
        ASSERT_TRUE(batch) << batch.error().message;
        if (!batch->cursor) break;
        scan.cursor = *batch->cursor;
    }
    Connection plain = open();
    const auto expected = plain_scan(plain);
    ASSERT_GT(expected.size(), 2u) << "the database needs several steps";
    auto first = scan_batch(connection, Scan{expected[0].first, "*", std::nullopt, 1});
    ASSERT_TRUE(first) << first.error().message;
    auto facts = connection.companion();
    ASSERT_TRUE(facts) << facts.error().message;
    // Without facts already out there would be nothing to go stale, and the check at the end would
    // prove nothing.
    ASSERT_GT((*facts)->ahead_count(), 0u) << "the next step's facts should be out";

    const std::set<std::string>& deleted = expected[1].second;
    Command remove{"DEL"};
    for (const std::string& name : deleted) remove.push_back(name);
    // The deletion goes over the other connection. No command runs on the one under test between
    // its two steps, so only the age of the facts can tell it to ask again.
    auto removed = plain.run(remove);
    ASSERT_TRUE(removed) << removed.error().message;
    // DEL answers with the number of keys it removed, so equality means that every listed name
    // still existed until now.
    ASSERT_EQ(removed->integer, static_cast<std::int64_t>(deleted.size())) << "the keys were not deleted";
    // The pause is what is under test: facts older than this are stale.
    std::this_thread::sleep_for(kAheadFresh + std::chrono::milliseconds(300));

    // The same cursor that the facts were sent ahead for, asked for once they are older than
    // kAheadFresh.
    auto second = scan_batch(connection, Scan{expected[1].first, "*", std::nullopt, 1});
    ASSERT_TRUE(second) << second.error().message;
    std::size_t still_listed = 0;
    // count gives 0 or 1 for a set, so this adds up the deleted names that are still listed; other
    // names in the step do not matter.
    for (const KeyRow& key : second->keys) still_listed += deleted.count(key.name);
    EXPECT_EQ(still_listed, 0u) << "of " << deleted.size() << " deleted keys";
}

TEST_F(LiveRedis, the_type_filter_and_pattern_reach_the_server) {
    Connection connection = open();
    std::set<std::string> names;
    Scan scan{"0", "*file*", std::string("hash"), 1};
    while (true) {
        auto batch = scan_batch(connection, scan);
        ASSERT_TRUE(batch) << batch.error().message;
        for (const KeyRow& key : batch->keys) names.insert(key.name);
        // The server filters a step after picking its names, so a batch can be empty while the
        // scan still has further to go. Only the missing cursor ends the loop.
        if (!batch->cursor) break;
        scan.cursor = *batch->cursor;
    }
    EXPECT_EQ(names, (std::set<std::string>{"profile:1"}));
}

TEST_F(LiveRedis, each_type_reads_in_its_form) {
    Connection connection = open();
    // Reads a key from its start. A failed read is recorded and gives an empty KeyDetail, because
    // a lambda that returns a value cannot use ASSERT.
    auto read = [&](const std::string& name) {
        auto value = read_value(connection, ReadKey{name, std::nullopt, 0, 3});
        EXPECT_TRUE(value) << name << ": " << (value ? "" : value.error().message);
        return value ? value->detail : KeyDetail{};
    };
    const KeyDetail greeting = read("greeting");
    EXPECT_EQ(greeting.length, 5u);
    EXPECT_EQ(std::get<TextValue>(greeting.value).text, "hello");
    EXPECT_FALSE(std::get<TextValue>(greeting.value).json);
    EXPECT_FALSE(greeting.encoding.empty());
    EXPECT_TRUE(std::get<TextValue>(read("doc").value).json);
    // The byte fe never occurs in UTF-8, so the value cannot be shown as text and comes as bytes.
    // The length 3 keeps the final zero byte in the comparison.
    EXPECT_EQ(std::get<HexValue>(read("raw").value).bytes, std::string("\x01\xfe\x00", 3));
    EXPECT_GT(read("session:ttl").ttl_ms, 0);
    EXPECT_EQ(std::get<TextValue>(read(kBinaryName).value).text, "b") << "a name that is not text reads too";

    const KeyDetail hash = read("profile:1");
    EXPECT_EQ(hash.length, 2u);
    const auto& fields = std::get<RowsValue>(hash.value);
    EXPECT_EQ(fields.titles.first, "Field");
    // Redis promises no order for the fields of a hash, so the rows are compared as a set.
    EXPECT_EQ(std::set(fields.rows.begin(), fields.rows.end()),
              (std::set<std::pair<std::string, std::string>>{{"name", "Ada"}, {"city", "London"}}));
    EXPECT_EQ(std::get<RowsValue>(read("tags").value).rows.size(), 2u);
    // Sorted sets come lowest score first: ann with 1.5 stands before bob with 2. The row holds
    // the member, then its score.
    EXPECT_EQ(std::get<RowsValue>(read("scores").value).rows.front(), (std::pair<std::string, std::string>{"ann", "1.5"}));
    const KeyDetail events = read("events");
    EXPECT_EQ(events.length, 2u);
    // The stop entry was added last, so it is the last row. Only its second half is compared,
    // since the server chose the entry's id.
    EXPECT_EQ(std::get<RowsValue>(events.value).rows.back().second, "kind=stop");
}

TEST_F(LiveRedis, a_key_gone_before_its_read_reads_as_gone) {
    Connection connection = open();
    // The key is written and removed before the read, which gives the same state as an expiry
    // between listing and reading, without a wait.
    run_ok(connection, {{"SET", "brief", "x"}, {"DEL", "brief"}});
    auto value = read_value(connection, ReadKey{"brief", std::nullopt, 0, 1});
    ASSERT_FALSE(value) << "a read of a removed key gave a value of type " << value->detail.type.other;
    EXPECT_EQ(value.error().message, "The key is gone: it expired or was removed.");
    // link tells a broken connection from a failed read; a missing key must not make the caller
    // drop the connection.
    EXPECT_FALSE(value.error().link) << "the connection is fine";
}

TEST_F(LiveRedis, a_long_list_reads_in_parts_to_its_end) {
    Connection connection = open();
    ReadKey request{"queue", std::nullopt, 0, 1};
    std::vector<std::pair<std::string, std::string>> rows;
    int parts = 0;
    while (true) {
        auto value = read_value(connection, request);
        ASSERT_TRUE(value) << value.error().message;
        ++parts;
        const auto& got = std::get<RowsValue>(value->detail.value).rows;
        rows.insert(rows.end(), got.begin(), got.end());
        // Every part but the last carries both a note and a continuation; the last has neither.
        if (!value->detail.continuation) {
            EXPECT_FALSE(value->detail.note);
            break;
        }
        EXPECT_TRUE(value->detail.note);
        request.continuation = value->detail.continuation;
        // The next request needs both where to go on and how many rows came before. The last row
        // is expected to be numbered 449, so numbering runs on across the parts.
        request.shown = rows.size();
    }
    EXPECT_EQ(parts, 3);
    ASSERT_EQ(rows.size(), 450u);
    EXPECT_EQ(rows[449], (std::pair<std::string, std::string>{"449", "item449"}));
}

TEST_F(LiveRedis, a_missing_or_wrong_password_is_a_login_failure) {
    Endpoint wrong = server.endpoint();
    wrong.password = "not-it";
    Endpoint none = server.endpoint();
    none.password.reset();
    // A wrong password and none at all have to end in the same kind, so that both lead to the
    // login and not to a network message.
    for (const Endpoint& endpoint : {wrong, none}) {
        auto connection = Connection::open(endpoint);
        ASSERT_FALSE(connection);
        EXPECT_EQ(connection.error().kind, ConnState::Kind::LoginFailed) << connection.error().message;
        EXPECT_EQ(connection.error().message.find("not-it"), std::string::npos);
    }
}

TEST_F(LiveRedis, a_stopped_server_is_not_running) {
    // The endpoint is taken while the server still runs, since its port is needed after the stop.
    const Endpoint endpoint = server.endpoint();
    server.stop();
    auto connection = Connection::open(endpoint);
    ASSERT_FALSE(connection);
    EXPECT_EQ(connection.error().kind, ConnState::Kind::NotRunning) << connection.error().message;
}

namespace {

// The worker's reports, handed over as the App's channel would.
struct Reports {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Event> events;

    // The callback keeps a pointer to this object, so Reports has to outlive the worker. The tests
    // declare it before the browser, which means it is destroyed after it.
    Report report() {
        return [this](Event event) {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
            arrived.notify_all();
        };
    }
    // Applies reports to `browser` until `done` holds or 20 s pass.
    template <typename Done>
    bool apply_until(RedisBrowser& browser, Done done, std::vector<Event>* kept = nullptr) {
        // The deadline is set once, so 20 seconds is the limit for the whole call and not for each
        // report.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // done is asked before any waiting, so a condition that already holds returns at once with
        // no report applied. It may also queue requests, which the flush below sends before the
        // wait; unsent, they would get no answer.
        while (!done()) {
            flush_requests(browser);
            std::unique_lock lock(mutex);
            // The predicate covers reports that came before the wait began as well as wake-ups
            // without one.
            if (!arrived.wait_until(lock, deadline, [&] { return !events.empty(); })) return false;
            Event event = std::move(events.front());
            events.pop_front();
            // The lock is released before the report is applied, so the worker can hand over more
            // in the meantime.
            lock.unlock();
            if (kept) kept->push_back(event);
            apply_event(browser, event);
        }
        return true;
    }
};

}  // namespace

TEST_F(LiveRedis, the_worker_fills_the_browser_and_switches_databases) {
    Reports reports;
    RedisBrowser browser;
    attach(browser, start_worker(server.endpoint(), 1, reports.report()));
    std::vector<Event> seen;
    ASSERT_TRUE(reports.apply_until(browser, [&] { return browser.link_state.kind == ConnState::Kind::Connected && browser.info; }, &seen));
    EXPECT_EQ(browser.address, "127.0.0.1:" + std::to_string(server.port));
    EXPECT_EQ(browser.info->port, server.port);

    // The pattern has no wildcard, yet it has to find profile:1. Redis matches a pattern against
    // the whole name, so the bare word alone would find nothing.
    browser.pattern_input = "profile";
    rescan(browser);
    flush_requests(browser);
    // Asks for each next batch as the key list does when scrolled to its end.
    auto scanned_all = [&] {
        // Runs each time apply_until asks whether it is done. The next batch is requested only
        // when none is under way, and the function keeps answering false until the last batch has
        // come without a cursor.
        if (!browser.scanning && browser.cursor) request_scan(browser, *browser.cursor);
        return !browser.scanning && !browser.cursor;
    };
    ASSERT_TRUE(reports.apply_until(browser, scanned_all, &seen));
    ASSERT_EQ(browser.keys.size(), 1u);
    read_key(browser, "profile:1");
    flush_requests(browser);
    ASSERT_TRUE(reports.apply_until(browser, [&] { return !browser.reading; }, &seen));
    ASSERT_TRUE(browser.detail) << browser.read_error.value_or("");
    EXPECT_EQ(browser.detail->type.kind, KeyType::Kind::Hash);

    browser.outbox.push_back(Watch{true});
    browser.outbox.push_back(SelectDb{1});
    // The old filter has to go before the switch, as only-in-one does not match it and the list
    // would stay empty. The test does not call rescan here: the new listing has to follow from the
    // switch itself.
    browser.pattern_input.clear();
    flush_requests(browser);
    ASSERT_TRUE(reports.apply_until(browser, [&] { return browser.database == 1 && browser.clients && !browser.scanning; }, &seen))
        << browser.database << " " << browser.clients.has_value() << " " << browser.scanning << " "
        << static_cast<int>(browser.link_state.kind) << " " << browser.link_state.message;
    ASSERT_EQ(browser.keys.size(), 1u);
    EXPECT_EQ(browser.keys[0].name, "only-in-one");
    // The worker's own connection is a client of the server, so the list holds at least one.
    EXPECT_FALSE(browser.clients->empty());

    // Every wait above added its reports to seen, so this covers the link messages from the first
    // connection through the switch.
    for (const Event& event : seen)
        if (const auto* changed = std::get_if<LinkChanged>(&event.what)) {
            EXPECT_EQ(changed->state.message.find(kPassword), std::string::npos);
        }
    disconnect(browser);
}

TEST_F(LiveRedis, the_database_a_url_names_is_the_one_browsed) {
    Endpoint endpoint = server.endpoint();
    // The database is set only in the endpoint; the test sends no SelectDb, so the worker has to
    // select it when it connects.
    endpoint.database = 1;
    Reports reports;
    RedisBrowser browser;
    attach(browser, start_worker(endpoint, 1, reports.report()));
    ASSERT_TRUE(reports.apply_until(browser, [&] { return browser.link_state.kind == ConnState::Kind::Connected; }));
    rescan(browser);
    flush_requests(browser);
    auto scanned_all = [&] {
        if (!browser.scanning && browser.cursor) request_scan(browser, *browser.cursor);
        return !browser.scanning && !browser.cursor;
    };
    ASSERT_TRUE(reports.apply_until(browser, scanned_all));
    EXPECT_EQ(browser.database, 1);
    std::vector<std::string> names;
    for (const KeyRow& key : browser.keys) names.push_back(key.name);
    // Compared as a list, so a key listed twice would fail too.
    EXPECT_EQ(names, std::vector<std::string>{"only-in-one"});
    disconnect(browser);
}

TEST_F(LiveRedis, the_worker_reports_a_server_that_stops) {
    Reports reports;
    RedisBrowser browser;
    attach(browser, start_worker(server.endpoint(), 1, reports.report()));
    ASSERT_TRUE(reports.apply_until(browser, [&] { return browser.link_state.kind == ConnState::Kind::Connected; }));
    server.stop();
    // The scan gives the worker something to send to the stopped server.
    rescan(browser);
    flush_requests(browser);
    ASSERT_TRUE(reports.apply_until(browser, [&] { return browser.link_state.failing(); }));
    EXPECT_EQ(browser.link_state.kind, ConnState::Kind::Disconnected);
    reconnect(browser);
    // apply_until returns at once if its condition already holds, so this waits for the new
    // attempt only because reconnect has left the failing state. The lost link was Disconnected; a
    // fresh attempt finds nobody listening and gives NotRunning.
    ASSERT_TRUE(reports.apply_until(browser, [&] { return browser.link_state.failing(); }));
    EXPECT_EQ(browser.link_state.kind, ConnState::Kind::NotRunning);
    disconnect(browser);
}

}  // namespace redis
