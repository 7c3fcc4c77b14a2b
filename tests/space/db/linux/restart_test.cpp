// A killed helper is started again by the client and answers.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/space/db/client_server.h"
#include "tests/space/db/linux/helperchildren.h"

using db_test::ClientOnServer;
using db_test::helper_children;

TEST_F(ClientOnServer, a_killed_helper_is_started_again_and_answers) {
    const std::uint32_t connection = open();
    std::vector<pid_t> children = helper_children();
    ASSERT_EQ(children.size(), 1u);
    ASSERT_EQ(::kill(children[0], SIGKILL), 0);
    // The loss has to be seen first: the connection still counts as opened right after the kill,
    // so waiting only for opened would pass on the old state.
    ASSERT_TRUE(pump_until([&] { return !client_->connection(connection)->opened; })) << "its end is seen";
    ASSERT_TRUE(pump_until([&] { return client_->connection(connection)->opened; })) << "opened again";
    // helper_children skips zombies, so the killed helper is not counted even if it has not been
    // reaped yet.
    std::vector<pid_t> now = helper_children();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], children[0]) << "a new helper answers";
    const db::RowsAnswer* rows = query(connection, "select 41 + 1");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_EQ(rows->rows[0][0], "42");
}
