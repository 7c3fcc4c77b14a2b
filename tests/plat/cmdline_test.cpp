// Words and command texts for cmd.exe, by its rules: a batch file's
// argument stays one argument inside cmd.exe's quotes, and a text of several
// lines becomes one line that runs them all.

#include "plat/cmdline.h"

#include <gtest/gtest.h>

namespace {

TEST(QuoteBatchWord, quotes_by_cmd_rules_and_refuses_what_it_cannot_carry) {
    struct Case {
        std::string word;
        std::optional<std::string> quoted;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"C:\\tools\\x.txt", "C:\\tools\\x.txt"},
        {"--flag=on", "\"--flag=on\""},  // = divides a script's arguments
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"a\\\"b", "\"a\\\\\"\"b\""},        // the backslash before a quote doubles
        {"dir\\", "\"dir\\\\\""},             // and so does one before the closing quote
        {"x,y;z (1) !v!", "\"x,y;z (1) !v!\""},
        {"tab\there", "\"tab\there\""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"50%", std::nullopt},
        {"a&b", std::nullopt},
        {"a|b", std::nullopt},
        {"a^b", std::nullopt},
        {"<in", std::nullopt},
        {"out>", std::nullopt},
        {"line\nbreak", std::nullopt},
        {"cr\r", std::nullopt},
        {std::string("nul\0", 4), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::quote_batch_word(c.word), c.quoted) << testing::PrintToString(c.word);
}

TEST(CmdCommandText, runs_each_line_of_a_text_after_the_last) {
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"npm run dev", "npm run dev"},
        {"echo \"a\" && echo b", "echo \"a\" && echo b"},
        {"npm install\nnpm run dev", "npm install&npm run dev"},
        {"npm install\r\nnpm run dev\r\n", "npm install&npm run dev"},
        {"one\r\rtwo\n \t\nthree", "one&two&three"},
        {"echo \"open\necho next", "echo \"open\"&echo next"},
        {"\n\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::cmd_command_text(c.text), c.line) << testing::PrintToString(c.text);
}

}  // namespace
