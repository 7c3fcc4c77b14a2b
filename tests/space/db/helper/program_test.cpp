// The helper program's own answers, with no database server behind it.

#include <gtest/gtest.h>

#include "plat/loopback.h"
#include "tests/space/db/helper/helperpipe.h"

namespace {

// Gives a marker text for a missing answer or one of another kind, so a comparison fails with a
// readable message instead of reading an empty optional.
std::string error_of(const std::optional<db::Answer>& answer) {
    if (!answer) return "<no answer>";
    const auto* error = std::get_if<db::ErrorBody>(&answer->body);
    return error != nullptr ? error->message : "<not an error>";
}

TEST(HelperProgram, answers_what_it_cannot_do_in_plain_words) {
    testdb::HelperPipe helper;
    ASSERT_FALSE(helper.problem().has_value()) << *helper.problem();
    // A port nobody listens on.
    std::uint16_t closed_port = 0;
    {
        // Port 0 lets the system pick a free port. The listener closes at the end of this block,
        // so the number is known but nothing accepts on it.
        auto listener = plat::TcpListener::open(0);
        ASSERT_TRUE(listener.has_value());
        closed_port = listener->port();
    }
    // The last four bytes, 2a 00 00 00, are 42 with the lowest byte first. The refusal comes back
    // under that id, although the rest of the request makes no sense.
    ASSERT_TRUE(helper.send_bytes(std::string("\x63\x2a\0\0\0", 5)));
    EXPECT_EQ(error_of(helper.answer(42)), "The request was not understood.");
    EXPECT_EQ(error_of(helper.ask(db::ReadSchemaRequest{7}, 2)), "This connection is not open.");
    EXPECT_EQ(error_of(helper.ask(db::OpenRequest{"mysql://u:p@127.0.0.1/d"}, 3)),
              "Only PostgreSQL addresses can be opened.");
    EXPECT_EQ(error_of(helper.ask(db::OpenRequest{"postgres://127.0.0.1/d"}, 4)),
              "The address is not valid: it names no user (postgres://user@host/database).");
    // Only the start of the text is compared below, since what follows the address may depend on
    // the system.
    const std::string refused =
        error_of(helper.ask(db::OpenRequest{"postgres://u:p@127.0.0.1:" + std::to_string(closed_port) + "/d"}, 5));
    EXPECT_TRUE(refused.starts_with("Could not connect to 127.0.0.1:" + std::to_string(closed_port))) << refused;
    // Requests on a handle whose open failed find no connection.
    EXPECT_EQ(error_of(helper.ask(db::RunSqlRequest{1, "SELECT 1", false, 30000, 1000}, 6)),
              "This connection is not open.");
    // The end of input is what lets the helper finish, so the exit code is asked for after it. The
    // 0 also shows that none of the refusals above stopped the program.
    helper.close_input();
    EXPECT_EQ(helper.exit_code(), 0);
    EXPECT_EQ(helper.broken_answers(), 0);
}

TEST(HelperProgram, a_frame_past_64_mib_ends_the_stream) {
    testdb::HelperPipe helper;
    ASSERT_FALSE(helper.problem().has_value()) << *helper.problem();
    // Only the length is sent: the helper must refuse it without waiting for 64 MiB.
    ASSERT_TRUE(helper.send_raw(std::string("\x01\0\0\x04", 4)));
    // The length sent is 0x04000001 with its lowest byte first, one byte more than 64 MiB. No
    // request id was sent, so the answer comes under 0.
    EXPECT_EQ(error_of(helper.answer(0)),
              "A message of more than 64 MiB cannot be passed between the workspace and its database helper.");
    // The input is still open here: the helper ends by itself, and with 1 instead of the 0 of an
    // ordinary end.
    EXPECT_EQ(helper.exit_code(), 1);
}

}  // namespace
