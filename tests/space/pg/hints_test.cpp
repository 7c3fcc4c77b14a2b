#include "space/pg/hints.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
const std::string kAdmin =
    "Postgres won't run for an administrator. Start tessaloo without \"Run as administrator\" and try again.";
const std::string kLock = "Another Postgres is still using this project's data. Wait a moment, or end it in Task Manager.";
const std::string kPort = "Its port is taken by another app. Run it again: tessaloo picks a free one.";
}  // namespace

TEST(PostgresHints, known_failures_get_one_plain_sentence) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"FATAL: execution of PostgreSQL by a user with administrative permissions is not permitted", kAdmin},
        {"FATAL:  lock file \"postmaster.pid\" already exists", kLock},
        {"FATAL:  lock file \"postmaster.pid\" is damaged", std::nullopt},
        {"FATAL:  pre-existing shared memory block (key 5432001, ID 28) is still in use", kLock},
        {"LOG:  pre-existing shared memory block was removed", std::nullopt},
        {"LOG:  could not bind IPv4 address \"127.0.0.1\"", kPort},
        {"Address already in use", kPort},
        {"address already in use", std::nullopt},  // the tests are case-sensitive
        {"LOG:  database system is ready", std::nullopt},
    };
    for (const auto& [line, hint] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(pg::line_hint(line), hint);
        EXPECT_EQ(pg::postgres_error_hint(std::vector<std::string>{"first", line}), hint);
    }
}

TEST(PostgresHints, a_row_of_the_users_own_postgres_says_where_it_was_found) {
    using pg::YoursSource;
    EXPECT_EQ(pg::own_postgres_label({16u, YoursSource::Compose, "db"}), "Your Postgres 16 \u00b7 compose \"db\"");
    EXPECT_EQ(pg::own_postgres_label({std::nullopt, YoursSource::Env, ""}), "Your Postgres \u00b7 from .env");
    EXPECT_EQ(pg::own_postgres_label({16u, YoursSource::ThisPc, ""}), "Your Postgres 16 \u00b7 on this PC");
}
