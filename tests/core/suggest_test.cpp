/*
 * Checks that cd_argument takes a whole line, prompt included, and returns the text after the
 * first cd that counts, or nullopt if none does.
 */
#include "core/suggest.h"

#include <gtest/gtest.h>

// An empty argument is not the same as none: "cd " gives "", while "cd" without a blank gives
// nullopt. A later cd stays inside the argument, and trailing blanks are kept.
TEST(CdArgument, first_qualifying_cd_decides) {
    struct Case {
        const char* line;
        std::optional<std::string_view> argument;
    } cases[] = {
        {"PS C:\\src> cd proj", "proj"},
        {"~/work$ cd ../a b", "../a b"},
        {"cd ", ""},
        {"abcd x", std::nullopt},
        {"echo cd x", "x"},
        {"x$cd y", "y"},
        {"100%cd z", "z"},
        {"cd", std::nullopt},
        {"CD x", std::nullopt},
        {"# cd a; cd b", "a; cd b"},
        {"abcd cd \"q r\" ", "\"q r\" "},
        {"\xE3\x80\x80" "cd w", "w"},  // ideographic space
        {"\xC3\xA9" "cd w", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(core::cd_argument(c.line), c.argument) << c.line;
}
