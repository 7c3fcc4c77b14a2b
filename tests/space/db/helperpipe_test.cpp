// The client over the real helper program's pipes on either system, with
// no database: an address the helper refuses comes back as the open's
// error, and a statement on that connection is answered locally.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "core/path.h"
#include "space/db/helperproc.h"
#include "tests/space/db/helper/helperpipe.h"

using namespace std::chrono_literals;

TEST(HelperPipes, a_refused_address_comes_back_as_the_connections_error) {
    const std::string program = testdb::helper_path();
    if (!std::filesystem::exists(core::path_from_utf8(program))) GTEST_SKIP() << "no helper program beside the tests";
    // The report callback holds these three by reference, so they are declared before the client:
    // locals are destroyed in reverse order, and the client is gone before they are.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<db::HelperReport> reports;
    db::DbHelperClient client(db::helper_start(program,
                                               [&](db::HelperReport r) {
                                                   std::lock_guard g(lock);
                                                   reports.push_back(std::move(r));
                                                   arrived.notify_all();
                                               }),
                              [] {});
    const std::uint32_t connection = client.open_connection("mysql://someone@127.0.0.1/shop");
    ASSERT_TRUE(client.running());
    while (!client.connection(connection)->error) {
        std::unique_lock g(lock);
        ASSERT_TRUE(arrived.wait_for(g, 60s, [&] { return !reports.empty(); })) << "the helper never answered";
        // Takes the whole batch and empties the shared vector explicitly, since a moved-from
        // vector has no promised content. The lock is released before receive, so the callback can
        // post more reports while the client works on these.
        std::vector<db::HelperReport> taken = std::move(reports);
        reports.clear();
        g.unlock();
        for (db::HelperReport& r : taken) client.receive(std::move(r));
    }
    EXPECT_EQ(client.connection(connection)->error, "Only PostgreSQL addresses can be opened.");
    EXPECT_FALSE(client.connection(connection)->opened);
    // Discards the events gathered while opening, so that the count of one below covers the
    // statement alone.
    client.take_events();
    const std::uint32_t id = client.run_sql(connection, "select 1", false, 30000, 1000);
    // No report is handed to the client between run_sql and this call, so the answer must come
    // from the client itself, with the connection's stored error as its message.
    auto events = client.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(db::answered_request(events[0]), id);
    EXPECT_EQ(std::get<db::ErrorAnswer>(events[0]).message, "Only PostgreSQL addresses can be opened.");
}
