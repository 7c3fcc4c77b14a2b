// How the output readers turn a pipe's bytes into log lines.
#include "space/services/reader.h"

#include <gtest/gtest.h>

#include <thread>

#include "plat/piped.h"
#include "space/services/lines.h"

namespace {

using services::OutputLine;

// The lines the reader hands on for these bytes, written from another
// thread so that a small pipe cannot stall the test.
std::vector<OutputLine> lines_of(const std::string& bytes) {
    auto pipe = plat::make_pipe();
    // A failed pipe throws, since GoogleTest's ASSERT macros can only be used in functions that
    // return void.
    if (!pipe) throw std::runtime_error(pipe.error().message);
    // The thread owns the write end and closes it after the last byte. That close is the end of
    // input for the reader; without it read_output_lines would keep waiting.
    std::thread writer([&, write = std::move(pipe->write)]() mutable {
        (void)plat::write_stream(write, bytes);
        write.close();
    });
    std::vector<OutputLine> lines;
    services::read_output_lines(pipe->read, [&](OutputLine line) {
        lines.push_back(std::move(line));
        return true;
    });
    // Joined only after reading: the writer may be blocked on a full pipe until the lines have
    // been taken out.
    writer.join();
    return lines;
}

// (text, level) pairs, which compare and print.
using Seen = std::vector<std::pair<std::string, int>>;
Seen seen(const std::vector<OutputLine>& lines) {
    Seen pairs;
    for (const OutputLine& line : lines) pairs.emplace_back(line.text, line.level);
    return pairs;
}

std::pair<std::string, int> out(std::string text) { return {std::move(text), services::kLevelOutput}; }

TEST(OutputReader, bytes_become_clean_lines_with_their_level) {
    struct Case {
        const char* what;
        std::string bytes;
        Seen lines;
    };
    // Colour codes are removed before a line is judged blank, so a line holding just a reset code
    // is dropped. Blank text survives only as an unfinished last line.
    const std::vector<Case> cases = {
        {"colours go, CR LF ends one line", "\x1b[32mready\x1b[0m in 300 ms\r\n", {out("ready in 300 ms")}},
        {"a lone CR ends a line too", "one\rtwo\n", {out("one"), out("two")}},
        {"empty and blank lines are dropped", "\n\n  \t\n\x1b[0m\nx\n", {out("x")}},
        {"a last line without its end counts, blank or not", "a\n   ", {out("a"), out("   ")}},
        {"the text is not trimmed", "  indented  \n", {out("  indented  ")}},
        {"levels", "Error: listen EADDRINUSE\nwarning: deprecated\n",
         {{"Error: listen EADDRINUSE", services::kLevelError}, {"warning: deprecated", services::kLevelWarning}}},
        {"a broken byte reads as U+FFFD", "a\xff" "b\n", {out("a\xEF\xBF\xBD" "b")}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(seen(lines_of(c.bytes)), c.lines);
    }
}

TEST(OutputReader, a_long_line_keeps_its_first_4096_bytes) {
    std::string long_line;
    // The cycling letters make a piece taken from the wrong place visible. Of the 10,000 bytes the
    // first 4096 are kept and the rest is thrown away up to the line end, so the next line is next
    // and not a remainder.
    for (int i = 0; i < 10'000; ++i) long_line += static_cast<char>('a' + i % 26);
    const auto lines = lines_of(long_line + "\nnext\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, long_line.substr(0, services::kMaxLineBytes));
    EXPECT_EQ(lines[1].text, "next");
    // The same without a line end.
    const auto last = lines_of(long_line);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].text.size(), services::kMaxLineBytes);
}

TEST(OutputReader, stops_when_the_receiver_has_gone) {
    auto pipe = plat::make_pipe();
    ASSERT_TRUE(pipe);
    // These few bytes fit into the pipe's buffer, so no writer thread is needed here.
    ASSERT_TRUE(plat::write_stream(pipe->write, "one\ntwo\nthree\n"));
    pipe->write.close();
    int taken = 0;
    // The callback returns false at the second line, and the reader must then not hand on the
    // third.
    services::read_output_lines(pipe->read, [&](OutputLine) { return ++taken < 2; });
    EXPECT_EQ(taken, 2);
}

}  // namespace
