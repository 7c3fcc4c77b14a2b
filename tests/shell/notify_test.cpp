/*
 * Checks how notify's words become a message: read_notify_arguments sorts them into a
 * NotifyRequest, then notify_message combines that with the environment's id and yields a suffix
 * and a line, or nothing. Cases about sending go through line_for; those about --then look at the
 * request itself.
 */
#include "shell/notify.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// Joins suffix and line with "|" so that one comparison covers both; env_term is the id the
// environment would give.
std::optional<std::string> line_for(const std::vector<std::string>& args,
                                    std::optional<std::string> env_term = std::nullopt) {
    auto message = notify_message(read_notify_arguments(args), env_term);
    if (!message) return std::nullopt;
    return message->suffix + "|" + message->line;
}

TEST(Notify, sends_the_id_and_event_to_the_pipe_named_by_the_id) {
    EXPECT_EQ(line_for({"--event", "idle"}, "1a2c-3"), "1a2c|1a2c-3 idle\n");
    EXPECT_EQ(line_for({"--term", "1A2C", "--event", "busy"}), "1A2C|1A2C busy\n");
    // A variable reference that reaches notify unexpanded gives way to env_term. The suffix ends
    // before the hyphen: ff from ff-9.
    EXPECT_EQ(line_for({"--term", "$TESSALOO_TERM_ID", "--event", "busy"}, "ff-9"), "ff|ff-9 busy\n");
    EXPECT_EQ(line_for({"--term", "%TESSALOO_TERM_ID%", "--event", "busy"}, "ff-9"), "ff|ff-9 busy\n");
    EXPECT_EQ(line_for({"--term", "1-1", "--term", "2-2", "--event", "idle"}), "2|2-2 idle\n");
    EXPECT_EQ(line_for({"--event", "needs"}, "1a2c-3"), "1a2c|1a2c-3 needs\n");  // waits for an answer
}

TEST(Notify, sends_nothing_for_a_missing_id_or_a_wrong_event) {
    EXPECT_EQ(line_for({"--event", "idle"}), std::nullopt);
    EXPECT_EQ(line_for({"--term", "1a2c-3"}), std::nullopt);
    EXPECT_EQ(line_for({"--term", "1a2c-3", "--event", "done"}), std::nullopt);
    EXPECT_EQ(line_for({"--term", "1a2c-3", "--event", "Idle"}), std::nullopt);
    EXPECT_EQ(line_for({"--term", "1a2c-3", "--event"}), std::nullopt);
    EXPECT_EQ(line_for({"--term", "xyz-1", "--event", "idle"}), std::nullopt);
    EXPECT_EQ(line_for({"--term", "-1", "--event", "idle"}), std::nullopt);
    // A trailing --term without a value leaves the environment's id in force, while a trailing
    // --event above leaves no event to send.
    EXPECT_EQ(line_for({"--event", "idle", "--term"}, "ab-1"), "ab|ab-1 idle\n");
}

TEST(Notify, payload_type_must_be_a_finished_turn_when_present) {
    EXPECT_TRUE(line_for({"--term", "a-1", "--event", "idle", R"({ "type" : "agent-turn-complete" })"}));
    EXPECT_FALSE(line_for({"--term", "a-1", "--event", "idle", R"({"type":"other"})"}));
    // A payload without a type passes; only a type other than agent-turn-complete stops the
    // message.
    EXPECT_TRUE(line_for({"--term", "a-1", "--event", "idle", R"(  {"name":"x"})"}));
}

TEST(Notify, then_takes_the_rest_and_a_trailing_payload) {
    // The last word looks like a JSON object, so it lands in payload and not among the program's
    // arguments.
    NotifyRequest request = read_notify_arguments({"--event", "idle", "--then", "prog", "a", "b", "{\"k\":1}"});
    EXPECT_EQ(request.then, (std::vector<std::string>{"prog", "a", "b"}));
    EXPECT_EQ(request.payload, "{\"k\":1}");
    EXPECT_EQ(request.event, "idle");

    // --then before --event swallows it: nothing is sent.
    request = read_notify_arguments({"--term", "a-1", "--then", "prog", "--event", "idle"});
    EXPECT_EQ(request.then, (std::vector<std::string>{"prog", "--event", "idle"}));
    EXPECT_FALSE(notify_message(request, std::nullopt));
}

}  // namespace
}  // namespace shell
