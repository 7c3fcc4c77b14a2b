// A killed helper is started again by the client and answers.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tests/space/db/client_server.h"

using db_test::ClientOnServer;

namespace {

// The ids of this process's children that run the helper program.
std::vector<pid_t> helper_children() {
    std::vector<pid_t> out;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(tessaloo-db)") == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && state != 'Z') out.push_back(static_cast<pid_t>(std::stoi(entry.path().filename())));
    }
    return out;
}

}  // namespace

TEST_F(ClientOnServer, a_killed_helper_is_started_again_and_answers) {
    const std::uint32_t connection = open();
    std::vector<pid_t> children = helper_children();
    ASSERT_EQ(children.size(), 1u);
    ASSERT_EQ(::kill(children[0], SIGKILL), 0);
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
