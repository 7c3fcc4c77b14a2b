// A started command's output read by one thread per pipe, with a real shell.
#include "space/services/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

using Lines = std::vector<std::optional<std::string>>;

// Collects what the readers send, from any thread.
struct Receiver {
    // Two readers on threads of their own may send at once. The tests read `lines` without the
    // lock, but only after the readers have returned or been joined.
    std::mutex mutex;
    Lines lines;
    // The function holds `this`, so the Receiver must outlive the readers. Its true tells a reader
    // to go on.
    services::OutputSend sender() {
        return [this](std::optional<std::string> line) {
            std::lock_guard lock(mutex);
            lines.push_back(std::move(line));
            return true;
        };
    }
};

// Starts `sh -c script` with its output and error output on pipes of
// their own (the error output on the null device when not asked for).
struct Command {
    plat::Stream out, err;
    plat::Child child;
    Command(const std::string& script, std::vector<std::string> args, bool with_errors) {
        // The pipes and the null device are locals on purpose: were a write end still open in this
        // process after the start, a reader would wait for the end of the output for ever.
        auto out_pipe = plat::make_pipe();
        auto err_pipe = plat::make_pipe();
        auto null = plat::open_null_device();
        if (!out_pipe || !err_pipe || !null) throw std::runtime_error("no pipes");
        plat::LaunchPlan plan;
        plan.program = "/bin/sh";
        // After `-c script` the shell takes the next argument as $0, here "sh", so the first of
        // `args` becomes $1.
        plan.args = {"-c", script, "sh"};
        for (std::string& a : args) plan.args.push_back(std::move(a));
        // Input, output and error output, in that order. The null device as input means that the
        // command can't wait on the test's own.
        auto started = plat::start_process(plan, {&*null, &out_pipe->write, with_errors ? &err_pipe->write : &*null});
        if (!started) throw std::runtime_error(started.error().message);
        child = std::move(*started);
        out = std::move(out_pipe->read);
        if (with_errors) err = std::move(err_pipe->read);
    }  // the write ends close here: only the child holds them
};

}  // namespace

TEST(CommandOutput, sends_each_line_then_one_end) {
    // One argument may hold at most 128 KiB: the line is a piece and a bit.
    const std::string long_line(services::kMaxOutputLine + 5, 'x');
    struct Case {
        std::string name, text;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"lines", "one\ntwo\n", {"one", "two", std::nullopt}},
        {"carriage returns and a last line without its end", "a\r\nb\rc\r\nlast", {"a", "b\rc", "last", std::nullopt}},
        {"nothing", "", {std::nullopt}},
        {"empty lines", "\n\n", {"", "", std::nullopt}},
        {"a line too long", long_line,
         {long_line.substr(0, services::kMaxOutputLine), "xxxxx", std::nullopt}},
    };
    for (const Case& c : cases) {
        // '%s' prints the text untouched. As a format its backslashes would be read, and echo
        // would add a line end that the cases without one must not have.
        Command command("printf '%s' \"$1\"", {c.text}, false);
        Receiver receiver;
        // The count of readers still at work. At 1 this reader is also the last, so it has to send
        // the end itself and bring the count to 0.
        auto live = std::make_shared<std::atomic<std::uint32_t>>(1);
        services::command_output_reader(std::move(command.out), live, receiver.sender());
        EXPECT_EQ(receiver.lines, c.lines) << c.name;
        EXPECT_EQ(live->load(), 0u) << c.name;
        EXPECT_EQ(command.child.wait().value_or(-1), 0) << c.name;
    }
}

TEST(CommandOutput, the_last_of_two_readers_sends_the_end_after_every_line) {
    // Which of the two readers finishes last can differ from round to round, and the end has to
    // come last either way.
    for (int round = 0; round < 5; ++round) {
        Command command("for i in 1 2 3; do echo out$i; echo err$i >&2; done", {}, true);
        Receiver receiver;
        // Set to 2 before either thread starts: if each reader added itself, a quick first one
        // could reach zero alone and send the end ahead of the other's lines.
        auto live = std::make_shared<std::atomic<std::uint32_t>>(2);
        std::thread out(services::command_output_reader, std::move(command.out), live, receiver.sender());
        std::thread err(services::command_output_reader, std::move(command.err), live, receiver.sender());
        out.join();
        err.join();
        // Three lines from each pipe and a single end.
        ASSERT_EQ(receiver.lines.size(), 7u);
        EXPECT_EQ(receiver.lines.back(), std::nullopt);
        // The end is left out and the rest sorted, because the two pipes may mix in any order.
        Lines lines(receiver.lines.begin(), receiver.lines.end() - 1);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (Lines{"err1", "err2", "err3", "out1", "out2", "out3"}));
        EXPECT_EQ(command.child.wait().value_or(-1), 0);
    }
}

TEST(CommandOutput, a_receiver_that_has_gone_stops_the_reader_without_an_end) {
    Command command("echo one; echo two", {}, false);
    Lines seen;
    auto live = std::make_shared<std::atomic<std::uint32_t>>(1);
    services::command_output_reader(std::move(command.out), live, [&](std::optional<std::string> line) {
        seen.push_back(std::move(line));
        // False stands for a receiver that has gone: "two" and the end must not be sent after it,
        // yet the reader still takes itself off the count.
        return false;
    });
    EXPECT_EQ(seen, (Lines{"one"}));
    EXPECT_EQ(live->load(), 0u);
    (void)command.child.wait();
}
