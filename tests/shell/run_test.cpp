#include "shell/run.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// What the command processor does to a command line before running it, for
// the parts that matter here: %NAME% pairs expand first (only the percent
// variable is known, every other % would act); then outside quotes a ^ makes
// the next character literal and is removed, and ", &, |, <, >, (, ) act.
// Returns the text the command receives, or nothing when a character would act.
std::optional<std::string> cmd_reading(std::string_view line) {
    std::string expanded;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            expanded += line[i];
            continue;
        }
        std::size_t close = line.find('%', i + 1);
        if (close == std::string_view::npos || line.substr(i + 1, close - i - 1) != cmd_percent_variable)
            return std::nullopt;
        expanded += '\x01';  // a % from a value: never looked at again
        i = close;
    }
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        char c = expanded[i];
        if (!quoted && c == '^') {
            if (++i >= expanded.size()) return std::nullopt;
            out += expanded[i];
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (c == '!') return std::nullopt;  // delayed expansion is off; still never left bare
        if (!quoted && (c == '&' || c == '|' || c == '<' || c == '>' || c == '(' || c == ')')) return std::nullopt;
        out += c == '\x01' ? '%' : c;
    }
    if (quoted) return std::nullopt;
    return out;
}

TEST(QuoteForCmd, hostile_words_cannot_start_a_second_command) {
    const char* words[] = {
        "a\"&calc&\"", "%PATH%", "x|y", "^", "a^b", "\"", "\"\"", "(x)", "a>b", "<in", "!x!", "a b\"&\"c", "%", "",
        "plain",
    };
    for (const char* word : words) {
        std::string quoted = quote_for_cmd(word);
        auto reading = cmd_reading(quoted);
        ASSERT_TRUE(reading.has_value()) << word << " -> " << quoted;
        // The command sees the word itself, inside quotes when it needs them.
        std::string expected = word;
        if (std::string_view(word).find_first_of(" \t&<|>^(),=;") != std::string_view::npos || expected.empty())
            expected = "\"" + expected + "\"";
        EXPECT_EQ(*reading, expected) << word;
    }
}

TEST(QuoteForCmd, command_tail_wraps_the_joined_words_for_slash_s) {
    EXPECT_EQ(cmd_command_tail({"copy", "a b.txt", "c"}), "/d /v:off /s /c \"copy ^\"a b.txt^\" c\"");
    EXPECT_EQ(cmd_command_tail({"del", "x=1"}), "/d /v:off /s /c \"del ^\"x=1^\"\"");
}

TEST(BatchTail, quotes_arguments_and_refuses_those_that_cannot_pass) {
    EXPECT_EQ(batch_command_tail("C:\\s\\b.cmd", {"a", "b c", "x&y"}),
              "/e:ON /v:OFF /d /c \"\"C:\\s\\b.cmd\" a \"b c\" \"x&y\"\"");
    for (const char* bad : {"a\"b", "%PATH%", "line\nbreak", "cr\r"})
        EXPECT_EQ(batch_command_tail("b.cmd", {bad}), std::nullopt) << bad;
}

TEST(Hashbang, names_the_interpreter_by_its_last_component) {
    struct Case {
        const char* bytes;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"#!/usr/bin/python3\nprint()", "python3"},
        {"#!C:\\Tools\\node.exe", "node"},
        {"#!/usr/bin/env -S node --flag\n", "node"},
        {"#!/usr/bin/env pwsh", "pwsh"},
        {"#!/usr/bin/env", std::nullopt},
        {"#!", std::nullopt},
        {"#", std::nullopt},
        {"echo hi", std::nullopt},
        {"#!  /bin/sh  -e\n", "sh"},
        {"#!tool.exe.exe", "tool"},
    };
    for (const Case& c : cases) EXPECT_EQ(interpreter_from_hashbang(c.bytes), c.name) << c.bytes;
}

}  // namespace
}  // namespace shell
