#include "plat/captured.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

plat::CapturePlan shell(std::string script) {
    plat::CapturePlan plan;
    plan.program = "/bin/sh";
    plan.args = {"-c", std::move(script)};
    return plan;
}

// A pipe whose write end every process of the run inherits (it is not
// closed on exec): its end of file says that all of them have ended.
class HeldPipe {
public:
    HeldPipe() {
        int fds[2] = {-1, -1};
        if (::pipe(fds) == 0) {
            read_ = fds[0];
            write_ = fds[1];
        }
    }
    ~HeldPipe() {
        close_write();
        if (read_ >= 0) ::close(read_);
    }
    bool made() const { return read_ >= 0; }
    void close_write() {
        if (write_ >= 0) ::close(write_);
        write_ = -1;
    }
    // True once every holder has gone, waiting up to five seconds for it.
    bool all_holders_gone() {
        close_write();
        pollfd wait{read_, POLLIN, 0};
        if (::poll(&wait, 1, 5000) != 1) return false;
        char byte = 0;
        return ::read(read_, &byte, 1) == 0;
    }

private:
    int read_ = -1;
    int write_ = -1;
};

TEST(RunCaptured, gives_the_exit_status_and_both_outputs_exactly) {
    struct Case {
        const char* script;
        std::int32_t exit_code;
        std::string output;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"exit 0", 0, "", ""},
        {"printf 'one\\ntwo'; printf 'wrong' >&2; exit 7", 7, "one\ntwo", "wrong"},
        {"printf 'a\\000\\377\\r\\n'", 0, std::string("a\0\xff\r\n", 5), ""},
        {"printf late >&2; kill -9 $$", 128 + 9, "", "late"},
    };
    for (const Case& c : cases) {
        auto run = plat::run_captured(shell(c.script), 30s);
        ASSERT_TRUE(run) << c.script << ": " << run.error().message;
        EXPECT_EQ(run->exit_code, c.exit_code) << c.script;
        EXPECT_EQ(run->output, c.output) << c.script;
        EXPECT_EQ(run->error, c.error) << c.script;
        EXPECT_FALSE(run->timed_out) << c.script;
        EXPECT_FALSE(run->stopped) << c.script;
    }
}

TEST(RunCaptured, drains_both_pipes_while_the_program_fills_them_in_turn) {
    // Four megabytes to each stream in 64 KiB turns: a reader that waited
    // for one stream's end first would leave the other full and hang.
    auto run = plat::run_captured(shell("i=0; while [ $i -lt 64 ]; do head -c 65536 /dev/zero | tr '\\0' o; "
                                        "head -c 65536 /dev/zero | tr '\\0' e >&2; i=$((i + 1)); done"),
                                  60s);
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_FALSE(run->timed_out);
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(run->output, std::string(64 * 65536, 'o'));
    EXPECT_EQ(run->error, std::string(64 * 65536, 'e'));
}

TEST(RunCaptured, ends_the_program_and_what_it_started_on_every_way_out) {
    struct Case {
        const char* name;
        std::string script;
        std::optional<std::chrono::milliseconds> output_after_exit;
        bool timed_out;
    };
    const std::vector<Case> cases = {
        // Outlives the limit, as does the child that holds its outputs.
        {"past the limit", "sleep 300 & wait", std::nullopt, true},
        // Exits at once, but its child holds the outputs open.
        {"outputs held after exit", "sleep 300 & exit 0", std::nullopt, true},
        {"outputs let go after exit", "sleep 300 & exit 0", 0ms, false},
        // Exits at once and its child holds nothing of ours.
        {"normal end", "sleep 300 >/dev/null 2>&1 & exit 0", std::nullopt, false},
    };
    for (const Case& c : cases) {
        HeldPipe held;
        ASSERT_TRUE(held.made());
        plat::CapturePlan plan = shell(c.script);
        plan.output_after_exit = c.output_after_exit;
        const auto started = std::chrono::steady_clock::now();
        auto run = plat::run_captured(plan, 500ms);
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(run) << c.name << ": " << run.error().message;
        EXPECT_EQ(run->timed_out, c.timed_out) << c.name;
        if (c.timed_out) {
            EXPECT_GE(took, 500ms) << c.name;
        }
        EXPECT_LT(took, 30s) << c.name;
        EXPECT_TRUE(held.all_holders_gone()) << c.name << ": a process of the run is still alive";
    }
}

TEST(RunCaptured, waits_for_a_program_that_closed_its_outputs_and_keeps_its_limit) {
    auto waited = plat::run_captured(shell("exec >&- 2>&-; sleep 0.3; exit 5"), 30s);
    ASSERT_TRUE(waited) << waited.error().message;
    EXPECT_FALSE(waited->timed_out);
    EXPECT_EQ(waited->exit_code, 5);

    HeldPipe held;
    ASSERT_TRUE(held.made());
    const auto started = std::chrono::steady_clock::now();
    auto limited = plat::run_captured(shell("printf said; exec >&- 2>&-; sleep 300"), 500ms);
    ASSERT_TRUE(limited) << limited.error().message;
    EXPECT_TRUE(limited->timed_out);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 500ms);
    EXPECT_EQ(limited->output, "said");
    EXPECT_TRUE(held.all_holders_gone());
}

TEST(RunCaptured, hands_output_on_as_it_comes_and_stops_when_told) {
    std::string seen;
    bool stop = false;
    plat::CaptureWatch watch;
    watch.on_output = [&](plat::CapturedStream which, std::string_view piece) {
        seen += which == plat::CapturedStream::Output ? "o:" : "e:";
        seen += piece;
        if (seen.find("ready") != std::string::npos) stop = true;
    };
    watch.keep_going = [&] { return !stop; };
    watch.check_every = 20ms;
    HeldPipe held;
    ASSERT_TRUE(held.made());
    auto run = plat::run_captured(shell("printf ready >&2; sleep 300"), 60s, watch);
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_TRUE(run->stopped);
    EXPECT_FALSE(run->timed_out);
    EXPECT_EQ(seen, "e:ready");
    EXPECT_EQ(run->error, "");  // handed on, not kept
    EXPECT_TRUE(held.all_holders_gone());
}

TEST(RunCaptured, gives_the_input_while_the_outputs_are_drained) {
    struct Case {
        const char* name;
        const char* script;
        std::string input;
        std::int32_t exit_code;
        std::string output;
    };
    const std::string big(4 << 20, 'i');
    const std::vector<Case> cases = {
        {"bytes as they are", "cat", std::string("one\0two\r\n", 10), 0, std::string("one\0two\r\n", 10)},
        // Four megabytes each way: a writer that waited for all the input to
        // go before reading would hang once the output pipe filled.
        {"more than the pipes hold", "cat", big, 0, big},
        // The input is never read: the broken pipe must not end this program.
        {"an input nobody reads", "exit 3", big, 3, ""},
        {"no input", "cat; echo ended", "", 0, "ended\n"},
    };
    for (const Case& c : cases) {
        plat::CapturePlan plan = shell(c.script);
        plan.input = c.input;
        auto run = plat::run_captured(plan, 60s);
        ASSERT_TRUE(run) << c.name << ": " << run.error().message;
        EXPECT_FALSE(run->timed_out) << c.name;
        EXPECT_EQ(run->exit_code, c.exit_code) << c.name;
        EXPECT_TRUE(run->output == c.output) << c.name << ": " << run->output.size() << " bytes came back";
    }
}

TEST(RunCaptured, a_missing_program_is_an_error_that_says_so) {
    plat::CapturePlan plan;
    plan.program = "/nonexistent/program";
    auto run = plat::run_captured(plan, 5s);
    ASSERT_FALSE(run);
    EXPECT_TRUE(run.error().missing);
    EXPECT_FALSE(run.error().message.empty());
}

}  // namespace
