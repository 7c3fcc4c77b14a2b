/*
 * Tests the Zen pipe in two layers: the pure functions that split a message into lines and parse a
 * line, and the real pipe between a server thread and senders. The fixture starts the server on a
 * name of its own, probes until a message gets through, and stops it with a "stop" message before
 * joining the thread. Received messages cross threads under a mutex. The pipe tests look at raw
 * messages, so line feeds are still in them.
 */
#include "space/zen/pipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plat/paths.h"
#include "plat/zenpipe.h"
#include "tests/plat/env_fixture.h"

namespace {

// The process id that counts as this instance. Lines carry it in hexadecimal, while the terminal
// number after the "-" is decimal.
constexpr std::uint32_t kPid = 0x1a2b;

// An expected nullopt means that the line is dropped.
struct LineCase {
    const char* line;
    std::optional<zen::AgentActivity> expected;
};

}  // namespace

// Hex digits may be in either case and a leading "+" is taken, but a "0x" prefix is not, and event
// words must be in lower case. Blanks around the line and between its two parts do not matter.
// 18446744073709551615 is the largest 64-bit number, so one more is refused instead of wrapping
// round.
TEST(ZenLine, reads_this_instances_lines_and_drops_every_other) {
    const LineCase cases[] = {
        {"1a2b-3 busy", zen::AgentActivity{3, true}},
        {"1a2b-3 idle\n", zen::AgentActivity{3, false}},
        {"1A2B-3 busy", zen::AgentActivity{3, true}},
        {"  1a2b-12    idle  ", zen::AgentActivity{12, false}},
        {"+1a2b-+4 busy", zen::AgentActivity{4, true}},
        {"1a2b-18446744073709551615 busy", zen::AgentActivity{18446744073709551615ull, true}},
        {"1a2b-3 needs", zen::AgentActivity{3, false, true}},  // waits for the user's answer
        {"1a2b-3 Needs", std::nullopt},
        {"1a2c-3 needs", std::nullopt},
        {"1a2c-3 busy", std::nullopt},     // another instance
        {"1a2b-3 done", std::nullopt},     // unknown event word
        {"1a2b-3 Busy", std::nullopt},
        {"1a2b-3x busy", std::nullopt},    // letter in the number
        {"1a2b- busy", std::nullopt},      // empty number
        {"-3 busy", std::nullopt},         // empty process part
        {"1a2b3 busy", std::nullopt},      // no "-"
        {"1a2b-3", std::nullopt},          // no blank
        {"1a2b-18446744073709551616 busy", std::nullopt},  // over 64 bits
        {"1a2b-3 busy extra", std::nullopt},
        {"0x1a2b-3 busy", std::nullopt},
        {"11a2b-3 busy", std::nullopt},
        {"100000000-3 busy", std::nullopt},  // over 32 bits
        {"1a2b--3 busy", std::nullopt},
        {"", std::nullopt},
    };
    for (const LineCase& c : cases) EXPECT_EQ(zen::parse_zen_line(c.line, kPid), c.expected) << '"' << c.line << '"';
}

// A line loses one carriage return at most, so "x\r\r\n" keeps the first. A final line feed ends
// the last line and starts no empty one, while empty lines in between are kept. The byte 0xff is
// not valid UTF-8 and becomes U+FFFD, the bytes ef bf bd.
TEST(ZenLine, a_message_splits_at_line_feeds_without_their_carriage_returns) {
    EXPECT_EQ(zen::zen_message_lines("a b\r\nc d"), (std::vector<std::string>{"a b", "c d"}));
    EXPECT_EQ(zen::zen_message_lines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(zen::zen_message_lines("x\r\r\n"), (std::vector<std::string>{"x\r"}));
    EXPECT_EQ(zen::zen_message_lines("\xff b"), (std::vector<std::string>{"\xef\xbf\xbd b"}));
    EXPECT_TRUE(zen::zen_message_lines("").empty());
}

// The pipe itself, on the system it runs on: a Unix socket on Linux, a named
// pipe on Windows (under wine).
class ZenPipeServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A runtime folder of the test's own, so no socket is left elsewhere.
        auto folder = plat::make_private_temp_folder("tessaloo-zen-pipe");
        ASSERT_TRUE(folder) << folder.error();
        runtime_ = *folder;
        // Set before the server thread starts, so that the server and the senders work with the
        // same folder.
        env_.set("XDG_RUNTIME_DIR", runtime_);
        // Process id and test name together keep test processes running side by side off each
        // other's pipe.
        suffix_ = "t" + std::to_string(plat::own_process_id()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        server_ = std::thread([this] {
            // Returning false ends the serving loop, which lets the thread finish. The result is
            // written on the server thread and read after the join, so it needs no lock.
            problem_ = plat::serve_zen_pipe(suffix_, [this](std::string_view message) {
                if (message == "stop") return false;
                std::lock_guard lock(mutex_);
                messages_.emplace_back(message);
                return true;
            });
        });
        // The server is there once a send reaches it.
        for (int i = 0; i < 2000 && !sent("ready"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The stop message has to get through before the join, which would otherwise wait for a server
    // that is still serving.
    void TearDown() override {
        for (int i = 0; i < 2000 && !sent("stop"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server_.join();
        EXPECT_EQ(problem_, "");
        std::filesystem::remove_all(runtime_);
    }
    bool sent(std::string_view line) { return plat::zen_pipe_send(suffix_, line) == plat::ZenSend::Sent; }
    // Sends until the pipe takes it (a second writer meets a busy pipe).
    void send(std::string_view line) {
        for (int i = 0; i < 2000 && !sent(line); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Returns a copy made under the lock, since the server thread may append at any moment.
    std::vector<std::string> received() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // What came after the "ready" probe.
    std::vector<std::string> received_after_ready() {
        std::vector<std::string> all = received();
        std::erase(all, "ready");
        return all;
    }
    // Gives up after 2000 rounds of 10 ms, so a lost message shows as a failed comparison in the
    // test and not as a hang.
    void wait_for(std::size_t count) {
        for (int i = 0; i < 2000 && received_after_ready().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    ScopedEnv env_;
    std::string runtime_;
    std::string suffix_;
    std::thread server_;
    std::string problem_;
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

TEST_F(ZenPipeServer, each_writer_is_one_message) {
    send("1-2 busy\n");
    // Two lines from one writer stay one message; splitting them is left to zen_message_lines.
    send("1-2 idle\r\n1-3 busy");
    wait_for(2);
    EXPECT_EQ(received_after_ready(), (std::vector<std::string>{"1-2 busy\n", "1-2 idle\r\n1-3 busy"}));
}

TEST_F(ZenPipeServer, a_long_writer_is_cut_after_the_limit) {
    send(std::string(6000, 'x'));
    wait_for(1);
    const std::vector<std::string> got = received_after_ready();
    ASSERT_EQ(got.size(), 1u);
    // The cut does not fall exactly on the limit: the message may run past it by up to one piece.
    EXPECT_GT(got[0].size(), plat::kZenPipeLimit);
    EXPECT_LE(got[0].size(), plat::kZenPipeLimit + plat::kZenPipePiece);
}
