/*
 * Moves each helper report from the callback into a locked queue, and from there, on the thread
 * that runs the test, into the client, whose events are collected in events_. The open, query and
 * write calls send a request and then pump until the state or answer they look for is there,
 * matching answers by request id. The setup skips the test when no server or helper program can be
 * had.
 */
#pragma once
// The client with the real helper program and the test's PostgreSQL: the
// helper's reports are handed to the client as the App would, and tests
// wait for the answers they check.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "space/db/helperproc.h"
#include "tests/space/db/helper/helperpipe.h"
#include "tests/space/db/pgserver.h"

using namespace std::chrono_literals;

namespace db_test {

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
        // The predicate covers a report posted before the wait began as well as a wakeup without
        // one; after 60 seconds with an empty queue the caller gets nullopt.
        if (!arrived.wait_for(g, 60s, [&] { return !queue.empty(); })) return std::nullopt;
        db::HelperReport report = std::move(queue.front());
        queue.erase(queue.begin());
        return report;
    }
};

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
        // The condition is tested before waiting, so an answer already collected costs no wait.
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
    // The pointer goes into events_. A later pump may append there and move the elements, so use
    // it before pumping again.
    const db::DbEvent* answer_to(std::uint32_t id) {
        for (const db::DbEvent& e : events_)
            if (db::answered_request(e) == id) return &e;
        return nullptr;
    }
    const db::RowsAnswer* query(std::uint32_t connection, const std::string& sql) {
        const std::uint32_t id = client_->run_sql(connection, sql, false, 30000, 1000);
        EXPECT_TRUE(pump_until([&] { return answer_to(id) != nullptr; }));
        const db::DbEvent* got = answer_to(id);
        if (!got) return nullptr;
        // An error answer fails the test here, and the get_if below then returns null, so callers
        // need just one null check.
        if (auto* error = std::get_if<db::ErrorAnswer>(got)) ADD_FAILURE() << error->message;
        return std::get_if<db::RowsAnswer>(got);
    }

    // A statement run with writes allowed; whether the server took it.
    bool write(std::uint32_t connection, const std::string& sql) {
        const std::uint32_t id = client_->run_sql(connection, sql, true, 300000, 1000);
        if (!pump_until([&] { return answer_to(id) != nullptr; })) return false;
        if (auto* error = std::get_if<db::ErrorAnswer>(answer_to(id))) {
            ADD_FAILURE() << sql << ": " << error->message;
            return false;
        }
        return true;
    }

    const testpg::Server* server_ = nullptr;
    // Declared before client_ and so destroyed after it: the callback handed to the helper posts
    // into this queue, which must still exist while the client is torn down.
    Reports reports_;
    std::optional<db::DbHelperClient> client_;
    std::vector<db::DbEvent> events_;
};

}  // namespace db_test

